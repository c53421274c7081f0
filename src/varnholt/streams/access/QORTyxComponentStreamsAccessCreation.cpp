/*
 * Gives a component its first stream and document. InitForCreation creates the mediator, adds the
 * first descriptor and passes on to InitAuthoringDocument, which works on the global master: it
 * opens a document from a URL or usage context, or makes a new one, and sets the current mode by
 * the outcome. The mediator and the descriptor must be there before the master is looked up, so
 * the order of these steps matters.
 */
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxDocumentServices.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using SD = QORTyxStreamDescriptorObjectImpl;

bool IsRawFile(const QORHovUrl& url)
{
    const QORUnicodeString protocol = url.GetProtocol().View();
    return protocol.EqualsIgnoringCase("file") || protocol.EqualsIgnoringCase("TRIXELVS");
}

// A usage context takes precedence: url is then ignored, the context's address becomes the
// master's index URL, and the connection handed back is a clone, which the caller owns while the
// context keeps its own.
[[nodiscard]] HRESULT Connect(SD& master, const QORHovUrl& url, const QORRuzBepUrlUsageCtx* usage,
                              std::unique_ptr<QORHovURLConnection>& connection)
{
    if (!usage)
        return QORHovUrlAndStreamManager::OpenConnection(url, connection);

    QORHovUrl address;
    int waterMarkStamp = 0;
    QOR_RETURN_IF_FAILED(usage->GetUrlToBeOpened(address, waterMarkStamp));
    QOR_ASSERT(waterMarkStamp == 0);
    QOR_RETURN_IF_FAILED(master.SetIndexUrl(address));
    if (!usage->GetConnection())
        return E_FAIL;
    connection = usage->GetConnection()->Clone();
    return S_OK;
}

void StampWithRunningLevel(QORDocument& document)
{
    QORUnicodeString level;
    const HRESULT hr = QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(level);
    QOR_ASSERT(SUCCEEDED(hr));
    // A document for which no summary information is found stays without the stamp.
    if (const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false))
        summary->define_property(theQORTyxKey._LastSaveVersion, CORBAAny(level));
}

[[nodiscard]] HRESULT OpenAuthoringDocument(SD& master, QORIDocId& id, const QORHovUrl& url,
                                            const QORRuzBepUrlUsageCtx* usage)
{
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(Connect(master, url, usage, connection));

    // The capture reads the load mode when the guard is built, so the guard must stand before the
    // SetLoadMode call below; the other way round it would restore Global. Early returns restore
    // the old mode too.
    const varnholt::ScopeExit restore(
        [mode = QORStorageManager::GetLoadMode()] { QORStorageManager::SetLoadMode(mode); });
    QORStorageManager::SetLoadMode(QORLoadMode::Global);
    QORDocument* document = nullptr;
    // The last argument is true only for a URL opened directly, without a usage context, and with
    // one of the raw file protocols.
    QOR_RETURN_IF_FAILED(QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        document, master.GetComponentId(), id, *connection, !usage && IsRawFile(url)));
    if (!document)
        return E_FAIL;

    StampWithRunningLevel(*document);
    const HRESULT hr = varnholt::AdoptOpenedDocument(master, *document, false);
    QOR_CHECK(SUCCEEDED(hr));
    return hr;
}

[[nodiscard]] HRESULT MakeAuthoringDocument(SD& master, QORIDocId& id)
{
    QORDocument* pAuthoringDocument = nullptr;
    const HRESULT hr = QORTyxDocumentServices::NewDocumentForSD(master.GetLateType(), master, pAuthoringDocument);
    if (!QOR_CHECK(SUCCEEDED(hr)))
        return hr;
    QOR_ASSERT(pAuthoringDocument);

    QOR_RETURN_IF_FAILED(pAuthoringDocument->SetDocId(&id));
    const HRESULT attached = master.AttachDocument(pAuthoringDocument, SD::AttachMode::New);
    if (!QOR_CHECK_TEXT(SUCCEEDED(attached), "SUCCEEDED(hr)"))
        return E_FAIL;
    master.MarkSDAsModifiedSinceLastStreamOperation(false);
    return S_OK;
}

}  // namespace

HRESULT Access::InitForCreation(const Key& key, const QORUnicodeString& lateType,
                                const QORUnicodeString& persistencyType, const QORHovUrl& url,
                                QORRuzBepUrlUsageCtx* usage) const
{
    if (!QOR_CHECK(QORSession::GetPtrSession()))
        return E_FAIL;
    // A component that already has a mediator is turned away here, so a second call cannot add to
    // or reset the streams of the first.
    if (!QOR_CHECK_TEXT(!FindMediator(), "!mediator"))
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CreateMediator());
    QORTyxStreamDescriptorsMediator& mediator = *GetMediator();

    // No late type means a component without streams: it rests in PLM mode, and url and usage are
    // not looked at.
    if (lateType.IsEmpty()) {
        mediator.SetCurrentMode(QORTyxLoadingMode::GetPLMMode());
        return S_OK;
    }

    // A late type that the dictionary does not know may still be a foreign extension, so it is
    // looked up as one; a failure there ends the creation before a descriptor is added.
    if (!QORTyxSLDictionary::Get().IsDeclaredLateType(lateType)) {
        QORTyxNonZYREXSDExtensionDefinition declaration;
        QOR_RETURN_IF_FAILED(
            QORTyxNonZYREXStreamDescriptorServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(lateType,
                                                                                                         declaration));
    }
    QORRef<SD> added;
    // The descriptor starts with a default URL; the caller's url is used only by
    // InitAuthoringDocument below.
    QOR_RETURN_IF_FAILED(PrivAddStreamDescriptor({key, lateType, QORHovUrl(), 0, 0, persistencyType}, added));
    const HRESULT result = InitAuthoringDocument(url, usage);
    CheckTypedRepRefRules();
    // A failure is returned as it is, and a success that leaves no current mode is turned into
    // E_FAIL.
    return FAILED(result) || QOR_CHECK_TEXT(mediator.GetCurrentMode(), "mediator->_CurrentMode") ? result : E_FAIL;
}

HRESULT Access::InitForCreation(const Key& key, const QORUnicodeString& lateType, const QORHovUrl& url,
                                QORRuzBepUrlUsageCtx* usage) const
{
    return InitForCreation(key, lateType, {}, url, usage);
}

HRESULT Access::InitForCreation(const QORUnicodeString& lateType, const QORHovUrl& url,
                                QORRuzBepUrlUsageCtx* usage) const
{
    return InitForCreation(Key::Authoring(), lateType, {}, url, usage);
}

HRESULT Access::InitAuthoringDocument(const QORHovUrl& url, QORRuzBepUrlUsageCtx* usage) const
{
    if (!QOR_CHECK(QORSession::GetPtrSession()))
        return E_FAIL;
    const QORRef<SD> master = GetGlobalMasterSD();
    if (!master)
        return E_INVALIDARG;
    static_cast<void>(master->DetachDocument(true));  // never fails

    QORRef<QORIDocId> id;
    HRESULT hr = master->GetDocId(id);
    if (!QOR_CHECK(SUCCEEDED(hr)))
        return hr;

    // Either source is enough to open a document; if both are given, Connect follows the usage
    // context.
    hr = usage || url.IsSet() ? OpenAuthoringDocument(*master, *id, url, usage) : MakeAuthoringDocument(*master, *id);
    if (FAILED(hr))
        static_cast<void>(master->DetachDocument(false));  // never fails
    // The mode is set on both outcomes: full edit when the master has its document, PLM when the
    // attempt failed and the document was detached. The early returns above leave the mode as it
    // was.
    GetMediator()->SetCurrentMode(
        QORTyxLoadingMode::Find(SUCCEEDED(hr) ? tyx_cst().AuthoringFullEdit_Mode : tyx_cst().PLM_Mode));
    return hr;
}
