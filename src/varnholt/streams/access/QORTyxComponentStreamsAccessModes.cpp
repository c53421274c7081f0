/*
 * Reads, sets and switches the loading mode that the mediator holds for a component.
 * SetCurrentLoadingMode writes the mode directly, whereas SwitchToLoadingMode runs the switch
 * engine and then reads the mode back to see whether it was reached. SwitchToLoadingModeWithSDs
 * wraps that switch and leaves the picked streams on the mediator while it runs. The pending
 * transition request lives on the mediator too, and its source must be the current mode.
 */
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"

namespace {

using Access = QORTyxComponentStreamsAccess;

QORTyxLoadingMode* CurrentModeOf(const QORTyxStreamDescriptorsMediator* mediator)
{
    return mediator ? mediator->GetCurrentMode() : nullptr;
}

bool RunEngine(QORBaseUnknown& repRef, const QORUnicodeString& mode, unsigned options)
{
    using namespace QORTyxSwitchOption;
    const auto engine = QORMakeRef<QORTyxSwitchEngineImpl>();
    // Several options are permissions and are turned round into refusals. With options 0 the
    // engine keeps modified documents, refuses the migration, GubINZil and collaborative edit
    // modes, and skips neither streams in memory nor patched actions.
    engine->settings.keepModifiedDocuments = !(options & UnloadModifiedData);
    engine->settings.refuseMigrationMode = !(options & AcceptMigrationMode);
    engine->settings.skipStreamInMemory = options & SkipStreamInMemory;
    engine->settings.refuseGubINZilMode = !(options & AcceptGubINZilMode);
    engine->settings.skipPatchedActions = options & NoSwitchExits;
    engine->settings.refuseCollaborativeEditMode = !(options & AcceptCollaborativeEditMode);

    QORListPtrQORZogSwitchOperation rejected;
    // The chain stops at the first step that fails, so nothing is executed unless validation
    // succeeded with an empty list of rejected operations. Execute can reject operations as well,
    // hence the second test. AddObjectToSwitch must answer exactly S_OK; another success code
    // counts as failure.
    return engine->AddObjectToSwitch(&repRef) == S_OK
           && SUCCEEDED(engine->AddLoadingModeRule(QORTyxDefaultLoadingModeRule(mode)))
           && SUCCEEDED(engine->Validate(rejected)) && rejected.IsEmpty() && SUCCEEDED(engine->Execute(rejected))
           && rejected.IsEmpty();
}

}  // namespace

HRESULT Access::GetCurrentLoadingMode(QORUnicodeString& mode) const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    const QORTyxLoadingMode* const current = CurrentModeOf(mediator);
    if (!current)
        return E_FAIL;
    // AuthoringOlvix_Mode is shown to callers as AuthoringFullEdit_Mode. The name is filled in
    // even when the status is E_TYX_ModeNotInitialized; with no current mode it is left untouched.
    mode = current->GetName() == tyx_cst().AuthoringOlvix_Mode ? tyx_cst().AuthoringFullEdit_Mode : current->GetName();
    return mediator->IsModeInitialized() ? S_OK : E_TYX_ModeNotInitialized;
}

HRESULT Access::SetCurrentLoadingMode(const QORUnicodeString& mode) const
{
    QORTyxLoadingMode* const targetMode = QORTyxLoadingMode::Find(mode);
    QOR_ASSERT(targetMode);
    QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    if (!mediator)
        return E_FAIL;

    // From an existing mode the transition must compute to exactly S_OK, and another status is
    // handed back with the mode unchanged. Without a current mode, PLM_Mode is the one accepted
    // start.
    if (const QORTyxLoadingMode* const current = mediator->GetCurrentMode()) {
        unsigned flags = 0;
        QORTyxSDList toLoad, additional, toUnload;
        if (const HRESULT computed = current->ComputeTransition(mode, *this, 0, flags, toLoad, additional, toUnload);
            computed != S_OK)
            return computed;
        // This method neither loads nor unloads streams, so it is meant for transitions whose two
        // lists come out empty.
        QOR_CHECK_TEXT(toLoad.empty() && toUnload.empty(), "SDsToLoad.Size() == 0 && SDsToUnload.Size() == 0");
    } else if (!QOR_CHECK_TEXT(mode == tyx_cst().PLM_Mode, "iMode == tyx_cst().PLM_Mode")) {
        return E_FAIL;
    }
    mediator->SetCurrentMode(targetMode);
    return S_OK;
}

QORTyxLoadingModeTransitionRequest* Access::GetCurrentTransitionRequest() const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    QORTyxLoadingModeTransitionRequest* const request = mediator ? mediator->GetCurrentTransitionRequest() : nullptr;
    QOR_CHECK_TEXT(!request || mediator->GetCurrentMode() == &request->GetSourceMode(),
                   "mediator->_CurrentMode == &mediator->_CurrentTransitionRequest->GetSourceMode()");
    return request;
}

void Access::SetCurrentTransitionRequest(QORTyxLoadingModeTransitionRequest* request) const
{
    QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    // Clearing the request of a component without a mediator is allowed and does nothing; setting
    // one there is not expected.
    QOR_ASSERT_TEXT(mediator || !request, "!iRequest");
    if (mediator)
        mediator->SetCurrentTransitionRequest(request);
}

QORUnicodeString Access::GetTransitionTargetModeName() const
{
    const QORTyxLoadingModeTransitionRequest* const request = GetCurrentTransitionRequest();
    // An empty name tells the caller that no transition is under way.
    return request ? request->GetTargetMode().GetName() : QORUnicodeString();
}

HRESULT Access::CheckTransitionToMode(const QORUnicodeString& mode, unsigned flags) const
{
    const QORTyxLoadingMode* const current = CurrentModeOf(FindMediator());
    // A component without a current mode has nothing to leave, so the answer is S_OK for whatever
    // mode is asked.
    return current ? current->ComputeTransitionResult(mode, *this, flags) : S_OK;
}

HRESULT Access::SwitchToLoadingMode(const QORUnicodeString& mode, unsigned options) const
{
    QORBaseUnknown* const repRef = GetRepRef();
    if (!repRef || !RunEngine(*repRef, mode, options))
        return E_FAIL;

    // A mode that reads under another name has been reached all the same.
    QORUnicodeString reached;
    // The engine's success is not taken as proof. Asked for AuthoringOlvix_Mode,
    // GetCurrentLoadingMode reads AuthoringFullEdit_Mode, so the first comparison fails and the
    // mediator's own name settles it. A mode not yet initialized gives E_UNEXPECTED.
    return GetCurrentLoadingMode(reached) == S_OK
                   && (reached == mode || GetMediator()->GetCurrentMode()->GetName() == mode)
               ? S_OK
               : E_UNEXPECTED;
}

HRESULT Access::SwitchToLoadingModeWithSDs(const QORUnicodeString& mode, unsigned options, const QORTyxSDList& toLoad,
                                           const QORTyxSDList& toUnload) const
{
    const QORTyxStreamDescriptorsMediator* const mediator = FindMediator();
    if (!mediator)
        return E_FAIL;
    // The mediator has room for one pair of lists, so a nested call is refused. It returns before
    // the guard below exists and therefore cannot clear the lists of the outer switch.
    if (mediator->GetPendingSwitchSDs()) {
        QORTyxErrorContext(GetComponentId())
            .LogTyxError("ERR_TYX_SWITCH_CSA_REENTRANCE", "QORSelectiveLoading", QORErrorType::Error);
        return E_ACCESSDENIED;
    }

    const QORTyxPendingSwitchSDs picked{toLoad, toUnload};
    SetPendingSwitchSDs(&picked);
    // The lists are dropped on success and failure alike, or the next call would be refused as
    // nested. Usability is asked first because SetPendingSwitchSDs dereferences the mediator.
    const varnholt::ScopeExit drop([this] {
        if (IsUsable())
            SetPendingSwitchSDs(nullptr);
    });
    return SwitchToLoadingMode(mode, options);
}

void Access::SetPendingSwitchSDs(const QORTyxPendingSwitchSDs* lists) const
{
    // The lists are copied into the mediator's data, so the caller's object need not outlive the
    // call; null empties the slot.
    GetMediator()->GetData().pendingSwitchSDs = lists ? std::optional(*lists) : std::nullopt;
}

HRESULT Access::SwitchToAlternativeVisu(const QORUnicodeString& persistencyName) const
{
    const QORTyxConstants& names = tyx_cst();
    const Key alternative(QORTyxStreamDescriptorFormat_AuthoringVisu, names.ALTERNATIVE, persistencyName);
    if (SD* const descriptor = GetSDByKey(alternative))
        return SwitchToLoadingModeWithSDs(names.AuthoringVisuAlternative_Mode, 0, {descriptor}, {});

    // The alternative stream is missing, so this loop only picks the error: ERR_TYX_SD_006 if
    // another visu role exists under the same persistency name, otherwise ERR_TYX_SD_001. Both
    // come with E_INVALIDARG.
    for (const QORUnicodeString& role : {names.ZYREXGubINZil, names.WebFormat}) {
        if (const Key other(QORTyxStreamDescriptorFormat_AuthoringVisu, role, persistencyName); GetSDByKey(other))
            return varnholt::RefuseStream(E_INVALIDARG, *this, other, "SD_OPERATE", "ERR_TYX_SD_006");
    }
    return varnholt::RefuseStream(E_INVALIDARG, *this, alternative, "SD_OPERATE", "ERR_TYX_SD_001");
}
