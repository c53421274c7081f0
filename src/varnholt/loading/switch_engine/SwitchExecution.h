#pragma once

#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchOperation.h"

#include <optional>

/// One run of `Execute`. Each phase steps all the operations that are still in the race, whatever came of the phases
/// before; an operation that fails is flagged and leaves the race.
class QORTyxSwitchEngineImpl::Execution {
public:
    Execution(QORTyxSwitchEngineImpl& engine, QORListPtrQORZogSwitchOperation& failed);

    /// S_FALSE when a phase has failed.
    [[nodiscard]] HRESULT Run();
    /// Switches back the operations that failed once their streams were unloaded.
    void Revert();

private:
    using Operation = QORTyxSwitchOperation;
    enum class LinkWork { Unload, Load };

    QORProxySpace FindProxySpace() const;
    void RunGuardedPhases();
    void RunPhases();
    /// After an exception: leaves no transition pending, and the links in no transaction.
    void Abandon(const QORError* cause);
    void RunPhase(const char* name, HRESULT (Execution::*phase)());

    [[nodiscard]] HRESULT StartTransition();
    [[nodiscard]] HRESULT StreamInMemory();
    [[nodiscard]] HRESULT PrepareStreamPrefetch();
    [[nodiscard]] HRESULT CheckRepRefUpToDate();
    [[nodiscard]] HRESULT FlagOutdated(const std::vector<Operation*>& stale);
    [[nodiscard]] HRESULT Unload();
    [[nodiscard]] HRESULT Load();
    [[nodiscard]] HRESULT Close();

    /// Runs a step for each started operation, and flags those for which it fails. Answers the last failure.
    [[nodiscard]] HRESULT ForEachStarted(const auto& step);
    void Flag(Operation& operation, HRESULT code, const char* key, QORRuzIncidentGroup* incidents = nullptr);

    template <class Event>
    [[nodiscard]] HRESULT NotifySession() const;
    void BeginLinkWork(LinkWork work);
    void EndLinkWork();

    QORTyxSwitchEngineImpl& m_engine;
    QORListPtrQORZogSwitchOperation& m_failed;
    std::vector<Operation*> m_toRevert;
    /// The error of the phase that is running, or due next.
    const char* m_phaseKey;
    std::optional<LinkWork> m_linkWork;
    HRESULT m_result = S_OK;
};
