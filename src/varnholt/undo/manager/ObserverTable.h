#pragma once

#include "varnholt/undo/services/ObserverReport.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"

#include <array>
#include <cstdint>
#include <vector>

namespace varnholt {

/// The undo manager's observers, which it does not own, and the sending of events to them.
///
/// Each `Send` answers S_OK, S_FALSE when the log is broken and nobody is called, or the first answer that is neither
/// S_OK nor E_NOTIMPL, which stops the calls and goes into the report.
class ObserverTable {
public:
    using Observer = QORTyxUndoRedoObserver;
    using Event = QORTyxUndoRedoEventID;
    using Ids = QORTyxSessionUndoTransactionIdVector;

    /// S_FALSE when it is there already; E_ACCESSDENIED during a dispatch.
    [[nodiscard]] HRESULT InsertObserver(Observer* observer, TyxObserverType type);
    /// E_FAIL when it is not there. During a dispatch S_FALSE: it is removed, and told so, when that ends.
    [[nodiscard]] HRESULT RemoveObserverFromTable(Observer* observer, TyxObserverType type);
    /// `Any` when it is not subscribed.
    TyxObserverType TypeOf(const Observer* observer) const;
    /// Also mends the broken log.
    void ResetObservers();

    bool IsLogBroken() const { return m_logBroken; }
    void SetLogBroken(bool broken) { m_logBroken = broken; }

    [[nodiscard]] HRESULT SendOpenOrClose(Event event, std::uint32_t id, const WixUndoRedoContext& context);
    [[nodiscard]] HRESULT SendPlayback(Event event, const Ids& ids, const QORTyxSessionUndoContext& context);
    [[nodiscard]] HRESULT SendConcatenate(std::uint32_t target, const Ids& sources);
    [[nodiscard]] HRESULT SendDelete(const Ids& ids);
    [[nodiscard]] HRESULT SendDeleteBracket(Event event, std::uint32_t oldest, std::uint32_t newest);
    [[nodiscard]] HRESULT SendContainer(Event event, QORBaseUnknown& container);
    [[nodiscard]] HRESULT SendSimple(Event event, std::uint32_t id);

    /// Sends `UndoRedoError`. A failure raises an undo error and makes no report.
    [[nodiscard]] HRESULT PostUpdateOnError(std::uint32_t id);
    /// Whether an observer holds something for these transactions.
    bool AnyHoldsContent(const Ids& ids);

    ObserverReport& Report() { return m_report; }

    /// Tells one observer, in the form that it implements.
    [[nodiscard]] static HRESULT TellOpenOrClose(Observer& observer, Event event, std::uint32_t id,
                                                 const TyxUndoRedoContext& context);

private:
    struct Failure {
        HRESULT result = S_OK;
        Observer* observer = nullptr;
        TyxObserverType type = TyxObserverType::Any;
    };

    std::vector<Observer*>& GetObserverList(TyxObserverType type);
    Failure CallEach(auto call);
    [[nodiscard]] HRESULT Dispatch(const EventFamily& family, Event event, auto call, auto describe);
    void FinishPendingRemovals();

    std::array<std::vector<Observer*>, 3> m_lists;
    std::vector<std::pair<Observer*, TyxObserverType>> m_pendingRemovals;
    bool m_dispatching = false;
    bool m_logBroken = false;
    ObserverReport m_report;
};

}  // namespace varnholt
