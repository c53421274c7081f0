#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/undo/WixSessionUndoErrorManager.h"
#include "varnholt/platform/undo/WixUndoTypes.h"

#include <cstdint>
#include <vector>

class QORTyxSessionFilterForSaveTransaction;

/// The traces of session undo, each switched on by an environment variable.
enum class SessionUndoDebug : std::uint32_t {
    General = 0x02,
    Record = 0x04,
    RegisterContainer = 0x08,
    TestRun = 0x20,
    MemoryCheck = 0x40,
    Warning = 0x80,
};

/// The numbers of the warning lines.
enum class SessionUndoWarning {
    ObserverReport = 0,
    ObserverRecorderDenied = 2,
    ContainerRecorderDenied = 3,
    ServerTransaction = 7,
    DirtyImpactDenied = 12,
    ResetDuringStep = 13,
};

/// Where session undo reports warnings and errors. It also knows which special steps run, and which containers may
/// record during a save.
class SessionUndoErrorManager : public WixSessionUndoErrorManager {
public:
    SessionUndoErrorManager();

    bool IsDebugging(SessionUndoDebug trace) const { return (m_debugFlags & static_cast<std::uint32_t>(trace)) != 0; }

    /// Prints a warning when debugging. During a save in which `CheckFilter` failed, makes the log irreversible.
    SessionUndoErrorManager& LogSessionUndoMCStack(SessionUndoWarning number, const char* text,
                                                   const char* first = nullptr, const char* second = nullptr);

    /// The report for each kind of step, all alike: the warning, after which none is printed outside a step.
    SessionUndoErrorManager& MCStack_Save(auto... warning) { return ReportStep(warning...); }
    SessionUndoErrorManager& MCStack_Open(auto... warning) { return ReportStep(warning...); }
    SessionUndoErrorManager& MCStack_LocalSave(auto... warning) { return ReportStep(warning...); }
    SessionUndoErrorManager& MCStack_Refresh(auto... warning) { return ReportStep(warning...); }
    SessionUndoErrorManager& MCStack_DirtyStorage(auto... warning) { return ReportStep(warning...); }

    /// All three answer false for a type outside 1 to 32; the last tells whether such a step runs.
    bool StartTrackingSpecialStep(TyxSpecialStepType type);
    bool StopTrackingSpecialStep(TyxSpecialStepType type);
    bool ManageSpecialStep(TyxSpecialStepType type) const;

    /// E_ACCESSDENIED unless a step denies recording; E_INVALIDARG for a container that observers do not hear of.
    [[nodiscard]] HRESULT AddFilterOnError(const QORTyxSessionFilterForSaveTransaction& filter);
    [[nodiscard]] HRESULT RemoveFilterOnError(const QORTyxSessionFilterForSaveTransaction& filter);
    void ClearFiltersOnError() { m_filters.clear(); }

    /// Notes that the object is being modified. With TYX_CHECK_RECORD, during a save only filtered ones may be.
    SessionUndoErrorManager& CheckFilter(const QORBaseUnknown* object);
    /// Forgets the changes that `CheckFilter` denied, which concern the undo log of their own session alone.
    void ForgetDeniedChanges() { m_checkPassed = true; }

private:
    SessionUndoErrorManager& ReportStep(SessionUndoWarning number, const char* text, const char* first = nullptr,
                                        const char* second = nullptr);
    bool IsSaving() const;
    bool IsFiltered(const QORBaseUnknown* object) const;
    void PrintWarning(SessionUndoWarning number, const char* text, const char* first, const char* second) const;

    std::uint32_t m_debugFlags;
    std::uint32_t m_trackedSteps = 0;
    bool m_logged = false;
    bool m_checkPassed = true;
    std::vector<QORBaseUnknown_var> m_filters;
};

/// The one of the process.
SessionUndoErrorManager& UndoErrorManager();
