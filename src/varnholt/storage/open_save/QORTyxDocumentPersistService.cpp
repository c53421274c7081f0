/*
 * Opens documents through vault connections and writes them back, choosing the route by the kind
 * of document. QORTyxUrlOpenContext carries one open: FindInSession looks for a document that is
 * loaded already, and otherwise Open reads it from lock bytes, through the non-ZYREX opener or
 * from a file, then plugs the connection into it. Write chooses in a similar way between lock
 * bytes and a file, and after a save the document is usually plugged to the connection it was
 * written to. A save in the older format either copies the stored bytes or runs the ordinary save
 * inside SaveInOlderFormat.
 */
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORITyxStreamDescriptorPersistent.h"
#include "varnholt/storage/open_save/QORITyxStreamReadAhead.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace varnholt;

namespace {

using Kinds = QORTyxPrivatePersistServices;
using Loader = QORTyxPrivateLoadPersistServices;
using Saver = QORTyxPrivateSavePersistServices;
using Vault = QORHovUrlAndStreamManager;

/// The state of a document whose stored form is still that of the older generation.
constexpr int kStoredInOlderFormat = 3;

// At this point the type is only a name, with no document to ask for the interface, so the name is
// looked up among the classes that support it.
bool IsStreamDescriptorPersistentType(const QORUnicodeString& type)
{
    const std::vector<std::string> types =
        QORMetaClass::ListOfSupportingClasses(QORITyxStreamDescriptorPersistent::ClassId());
    return std::ranges::find(types, type.View()) != types.end();
}

[[nodiscard]] HRESULT GetNativePath(const QORHovUrl& url, QORUnicodeString& path)
{
    QORHovUrl physical;
    QOR_RETURN_IF_FAILED(QORHovUrlExposedServices::GetPhysicalUrlPath(url, physical));
    return QORHovUrlUtils::FromUrlToNativeFilePath(physical, path);
}

/// One open through a connection, of which it has its own copy.
class QORTyxUrlOpenContext {
public:
    // The connection is a copy because Open closes it on failure and ProjectToFile replaces it,
    // while the caller goes on with its own. The component id and the document id are held by
    // reference and have to outlive the context.
    QORTyxUrlOpenContext(const QORComponentId& componentId, QORIDocId& id, const QORHovURLConnection& connection)
        : m_componentId(componentId)
        , m_id(id)
        , m_type(TypeOf(id))
        , m_connection(connection.Clone())
    {
    }

    bool HasType() const { return !m_type.IsEmpty(); }
    QORDocument* Document() const { return m_document; }

    /// Not finding the document is no failure.
    [[nodiscard]] HRESULT FindInSession();
    [[nodiscard]] HRESULT Open();

private:
    bool IsNativeType() const { return Kinds::IsFeatureDocumentType(m_type) == S_OK; }
    [[nodiscard]] HRESULT RunOpener();
    [[nodiscard]] HRESULT OpenAsFile();
    [[nodiscard]] HRESULT ProjectToFile(QORHovUrl& url);

    const QORComponentId& m_componentId;
    QORIDocId& m_id;
    QORUnicodeString m_type;
    std::unique_ptr<QORHovURLConnection> m_connection;
    QORHovUrl m_projection;
    QORDocument* m_document = nullptr;
};

// Searches by identity first, and by path only for a native type with a file identifier when the
// identity found nothing. If the connection gives no address, the second search is skipped; if the
// address gives no path, the open ends with that failure.
HRESULT QORTyxUrlOpenContext::FindInSession()
{
    static_cast<void>(QORDocumentServices::GetDocumentInSession(&m_id, m_document));  // checked below
    if (!IsNativeType())
        return S_OK;

    if (QORHovUrl url; !m_document && IsFileDocId(&m_id) && SUCCEEDED(m_connection->GetUrl(url))) {
        QORUnicodeString path;
        QOR_RETURN_IF_FAILED(GetNativePath(url, path));
        // The document of this very file: one of the same identity from a file of that name in another folder may
        // hold other work, and the user asked for what this file holds.
        static_cast<void>(QORDocumentServices::GetDocumentInSession(path, m_document));  // checked below
    }
    if (m_document && QORStorageManager::GetLoadMode() == QORLoadMode::Global
        && QORIsDocumentGloballyLoaded(m_document) != S_OK) {
        // A container that this cannot read is read, or told, when it is asked for.
        static_cast<void>(Kinds::SwitchToGloballyLoaded(m_document));
    }
    return S_OK;
}

HRESULT QORTyxUrlOpenContext::Open()
{
    const HRESULT result = RunOpener();
    if (FAILED(result)) {
        static_cast<void>(m_connection->Close());  // closing a connection cannot fail
        // Set once ProjectToFile has made its temporary copy, even if connecting to that copy
        // failed afterwards; without the release the copy would stay in the cache.
        if (m_projection.IsSet())
            static_cast<void>(
                Vault::ReleaseURL(m_projection));  // on the way out of a failure, whose result is the answer
        return result;
    }
    QOR_ASSERT_TEXT(m_document, "_Document");
    try {
        // After a projection this is the connection to the temporary copy, which is why a
        // successful open does not release that copy.
        const HRESULT plugging = QORTyxWDoc(*m_document).PlugURLConnection(*m_connection);
        QOR_ASSERT_TEXT(SUCCEEDED(plugging), "SUCCEEDED(HR)");
    } catch (const std::bad_alloc&) {
        // A document that memory ran out for goes, as one that could not be read does.
        Loader::TakeBackOpened(m_document);
        static_cast<void>(m_connection->Close());  // closing a connection cannot fail
        return E_OUTOFMEMORY;
    }
    return result;
}

// Both branches make one call to the read-ahead service, GetLockBytes or SkipStream, so that a
// batch stays in step with the documents opened. A type that reads its own stream takes that route
// even if it is native too.
HRESULT QORTyxUrlOpenContext::RunOpener()
{
    const bool readsItsOwnStream = IsStreamDescriptorPersistentType(m_type);
    if (readsItsOwnStream || IsNativeType()) {
        QORRef<QORILockBytes2> lockBytes;
        QOR_RETURN_IF_FAILED(QORTyxGetStreamReadAhead().GetLockBytes(m_componentId, *m_connection, lockBytes));
        return readsItsOwnStream ? Loader::UnstreamDocumentFromILB2(lockBytes.Get(), &m_id, m_document)
                                 : Loader::OpenFromILockBytes2(lockBytes.Get(), m_componentId, m_id, m_document);
    }

    QORTyxGetStreamReadAhead().SkipStream(m_componentId, *m_connection);
    return Kinds::IsNonZYREXDocument(&m_id) == S_OK ? Loader::OpenNonZYREXDocument(m_id, m_document) : OpenAsFile();
}

HRESULT QORTyxUrlOpenContext::OpenAsFile()
{
    QORHovUrl url;
    QOR_RETURN_IF_FAILED(m_connection->GetUrl(url));
    if (Vault::SupportFileAccess(url) == S_FALSE)
        QOR_RETURN_IF_FAILED(ProjectToFile(url));

    QORUnicodeString path;
    QOR_RETURN_IF_FAILED(GetNativePath(url, path));
    return Loader::OpenHov(&m_id, path, m_document, m_type);
}

HRESULT QORTyxUrlOpenContext::ProjectToFile(QORHovUrl& url)
{
    // The type becomes the end of a file name: "Abc" gives "TYXProjection.Abc", whereas a
    // separator, as in "a/b", would point into another folder.
    if (std::ranges::any_of(m_type.View(), IsPathSeparator))
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::ProjectUrlConnectionToTemporaryCache(
        *m_connection, "TYXProjection." + m_type, m_projection));

    // Opened into a local first: if this fails, m_connection still holds the earlier connection,
    // which Open then closes.
    std::unique_ptr<QORHovURLConnection> projected;
    QOR_RETURN_IF_FAILED(Vault::OpenConnection(m_projection, projected));
    m_connection = std::move(projected);
    url = m_projection;
    return S_OK;
}

[[nodiscard]] HRESULT WriteToFile(QORDocument& document, const QORHovUrl& url)
{
    QORUnicodeString path;
    QOR_RETURN_IF_FAILED(QORHovUrlUtils::FromUrlToNativeFilePath(url, path));
    return Saver::StreamDocumentToPath(&document, path);
}

// S_FALSE means that the address cannot be written as a file: the document then goes to a
// temporary address and is copied to the target from there. The transaction matters for that copy
// only; a direct write does not use it.
[[nodiscard]] HRESULT WriteAsFile(QORDocument& document, const QORHovUrl& url, const QORUuid* transaction)
{
    if (const HRESULT access = Vault::SupportFileAccess(url); access != S_FALSE)
        return FAILED(access) ? access : WriteToFile(document, url);

    QORHovUrl cached;
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(cached));
    // Set up as soon as the temporary address is known, so that it is released whether or not the
    // writing and the copying succeed.
    const ScopeExit release([&] { static_cast<void>(Vault::ReleaseURL(cached)); });  // a temporary copy
    QOR_RETURN_IF_FAILED(WriteToFile(document, cached));
    return Vault::CopyUrlToUrl(cached, url, true, transaction);
}

[[nodiscard]] HRESULT Write(QORDocument& document, const QORHovURLConnection& connection, const QORUuid* transaction)
{
    QORHovUrl url;
    const HRESULT addressing = connection.GetUrl(url);
    QOR_ASSERT(SUCCEEDED(addressing));

    const bool isNative = Kinds::IsGubDocument(&document) == S_OK;
    const QORITyxStreamDescriptorPersistent_var streamWriter = &document;
    // A native document goes to the lock bytes through Saver. Another one writes its own stream
    // only if it has the interface and is not a non-ZYREX document; the rest are written as files.
    if (!isNative && (!streamWriter || Kinds::IsNonZYREXDocument(&document) == S_OK))
        return WriteAsFile(document, url, transaction);

    QORRef<QORILockBytes2> lockBytes;
    QOR_RETURN_IF_FAILED(connection.GetILockBytes2(lockBytes));
    return isNative ? Saver::StreamDocumentToILockBytes2(&document, lockBytes.Get(), &url)
                    : streamWriter->Stream(lockBytes.Get());
}

[[nodiscard]] HRESULT CopyStoredOlderFormat(QORDocument& document, const QORHovURLConnection& connection)
{
    // Looked up before the target is touched, so that nothing has been written when the function
    // cannot be had.
    const auto complete = QORGetFunction<QORTyxCompleteTova1Copy>(kQORTyxTova1CopyLibrary, kQORTyxTova1CopyFunction);
    if (!complete)
        return E_NOTIMPL;

    QORRef<QORILockBytes> own;
    static_cast<void>(document.GetILockBytes(&own.Out()));  // checked below
    const QORILockBytes2_var source = own;
    if (!source)
        return E_UNEXPECTED;
    QORRef<QORILockBytes2> target;
    QOR_RETURN_IF_FAILED(connection.GetILockBytes2(target));
    // The stored bytes go over as they are, and the completing function then gets the filled
    // target, so it has to come second.
    QOR_RETURN_IF_FAILED(Vault::CopyILB2ToILB2(source.Get(), target.Get()));
    return complete(&document, target.Get());
}

}  // namespace

HRESULT QORTyxDocumentPersistService::OpenDocumentFromComponentIdDocIdAndUrl(QORDocument*& document,
                                                                             const QORComponentId& componentId,
                                                                             QORIDocId& id, const QORHovUrl& url,
                                                                             bool rawFile)
{
    std::unique_ptr<QORHovURLConnection> connection;
    if (FAILED(Vault::OpenConnection(url, connection)))
        return E_FAIL;
    return OpenDocumentFromComponentIdDocIdAndUrlConnection(document, componentId, id, *connection, rawFile, false);
}

// S_FALSE tells the caller that the document was in session already, S_OK that it was opened now;
// on failure the document parameter is left untouched. With notInSession the search is skipped,
// except while development checks are active, when a document that is found fails the assertion.
HRESULT QORTyxDocumentPersistService::OpenDocumentFromComponentIdDocIdAndUrlConnection(
    QORDocument*& document, const QORComponentId& componentId, QORIDocId& id, const QORHovURLConnection& connection,
    bool /*rawFile*/, bool notInSession)
{
    QORTyxUrlOpenContext context(componentId, id, connection);
    if (!context.HasType()) {
        QORSysLogAbend("***ERROR*** The type of the DocId is NULL !!!");
        return E_INVALIDARG;
    }

    if (!notInSession || QORTyxAreDevelopmentChecksActive())
        QOR_RETURN_IF_FAILED(context.FindInSession());
    if (context.Document()) {
        QOR_ASSERT_TEXT(!notInSession, "!iAssertDocumentIsNotInSession");
        document = context.Document();
        return S_FALSE;
    }

    QOR_RETURN_IF_FAILED(context.Open());
    document = context.Document();
    return S_OK;
}

HRESULT QORTyxDocumentPersistService::StreamDocumentToUrlConnection(QORDocument* document,
                                                                    QORHovURLConnection* connection,
                                                                    const QORUuid* transaction)
{
    QOR_ASSERT_TEXT(document, "NULL != iDoc");
    QOR_ASSERT_TEXT(connection, "NULL != iUrlConnection");
    // Written first: a failed write returns here and leaves the document plugged to its former
    // connection.
    QOR_RETURN_IF_FAILED(Write(*document, *connection, transaction));

    if (FAILED(QORTyxWDoc::IsThereASDAssociateWithThisDocument(document))) {
        QORTyxWDoc plugs(*document);
        // Releasing the address that was just written would delete the saved content. A connection without an address
        // leaves its own unset, which compares as such.
        QORHovUrl former;
        QORHovUrl written;
        if (const auto plugged = plugs.GetURLConnection())
            static_cast<void>(plugged->GetUrl(former));
        static_cast<void>(connection->GetUrl(written));
        // The former connection has to go before the new one is plugged. Saved from address A to
        // A, the argument is false and A is kept; from A to B, it is true and A is released.
        const bool replugged =
            plugs.UnPlugURLConnection(former != written) == S_OK && plugs.PlugURLConnection(*connection) == S_OK;
        QOR_ASSERT_TEXT(replugged, "lrc == S_OK");
    }
    return S_OK;
}

HRESULT QORTyxDocumentPersistService::StreamDocumentToUrlConnectionWithTova1Format(QORDocument* document,
                                                                                   QORHovURLConnection* connection)
{
    if (!document || !connection)
        return E_INVALIDARG;
    if (QORTyxGetGubINZilDocumentState(document) == kStoredInOlderFormat)
        return CopyStoredOlderFormat(*document, *connection);
    // The ordinary save is handed over to be run inside SaveInOlderFormat. It holds the parameters
    // by reference, so it must be called before this function returns.
    return Saver::SaveInOlderFormat(*document, [&] { return StreamDocumentToUrlConnection(document, connection); });
}
