#include "varnholt/streams/collaborative/QORTyxAccessCollaborativeStreams.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

HRESULT QORTyxAccessCollaborativeStreams::Execute(QORBaseUnknown* repRef)
{
    QORQuvArray<CollaborativeStreamInfo> infos;
    CollaborativeStreamsStatus status;
    QOR_RETURN_IF_FAILED(QORTyxCollaborativeStreamsManager(repRef).GetCollaborativeStreamInfos(infos, status));
    const QORTyxComponentStreamsAccess access(repRef);
    if (status != CollaborativeStreamsStatus::DerivedStreamsUsable || !access.IsInCollaborativeReadAccess())
        return E_INVALIDARG;

    QORUnicodeString formerMode;
    QOR_RETURN_IF_FAILED(access.GetCurrentLoadingMode(formerMode));
    QOR_RETURN_IF_FAILED(
        access.SwitchToLoadingMode(tyx_cst().CollaborativeEdit_Mode, QORTyxSwitchOption::AcceptCollaborativeEditMode));
    // On the way out of an exception, which is the answer.
    varnholt::ScopeExit backWhenThrown([&] { static_cast<void>(access.SwitchToLoadingMode(formerMode)); });
    const QORTyxStreamDescriptorObjectImpl* const derived = access.GetDerivedFromCollaborativeSD();
    const HRESULT visited = derived && derived->GetDocument() ? Visit(repRef, derived->GetDocument()) : E_FAIL;
    backWhenThrown.Dismiss();
    return FAILED(access.SwitchToLoadingMode(formerMode)) ? E_FAIL : visited;
}

HRESULT QORTyxIsDeriveFromCollaborativeStream(QORBaseUnknown* object)
{
    QORTyxObjectNavigation navigation(object);
    const QORTyxDocumentSD* const sd = navigation.GetStreamDescriptor();
    return sd ? YesOrNo(sd->HasAuthoringFormat() && sd->GetRole() == tyx_cst().DerivedFromCollaborative) : E_FAIL;
}
