/*
 * Moves a component from one loading mode to another through a request that its mediator holds
 * between calls. UnloadSDs, LoadSDs and CommitSwitch each accept the request in one state only and
 * advance it, from Computed through Unloaded and Loaded to Committed. The mediator's
 * mode-initialized flag is the other shared state: it is cleared once the loaded documents may no
 * longer match the current mode, and set again by CommitSwitch or InitModeFromLoadedSDs.
 * AbortSwitch drops the request and reads that flag to decide whether the component needs a reset.
 */
#include "varnholt/streams/loading_modes/QORTyxRepRefLoadingModeSwitch.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Request = QORTyxLoadingModeTransitionRequest;
using SD = QORTyxStreamDescriptorObjectImpl;

// Gives null both when no request is pending and when it is in another state; the callers turn
// either into E_FAIL. The reference held by the caller keeps the request usable after the mediator
// lets go of it.
QORRef<Request> RequestIn(Request::State state, const Access& access)
{
    Request* const request = access.GetMediator()->GetCurrentTransitionRequest();
    return request && request->GetState() == state ? request : nullptr;
}

unsigned char RequestHas(unsigned flag, const Access& access)
{
    Request* const request = access.GetCurrentTransitionRequest();
    QOR_ASSERT(request);
    return (request->GetFlags() & flag) != 0 ? 1 : 0;
}

bool HoldsUnwrittenWork(const SD& descriptor)
{
    return descriptor.HasFlag(SD::SaveAsIs) && !descriptor.IsStampInSynchro(QORVrimStampPurpose::LastStream);
}

}  // namespace

HRESULT QORTyxRepRefLoadingModeSwitch::RequestSwitch(const Access& access, const QORUnicodeString& target,
                                                     bool keepModifiedData, bool noSwitchExits, bool forceLinkableLoad)
{
    QORTyxLoadingMode* const targetMode = QORTyxLoadingMode::Find(target);
    if (!targetMode)
        return E_INVALIDARG;
    QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    // A switch starts from a known mode, and a pending request must be committed or aborted before
    // the next one. The current mode is tested here because it is dereferenced for Create below.
    if (!mediator || !mediator->GetCurrentMode() || !mediator->IsModeInitialized()
        || mediator->GetCurrentTransitionRequest())
        return E_FAIL;

    QORRef<Request> request;
    const HRESULT result = Request::Create(request, access, *mediator->GetCurrentMode(), *targetMode, keepModifiedData,
                                           noSwitchExits, forceLinkableLoad);
    mediator->SetCurrentTransitionRequest(request.Get());
    access.CheckSDsAfterOperation();
    return result;
}

HRESULT QORTyxRepRefLoadingModeSwitch::UnloadSDs(const Access& access)
{
    const QORRef<Request> request = RequestIn(Request::State::Computed, access);
    if (!request)
        return E_FAIL;

    const HRESULT result = request->UnloadSDs();
    QOR_RETURN_IF_FAILED(result);
    // Only S_OK clears the flag. Another success code leaves the mode standing, so an abort right
    // afterwards needs no reset.
    if (result == S_OK)
        access.GetMediator()->SetModeInitialized(false);
    request->SetState(Request::State::Unloaded);
    return S_OK;
}

HRESULT QORTyxRepRefLoadingModeSwitch::LoadSDs(const Access& access)
{
    const QORRef<Request> request = RequestIn(Request::State::Unloaded, access);
    if (!request)
        return E_FAIL;

    // Armed before the loading, so that a load failing half-way also leaves the mode
    // uninitialized. Only a successful load that brought in nothing dismisses it, and a flag
    // already cleared by UnloadSDs then stays cleared.
    varnholt::ScopeExit modeIsUncertain([&] { access.GetMediator()->SetModeInitialized(false); });
    unsigned char anythingLoaded = 0;
    QOR_RETURN_IF_FAILED(request->LoadSDs(anythingLoaded));
    if (anythingLoaded == 0)
        modeIsUncertain.Dismiss();
    request->SetState(Request::State::Loaded);
    return S_OK;
}

HRESULT QORTyxRepRefLoadingModeSwitch::CommitSwitch(const Access& access)
{
    const QORRef<Request> request = RequestIn(Request::State::Loaded, access);
    if (!request)
        return E_FAIL;

    QORTyxStreamDescriptorsMediator& mediator = *access.GetMediator();
    mediator.SetCurrentMode(&request->GetTargetMode());
    request->SetState(Request::State::Committed);
    mediator.SetCurrentTransitionRequest(nullptr);
    mediator.SetModeInitialized(true);
    return S_OK;
}

HRESULT QORTyxRepRefLoadingModeSwitch::AbortSwitch(const Access& access)
{
    QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    const QORRef<Request> request = mediator ? mediator->GetCurrentTransitionRequest() : nullptr;
    if (!request)
        return S_FALSE;

    request->SetState(Request::State::Aborted);
    // Must come before InitModeFromLoadedSDs, which answers E_PENDING while a request is pending.
    mediator->SetCurrentTransitionRequest(nullptr);
    return mediator->IsModeInitialized() ? S_OK : InitModeFromLoadedSDs(access);
}

HRESULT QORTyxRepRefLoadingModeSwitch::InitModeFromLoadedSDs(const Access& access)
{
    QORTyxStreamDescriptorsMediator* const mediator = access.FindMediator();
    if (!mediator)
        return E_FAIL;
    if (mediator->IsModeInitialized())
        return S_FALSE;
    if (!QOR_CHECK_TEXT(!mediator->GetCurrentTransitionRequest(), "!mediator->_CurrentTransitionRequest"))
        return E_PENDING;

    QORTyxSDList loaded;
    for (const QORRef<SD>& descriptor : mediator->GetSDs()) {
        if (descriptor->GetDocument() && !HoldsUnwrittenWork(*descriptor))
            loaded.push_back(descriptor);
    }
    const HRESULT result = Request::UnloadDocuments(loaded);
    // After a failure the mode stays uninitialized, so the call can be repeated. S_FALSE passes
    // this test and reaches the caller once the mode is set.
    QOR_RETURN_IF_FAILED(result);
    mediator->SetCurrentMode(QORTyxLoadingMode::GetPLMMode());
    mediator->SetModeInitialized(true);
    return result;
}

unsigned char QORTyxRepRefLoadingModeSwitch::LoadsAuthoringSD(const Access& access)
{
    return RequestHas(QORTyxTransitionFlag::LoadsAuthoring, access);
}

unsigned char QORTyxRepRefLoadingModeSwitch::UnloadsAuthoringSD(const Access& access)
{
    return RequestHas(QORTyxTransitionFlag::UnloadsAuthoring, access);
}
