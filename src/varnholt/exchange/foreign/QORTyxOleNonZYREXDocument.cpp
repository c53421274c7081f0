/*
 * Links an OLE object to the working file of a foreign document, starts the application for it,
 * and passes the object's notices on as events of the document. Open and Edit both go through
 * LinkProjectedFile, which keeps a link that still fits the file's path and otherwise closes it
 * and has LinkTo build another. Notices travel from the OLE object to the advise sink, and from
 * there to the callback manager of the document that owns the sink. The sink holds its owner
 * without a reference, so the owner must be cleared before the document goes away; Close and the
 * destructor do that.
 */
#include "varnholt/exchange/foreign/QORTyxOleNonZYREXDocument.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/notifications/QORIContentObjectEvents.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/desktop/OleObjects.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"

#include <algorithm>
#include <optional>

using Presentation = QORTyxOleNonZYREXDocument;

QOR_DEFINE_EXTENSION(Presentation, "QORNonZYREXDocument", QORExtensionKind::Data);
QOR_ANSWERS(Presentation, QORITyxOleNonZYREXDocument, QORIDataEvents, QORIContentObjectEvents);

QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtModifyNotification)
QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtCreateNotification)
QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtDeleteNotification)
QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtViewNotification)
QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtSaveNotification)
QOR_DEFINE_EVENT(QORTyxOleNonZYREXDocument, EvtCloseNotification)

namespace {

/// Turns the notices of the OLE object into the document's events. The object may keep it longer than the link lasts.
class QORTyxOleNonZYREXAdviseSink : public IAdviseSink {
public:
    void SetOwner(Presentation* owner) { m_owner = owner; }

    void OnDataChange(FORMATETC*, STGMEDIUM*) override { Dispatch(Presentation::EvtModifyNotification()); }
    void OnViewChange(DVASPECT, std::int32_t) override { Dispatch(Presentation::EvtViewNotification()); }
    void OnClose() override { Dispatch(Presentation::EvtCloseNotification()); }

private:
    // Holds a reference to the document while the callbacks run, so a subscriber that releases the
    // document cannot destroy it in mid-dispatch. Without an owner the notice is dropped.
    void Dispatch(const char* event)
    {
        if (const QORRef<Presentation> owner = m_owner)
            owner->GetCallbackManager()->DispatchCallbacks(event, QORMakeRef<QORNotification>().Get(), owner.Get());
    }

    Presentation* m_owner = nullptr;
};

class QORTyxOleNonZYREXClientSite : public IOleClientSite {
public:
    QORTyxOleNonZYREXAdviseSink& Sink() { return *m_sink; }

    using IOleClientSite::QueryInterface;
    // A request for the advise sink is handed to the separate sink object, so whoever reaches the
    // sink through the site gets the same one that LinkTo connects.
    [[nodiscard]] HRESULT QueryInterface(const IID& interfaceId, void** answer) override
    {
        return interfaceId == IAdviseSink::ClassId() ? m_sink->QueryInterface(interfaceId, answer)
                                                     : IOleClientSite::QueryInterface(interfaceId, answer);
    }

    [[nodiscard]] HRESULT GetMoniker(QORRef<IMoniker>& moniker) override
    {
        // Cleared so that the caller does not keep an earlier moniker beside the failure.
        moniker.Reset();
        return E_FAIL;
    }

private:
    QORRef<QORTyxOleNonZYREXAdviseSink> m_sink = QORMakeRef<QORTyxOleNonZYREXAdviseSink>();
};

}  // namespace

// Everything that lives as long as one link. Members are destroyed in reverse order, so the
// advises go before the object they are connected to, and the storage outlives the object.
struct Presentation::Link {
    // The projected path as the document gave it, not the resolved one, because LinkProjectedFile
    // compares it with the next projected path.
    QORUnicodeString path;
    QORRef<IStorage> storage;
    QORRef<QORTyxOleNonZYREXClientSite> site = QORMakeRef<QORTyxOleNonZYREXClientSite>();
    IOleObject_var object;
    std::optional<varnholt::OleAdvises> advises;
};

Presentation::QORTyxOleNonZYREXDocument() = default;

Presentation::~QORTyxOleNonZYREXDocument()
{
    if (m_link)
        m_link->site->Sink().SetOwner(nullptr);  // the document is gone, and sends nothing more
    static_cast<void>(Close());                  // the link is let go either way
}

// Closes as soon as the component starts dying. The destructor's own Close then finds no link and
// does nothing.
void Presentation::ChangeComponentState(QORComponentState, QORComponentState to, const void*)
{
    if (to == QORComponentState::Dying)
        static_cast<void>(Close());  // the link is let go either way
}

QORCallbackManager* Presentation::GetCallbackManager()
{
    if (!m_callbackManager)
        m_callbackManager = QORMakeRef<QORCallbackManager>();
    return m_callbackManager.Get();
}

bool Presentation::HasEditVerb(const QORUnicodeString& key)
{
    const std::vector<QORUnicodeString> verbs = varnholt::Desktop::Get().GetVerbsOfExtension(key);
    return std::ranges::any_of(verbs, [](const QORUnicodeString& verb) { return verb == "Edit"; });
}

HRESULT Presentation::Open()
{
    static_cast<void>(QOROleInitialize());  // a link that cannot be made without the services says so itself
    return LinkProjectedFile();
}

// With a link to a.xls, an unchanged path returns at once, a change to b.xls closes the old link
// and makes a new one, and an empty path closes the old link and gives S_FALSE.
HRESULT Presentation::LinkProjectedFile()
{
    QORUnicodeString path;
    // A document without a working copy answers an empty path.
    static_cast<void>(QORITyxNonZYREXDocument_var(GetImpl())->GetProjectedFilePath(path));
    if (m_link && m_link->path == path)
        return S_OK;
    static_cast<void>(Close());  // the link is let go either way
    return path.IsEmpty() ? S_FALSE : LinkTo(path);
}

// Expects that no link is held. The new one is built in a local pointer, so an early return drops
// the unfinished link and leaves the document unlinked.
HRESULT Presentation::LinkTo(const QORUnicodeString& path)
{
    auto link = std::make_unique<Link>();
    link->path = path;
    QOR_RETURN_IF_FAILED(IStorage::Create(link->storage));
    QORUnicodeString realPath;
    QOR_RETURN_IF_FAILED(QORGetRealPath(path, realPath));
    if (const HRESULT result = OleCreateLinkToFile(realPath, OLERENDER_DRAW, *link->storage, link->object);
        FAILED(result)) {
        QORTyxErrorContext(ErrorIn::Function::CreateOleLinkToFile, realPath).LogIOError(result);
        return result;
    }

    if (const IOleLink_var oleLink = link->object)
        // A link that keeps its own option is still read.
        static_cast<void>(oleLink->SetUpdateOptions(OLEUPDATE_ALWAYS));
    // Without its site the object only cannot ask the container.
    static_cast<void>(link->object->SetClientSite(link->site.Get()));
    // This becomes the result of the whole call, but the link is stored whatever it says.
    const HRESULT result = link->object->SetHostNames(QORTyxContainerApplicationName, {});
    // The owner is set before the advises connect, so that a notice arriving at once already has a
    // document to go to.
    link->site->Sink().SetOwner(this);
    link->advises.emplace(*link->object, link->site->Sink());
    m_link = std::move(link);
    return result;
}

HRESULT Presentation::Close()
{
    // Taken out of the member first: a subscriber that calls Close again during the calls below
    // finds nothing linked and gets S_OK. The object itself is released when this local pointer
    // ends.
    const std::unique_ptr<Link> link = std::move(m_link);
    if (!link)
        return S_OK;
    if (link->object->IsRunning())
        // On the way out: the object is released all the same.
        static_cast<void>(link->object->DoVerb(OLEIVERB_HIDE, link->site.Get()));
    // Advises and owner go before the object is closed, so that the document's own closing is not
    // reported to subscribers as a close by the application.
    link->advises.reset();
    link->site->Sink().SetOwner(nullptr);
    return link->object->Close(OLECLOSE_NOSAVE);
}

HRESULT Presentation::Edit()
{
    // S_FALSE, meaning no working file, stops here as well as a failure. Past this point m_link is
    // set.
    if (const HRESULT result = LinkProjectedFile(); result != S_OK)
        return result;
    // A subscriber may close the link while the application starts.
    const IOleObject_var object = m_link->object;
    const QORRef<QORTyxOleNonZYREXClientSite> site = m_link->site;
    // For a file plan.xls the key is ".xls". If its application offers "Edit", the object is
    // opened in the application's own window; otherwise the type's default verb runs.
    const bool edits = HasEditVerb("." + GetFileExtensionName(m_link->path));
    return object->DoVerb(edits ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, site.Get());
}
