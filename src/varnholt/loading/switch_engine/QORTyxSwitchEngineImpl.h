#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeComputation.h"
#include "varnholt/loading/stream_reading/StreamPrefetch.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"

#include <memory>
#include <vector>

class QORTyxSwitchOperation;

/// Takes a batch of representations to the loading modes that its rules give them: add rules and objects, `Validate`,
/// `Execute`. The objects and the rules stay for further validations.
class QORTyxSwitchEngineImpl : public QORIZogSwitchEngine {
    QOR_CLASS(QORTyxSwitchEngineImpl, QORIZogSwitchEngine);

public:
    struct Settings {
        /// A switch that would unload a modified document is refused.
        bool keepModifiedDocuments = true;
        /// The exits of the document types add no streams.
        bool skipPatchedActions = false;
        bool forceLinkableLoads = false;
        bool refuseMigrationMode = true;
        bool refuseGubINZilMode = true;
        bool refuseCollaborativeEditMode = true;
        /// A target that the current mode includes is refused, without an error.
        bool refuseIncludedModes = false;
        /// Modified documents are unloaded without being written to the cache first: their changes are lost.
        bool skipStreamInMemory = false;

        /// Bits of `QORTyxTransitionOption`.
        unsigned ToTransitionOptions() const;
    };

    /// The result of `ComputeOperation` for a representation that needs no switch.
    static constexpr HRESULT kAlreadyInMode = MakeResult(0x00040A82);

    QORTyxSwitchEngineImpl();
    ~QORTyxSwitchEngineImpl() override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    [[nodiscard]] HRESULT AddLoadingModeRule(const QORZogLoadingModeRule& rule) override;
    [[nodiscard]] HRESULT AddLoadingModeRuleSet(const QORTyxLoadingModeRuleSet& rules) override;
    [[nodiscard]] HRESULT AddObjectToSwitch(QORBaseUnknown* object) override;
    [[nodiscard]] HRESULT ValidateWithWizard(QORTyxSwitchWizard& wizard) override;
    [[nodiscard]] HRESULT Validate(QORListPtrQORZogSwitchOperation& refused) override;
    [[nodiscard]] HRESULT Execute(QORListPtrQORZogSwitchOperation& failed) override;
    std::vector<QORZogSwitchOperation*> IterateOperations(std::uint8_t filter) override;
    std::vector<QORZogSwitchOperation*> IterateAcceptedOperations(std::uint8_t filter) override;

    /// Whether `Execute` may be called.
    bool IsValidated() const { return _ValidDone; }
    varnholt::StreamPrefetch& GetPrefetch() { return m_prefetch; }

    /// The operation towards the mode of that rank, which the engine owns. S_FALSE when there is no such mode, or
    /// nothing to switch.
    [[nodiscard]] HRESULT ComputeOperation(const QORTyxComponentStreamsAccess& access, int rank,
                                           QORTyxSwitchOperation*& operation);
    /// Whether the operation is accepted. A refusal in a trial leaves no trace.
    bool ValidateOneOperation(QORTyxSwitchOperation& operation, bool trial);
    /// An alternative may replace the operation; it becomes null when the alternative is the current mode.
    bool ValidateOneOperationWithAlternatives(QORTyxSwitchOperation*& operation);
    /// Ends the life of all operations.
    void DeleteOperations();

    /// To be set before a validation.
    Settings settings;

private:
    class Execution;

    /// Why a validation refuses an operation, in the order of the checks.
    struct Refusal {
        enum Reason { None, Transition, IncludedMode, ChangedCollaborativeStreams };
        Reason reason;
        /// The result that the error carries.
        HRESULT code;
    };

    [[nodiscard]] HRESULT RunValidation(QORTyxSwitchWizard* iSwitchWizard, QORListPtrQORZogSwitchOperation& refused);
    [[nodiscard]] HRESULT CollectCandidate(QORBaseUnknown& object, std::vector<QORTyxSwitchOperation*>& candidates,
                                           QORListPtrQORZogSwitchOperation& refused);
    [[nodiscard]] HRESULT InitCurrentMode(const QORTyxComponentStreamsAccess& access, QORUnicodeString& mode) const;
    [[nodiscard]] HRESULT ComputeTargetMode(const QORTyxComponentStreamsAccess& access, int rank,
                                            QORUnicodeString& mode) const;
    Refusal FindRefusal(const QORTyxSwitchOperation& operation) const;
    [[nodiscard]] HRESULT CheckTransition(const QORTyxSwitchOperation& operation) const;
    bool IsRefusedTarget(const QORUnicodeString& mode) const;
    bool TryAlternativeModes(QORTyxSwitchOperation*& operation);

    QORQuvSet<QORRef<QORBaseUnknown>> m_objects;
    QORTyxLoadingModeComputation m_computation;
    std::vector<std::unique_ptr<QORTyxSwitchOperation>> m_operations;
    std::vector<QORTyxSwitchOperation*> m_accepted;
    std::vector<QORTyxSwitchOperation*> m_refused;
    varnholt::StreamPrefetch m_prefetch;
    bool m_loadsMainAuthoring = false;
    bool m_unloadsMainAuthoring = false;
    bool _ValidDone = false;
    bool _SwitchIsAlreadyRunning = false;
};
