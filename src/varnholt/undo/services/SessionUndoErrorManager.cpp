/*
 * Decides what to do when something disturbs undo recording: print a warning, make the log
 * irreversible or write to the system log. Special steps are tracked as bits in one mask, which
 * tells whether a save is under way. During a save CheckFilter marks the check as failed for an
 * object that no filter covers, and the next LogSessionUndoMCStack acts on that mark, so
 * CheckFilter has to come first. Both return the manager so that they can be chained.
 */
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionFilterForSaveTransaction.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using enum TyxSpecialStepType;

// A variable's text is not interpreted: finding it is enough. Either of the two names for TestRun
// sets that flag.
constexpr std::pair<const char*, SessionUndoDebug> kDebugVariables[] = {
    {"SessionUndoRunningDebug", SessionUndoDebug::General},
    {"SessionUndoRunningDebugRecord", SessionUndoDebug::Record},
    {"SessionUndoRunningDebugRegisterCont", SessionUndoDebug::RegisterContainer},
    {"PESK_GWIN_OUT", SessionUndoDebug::TestRun},
    {"GWIN_LOG_NAME", SessionUndoDebug::TestRun},
    {"SessionUndoRunningDebugWarning", SessionUndoDebug::Warning},
};
constexpr std::uint32_t kFullDebug = 0xFF;

// LogSessionUndoMCStack reports once for each of these that is being tracked. Other steps can be
// tracked too, but add no report.
constexpr TyxSpecialStepType kReportedSteps[] = {Save, Open, LocalSave, Refresh, DirtyStorage};

// Read once, as the library loads: setting them later changes nothing.
const bool kPurgeLogOnLocalSave = varnholt::IsDefined<"PLM_PURGELOG_LS">();
const bool kShowDeniedRecord = varnholt::IsDefined<"PLM_SHOW_DENIEDRECORD">();

std::uint32_t ReadDebugFlags()
{
    std::uint32_t flags = 0;
    for (const auto& [variable, flag] : kDebugVariables) {
        if (QORGetEnv(variable))
            flags |= static_cast<std::uint32_t>(flag);
    }
    const bool testRun = (flags & static_cast<std::uint32_t>(SessionUndoDebug::TestRun)) != 0;
    // The lookup by name makes the flag depend on whether that function can be found in this
    // process.
    if (testRun && QORDevelopmentStage() && QORGetFunctionAddress("QORMemoryCheck", "MCPrintf")) {
        flags |= static_cast<std::uint32_t>(SessionUndoDebug::MemoryCheck);
        std::fputs("[I] TYX-UNDO: mcprint is active\n", stderr);
    }
    // Replaces the flags gathered above instead of adding to them.
    return QORGetEnv("SessionUndoRunningFullDebug") ? kFullDebug : flags;
}

/// No bit outside 1 to 32.
std::uint32_t BitOf(TyxSpecialStepType type)
{
    const auto value = static_cast<std::uint32_t>(type);
    // The remainder gives all 32 values a bit of their own without shifting by 32, which would be
    // undefined. Type 1 takes bit 1, type 31 bit 31, and type 32 wraps to bit 0. Types 0 and 33
    // get no bit.
    return value >= 1 && value <= 32 ? 1u << value % 32 : 0;
}

}  // namespace

SessionUndoErrorManager& UndoErrorManager()
{
    // Never destroyed: a session may be deleted by an exit handler.
    static SessionUndoErrorManager& manager = *varnholt::NeverFreed<SessionUndoErrorManager>();
    return manager;
}

SessionUndoErrorManager::SessionUndoErrorManager()
    : m_debugFlags(ReadDebugFlags())
{
}

SessionUndoErrorManager& SessionUndoErrorManager::LogSessionUndoMCStack(SessionUndoWarning number, const char* text,
                                                                        const char* first, const char* second)
{
    // With Open and Refresh both tracked the warning is printed twice, and m_logged then keeps the
    // plain print below from adding a third.
    for (const TyxSpecialStepType step : kReportedSteps) {
        if (ManageSpecialStep(step))
            ReportStep(number, text, first, second);
    }
    if (!m_logged)
        PrintWarning(number, text, first, second);

    if (IsSaving() && !m_checkPassed) {
        // A full save always makes the log irreversible here, a local save only when
        // PLM_PURGELOG_LS is defined. The system log entry below depends on neither.
        if (ManageSpecialStep(Save) || kPurgeLogOnLocalSave) {
            QORTyxSessionUndoInternalServices::GetSessionUndoObject().ManageError(TYXUNDO_IRREVERSIBLE_OPERATION,
                                                                                  TYX_UNR_DISABLED_BYINHIBITORS);
        }
        if (kShowDeniedRecord)
            QORSysLogAbend("Modifications leading to Undo/Redo Record have been detected!!!");
    }
    return *this;
}

SessionUndoErrorManager& SessionUndoErrorManager::ReportStep(SessionUndoWarning number, const char* text,
                                                             const char* first, const char* second)
{
    PrintWarning(number, text, first, second);
    m_logged = true;
    return *this;
}

void SessionUndoErrorManager::PrintWarning(SessionUndoWarning number, const char* text, const char* first,
                                           const char* second) const
{
    // Warnings go quiet only when the test run and memory check flags are both set.
    const bool silenced = IsDebugging(SessionUndoDebug::TestRun) && IsDebugging(SessionUndoDebug::MemoryCheck);
    if (IsDebugging(SessionUndoDebug::General) && !silenced && QORDevelopmentStage()) {
        std::fprintf(stderr, "\n[W] TYX-UNDO_%d : %s param=<%s> param<%s>\n", static_cast<int>(number),
                     text ? text : "", first ? first : "", second ? second : "");
    }
}

bool SessionUndoErrorManager::StartTrackingSpecialStep(TyxSpecialStepType type)
{
    // A bit, not a count: after two starts of the same type a single stop ends the tracking. False
    // means that the type has no bit and nothing was tracked.
    m_trackedSteps |= BitOf(type);
    return BitOf(type) != 0;
}

bool SessionUndoErrorManager::StopTrackingSpecialStep(TyxSpecialStepType type)
{
    m_trackedSteps &= ~BitOf(type);
    return BitOf(type) != 0;
}

bool SessionUndoErrorManager::ManageSpecialStep(TyxSpecialStepType type) const
{
    return (m_trackedSteps & BitOf(type)) != 0;
}

bool SessionUndoErrorManager::IsSaving() const
{
    return ManageSpecialStep(Save) || ManageSpecialStep(LocalSave);
}

bool SessionUndoErrorManager::IsFiltered(const QORBaseUnknown* object) const
{
    // Matches by identity of the object, not by its content.
    return std::ranges::count(m_filters, QORImplOf(object), &QORBaseUnknown_var::Get) != 0;
}

HRESULT SessionUndoErrorManager::AddFilterOnError(const QORTyxSessionFilterForSaveTransaction& filter)
{
    const QOREModelUndoRedoManager& manager = QORTyxSessionUndoInternalServices::GetSessionUndoObject();
    TyxUndoRedoMode mode;
    TyxHandlingMode handling;
    manager.GetRecordingState(mode, handling, TYX_R_CONTAINER);
    // A filter is accepted only while undo is denied to container recorders, so the step that
    // denies it must start first. `mode` is filled by the same call but plays no part.
    if (!DeniesUndo(handling))
        return E_ACCESSDENIED;

    QORBaseUnknown* const container = filter.GetFilteringKey();
    const UndoRedoContainer* const record = manager.LocateContainerInUndoRedoEngine(container);
    // The key must be a container that the manager knows and that carries CONT_F_DESIGNCONT.
    if (!record || !record->HasCFlag(CONT_F_DESIGNCONT))
        return E_INVALIDARG;
    // S_FALSE is still a success. The key is stored once however often it is added, so one removal
    // is enough.
    if (IsFiltered(container))
        return S_FALSE;
    m_filters.emplace_back(container);
    return S_OK;
}

HRESULT SessionUndoErrorManager::RemoveFilterOnError(const QORTyxSessionFilterForSaveTransaction& filter)
{
    // Does not look at the handling mode, so a filter can still be removed after the step has
    // ended. E_INVALIDARG means that the key was not in the list.
    return std::erase(m_filters, QORBaseUnknown_var(filter.GetFilteringKey())) != 0 ? S_OK : E_INVALIDARG;
}

SessionUndoErrorManager& SessionUndoErrorManager::CheckFilter(const QORBaseUnknown* object)
{
    const bool checks = varnholt::IsDefined<"TYX_CHECK_RECORD">();
    // Only ever clears the mark: a filtered object that follows an unfiltered one does not restore
    // it. Without TYX_CHECK_RECORD, or outside a save, the mark stays as it was.
    if (checks && IsSaving() && !IsFiltered(object))
        m_checkPassed = false;
    return *this;
}
