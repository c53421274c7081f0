#include "varnholt/document/files/QORFileDocDescriptor.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"

QOR_ANSWERS(QORFileDocDescriptor, QORIDocDescriptor, QORIDocDescExits);

namespace {

/// Reading a document does not make it dirty.
[[nodiscard]] HRESULT OpenWithoutUpdateStamps(QORIDocId& docId, const QORHovUrl& url, QORDocument*& document)
{
    const HRESULT stampsOff = QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage();
    QOR_ASSERT(SUCCEEDED(stampsOff));
    const varnholt::ScopeExit reactivate([] {
        const HRESULT stampsOn = QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage();
        QOR_ASSERT(SUCCEEDED(stampsOn));
    });

    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(url, connection));
    return QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        document, QORComponentId_Null, docId, *connection);
}

[[nodiscard]] HRESULT OpenFile(const QORUnicodeString& path, const QORUnicodeString& type, QORDocument*& document)
{
    QORIDocEnvironment* environment = QORTyxGetFileDocEnvironment();
    if (path.IsEmpty() || !QOR_CHECK_TEXT(environment, "pFileEnv != NULL"))
        return E_FAIL;

    QORRef<QORIDocId> docId;
    const HRESULT recovered = environment->RecoverDocId(path, type, &docId.Out());
    if (!QOR_CHECK_TEXT(SUCCEEDED(recovered) && docId, "SUCCEEDED(hr) && pDocId != NULL"))
        return FAILED(recovered) ? recovered : E_FAIL;
    QORHovUrl url;
    if (FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(path, url)))
        return E_FAIL;

    const HRESULT result = OpenWithoutUpdateStamps(*docId, url, document);
    if (SUCCEEDED(result) && document && QORTyxIsFileReadOnly(path))
        document->SetReadOnly(true);
    return result;
}

}  // namespace

QORFileDocDescriptor::QORFileDocDescriptor(QORIDocId* docId)
    : m_docId(docId)
{
    QOR_ASSERT_TEXT(docId, "iDocId");
}

HRESULT QORFileDocDescriptor::GetDocLinks(QORListValQORBaseUnknown_var& links)
{
    links.RemoveAll();
    return S_OK;
}

HRESULT QORFileDocDescriptor::GetDocId(QORIDocId** docId)
{
    if (!docId)
        return E_FAIL;
    *docId = QORAddRefed(m_docId.Get());
    return S_OK;
}

HRESULT QORFileDocDescriptor::GetDocType(QORUnicodeString& type)
{
    return m_docId->GetType(type);
}

HRESULT QORFileDocDescriptor::GetDocEnvironment(QORIDocEnvironment** environment)
{
    return m_docId->GetDocEnvironment(environment);
}

HRESULT QORFileDocDescriptor::GetFilePath(QORUnicodeString& path)
{
    return m_docId->GetIdentifier(path);
}

HRESULT QORFileDocDescriptor::GetDocument(QORDocument** document)
{
    if (!document)
        return E_FAIL;
    *document = nullptr;
    QORUnicodeString path;
    QORUnicodeString type;
    if (FAILED(GetFilePath(path)) || FAILED(GetDocType(type)))
        return E_FAIL;

    const QORUnicodeString installed =
        varnholt::IsCatalog(type) ? QORTyxPrivateDocPathServices::GetFileNameInRTV(path, type, false) : "";
    const HRESULT result = QORDocumentServices::GetDocumentInSession(installed.IsEmpty() ? path : installed, *document);
    if (*document || installed.IsEmpty()
        || QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::DisableCatalogBindAnywhere))
        return result;
    return QORDocumentServices::Open(installed, *document);
}

HRESULT QORFileDocDescriptor::LoadDoc(QORDocument** document)
{
    if (!document)
        return E_FAIL;
    if (const HRESULT result = GetDocument(document); SUCCEEDED(result))
        return result;

    const QORUnicodeString path = varnholt::IdentifierOf(*m_docId);
    const QORUnicodeString type = varnholt::TypeOf(*m_docId);
    if (varnholt::IsCatalog(type))
        return QORDocumentServices::Open(QORTyxPrivateDocPathServices::GetFileNameInRTV(path, type, false), *document);
    return OpenFile(path, type, *document);
}

HRESULT QORFileDocDescriptor::GetTimeStamp(QORTime** time)
{
    if (!time)
        return E_FAIL;
    QORFileStatus status;
    const bool known = SUCCEEDED(QORFileStat64(varnholt::IdentifierOf(*m_docId), status));
    *time = known ? new QORTime(status.modificationTime) : nullptr;
    return known ? S_OK : E_FAIL;
}

HRESULT QORFileDocDescriptor::CopyToFile(const QORUnicodeString& target)
{
    QORUnicodeString path;
    const HRESULT result = GetFilePath(path);
    return FAILED(result) || QORIdenticaleFile(path, target) ? result : QORFCopy(path, target);
}

HRESULT QORFileDocDescriptor::IsVolatile(unsigned char&)
{
    return E_NOTIMPL;
}
