#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORITyxStreamReadAhead.h"

namespace {

constexpr char kFeatureDocumentType[] = "QORFeatureDocument";

}  // namespace

HRESULT QORTyxPrivatePersistServices::IsGubDocument(const QORDocument* document)
{
    return document ? YesOrNo(document->IsAKindOf(kFeatureDocumentType)) : E_FAIL;
}

HRESULT QORTyxPrivatePersistServices::IsFeatureDocumentType(const QORUnicodeString& type)
{
    if (type.IsEmpty())
        return E_FAIL;
    const QORMetaClass* meta = fct_FindMetaObject(type);
    return YesOrNo(meta && meta->IsAKindOf(kFeatureDocumentType));
}

HRESULT QORTyxPrivatePersistServices::IsNonZYREXDocumentType(const QORUnicodeString& type)
{
    QOR_ASSERT_TEXT(!type.IsEmpty(), "iType.GetLengthInChar()");
    return YesOrNo(QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(type));
}

HRESULT QORTyxPrivatePersistServices::IsNonZYREXDocument(QORIDocId* id)
{
    const QORUnicodeString type = id ? varnholt::TypeOf(*id) : QORUnicodeString();
    return type.IsEmpty() ? E_FAIL : IsNonZYREXDocumentType(type);
}

HRESULT QORTyxPrivatePersistServices::IsNonZYREXDocument(const QORDocument* document)
{
    return document ? YesOrNo(document->IsAKindOf(tyx_cst().QORNonZYREXDocument)) : E_FAIL;
}

HRESULT QORTyxPrivatePersistServices::CompleteGlobalLoad(QORDocument* document, int aboutToLoad)
{
    QOR_ASSERT_TEXT(document, "iDoc");
    QORDocumentPrivateData* data = document->GetPrivateData();
    QOR_ASSERT_TEXT(data, "PD");
    if (data->Has(QORDocumentPrivateData::Flag::GloballyLoaded))
        return S_FALSE;

    int loaded = aboutToLoad;
    bool anyUnloaded = false;
    for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(document)) {
        const QORIPersistStorage_var persistent = container.GetImpl();
        if (!persistent || !container.GetImpl()->IsAKindOf(tyx_cst().QORFeatCont))
            continue;
        if (persistent->IsLoaded() != S_OK)
            anyUnloaded = true;
        else if (++loaded > 1)
            break;
    }
    if (loaded != 1)
        return S_FALSE;

    data->Set(QORDocumentPrivateData::Flag::GloballyLoaded);
    return anyUnloaded ? LoadRemainingContainers(document, true) : S_FALSE;
}

QORRef<QORILockBytes> QORTyxPrivatePersistServices::GetStoredLockBytes(QORDocument& document)
{
    QORRef<QORILockBytes> own;
    static_cast<void>(document.GetILockBytes(&own.Out()));  // checked below
    if (QORTyxGetStreamReadAhead().IsPlanned(own.Get()))
        return own;

    QORRef<QORILockBytes2> connected;
    if (const auto connection = QORTyxWDocStreamAccess(document).GetURLConnection();
        connection && SUCCEEDED(connection->GetILockBytes2(connected)))
        return connected;
    return own;
}

HRESULT QORTyxPrivatePersistServices::LoadRemainingContainers(QORDocument* document, bool featureOnly)
{
    if (!document)
        return E_INVALIDARG;
    const varnholt::StorageManagerLease manager(*document, GetStoredLockBytes(*document).Get());
    return manager ? manager->LoadAllContainers(document, featureOnly) : E_UNEXPECTED;
}

HRESULT QORTyxPrivatePersistServices::SwitchToGloballyLoaded(QORDocument* document)
{
    return LoadRemainingContainers(document, false);
}
