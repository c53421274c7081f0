#include "varnholt/streams/older_generation/ForeignRepRefServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/QORPLMSessionToolBox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"
#include "varnholt/streams/older_generation/AuthoringFromUrl.h"

HRESULT QORTyxSdsInitialisationServicesForOlvix::InitComponentFromNonZYREXUrl(QORBaseUnknown& repRef,
                                                                              const QORTyxLoadableDataUniqueKey& key,
                                                                              const QORUnicodeString& lateType,
                                                                              const QORUnicodeString& persistencyType,
                                                                              const QORHovUrl& url)
{
    const QORTyxConstants& names = tyx_cst();
    const bool foreign = lateType == names.QOROlvix2DDocument || lateType == names.QOROlvix3DDocument
                         || lateType == names.QORNonZYREXDocument;
    if (!key.MatchFormatAndRole(QORTyxLoadableDataUniqueKey::Authoring()) || !url.IsSet() || persistencyType.IsEmpty()
        || !foreign)
        return E_INVALIDARG;
    return varnholt::InitAuthoringFromUrl(QORTyxComponentStreamsAccess(&repRef), key, lateType, persistencyType, url);
}

HRESULT QORTyxSpecificRepRefServicesForSheetMetal::RetrievePathOfNonZYREXStream(QORBaseUnknown& repRef,
                                                                                QORUnicodeString& path)
{
    path.Clear();
    QORDocument* const document =
        QORTyxComponentStreamsAccess(&repRef).GetDocumentByKey(QORTyxLoadableDataUniqueKey::Authoring());
    if (!QORHandle<QORITyxNonZYREXDocument>(document))
        return E_FAIL;
    if (SUCCEEDED(QORPLMSessionToolBox::IsRemotePersistencyEnabler(&repRef)))
        return E_INVALIDARG;

    const std::unique_ptr<QORHovURLConnection> connection = QORTyxWDoc(*document).GetURLConnection();
    QORHovUrl url;
    if (!connection || FAILED(connection->GetUrl(url)))
        return E_FAIL;
    QORHovUrl physical;
    const HRESULT result = QORHovUrlExposedServices::GetPhysicalUrlPath(url, physical);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "0");
    return QORHovUrlUtils::FromUrlToNativeFilePath(physical, path);
}
