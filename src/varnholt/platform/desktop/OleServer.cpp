/*
 * Implements the common part of in-process OLE servers, and the link object built on it. OleServer
 * keeps the site, the sinks and the running and dirty flags, and passes changes, renames and
 * closing on to the sinks. A link stores a source name and opens the source through OpenInServer
 * when it first has to draw, measure or run it. From then on a Relay listens to the source and
 * repeats its news to the link's own sinks, until Unbind lets the source go.
 */
#include "varnholt/platform/desktop/OleServer.h"

#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"

#include <filesystem>

namespace varnholt {
namespace {

// Gives an OleServer its IDataObject side. The casts lead from this extension to the server it
// extends, where the data sinks are kept.
class OleServerData : public IDataObject {
    QOR_CLASS(OleServerData, IDataObject);

public:
    [[nodiscard]] HRESULT DAdvise(const FORMATETC&, std::uint32_t, IAdviseSink* sink,
                                  std::uint32_t& connection) override
    {
        return QORSysDynamicCast<OleServer>(this)->DAdvise(sink, connection);
    }
    [[nodiscard]] HRESULT DUnadvise(std::uint32_t connection) override
    {
        return QORSysDynamicCast<OleServer>(this)->DUnadvise(connection);
    }
};

class OleLink : public OleServer {
    QOR_CLASS(OleLink, OleServer);

public:
    OleLink()
        : OleServer(CLSID_StdOleLink)
    {
    }

    // Reads the name and nothing more. The source is not opened, so a link whose file is gone
    // still loads; the failure comes from the first call that needs Bind.
    [[nodiscard]] HRESULT Load(IStorage& storage) override
    {
        std::string name;
        QOR_RETURN_IF_FAILED(storage.ReadStream(kSourceStream, name));
        m_sourceName = name;
        return S_OK;
    }
    [[nodiscard]] HRESULT Save(IStorage& storage) override { return storage.WriteStream(kSourceStream, m_sourceName); }
    [[nodiscard]] HRESULT LoadFile(const QORUnicodeString& path) override { return SetSourceDisplayName(path); }

    [[nodiscard]] HRESULT Draw(DVASPECT aspect, Bitmap& target, const RECTL& bounds) override
    {
        QOR_RETURN_IF_FAILED(Bind());
        return OleDraw(*m_source, aspect, target, bounds);
    }

    [[nodiscard]] HRESULT GetExtent(DVASPECT aspect, SIZEL& extent) override
    {
        QOR_RETURN_IF_FAILED(Bind());
        return m_source->GetExtent(aspect, extent);
    }

    [[nodiscard]] HRESULT DoVerb(OLEIVERB verb, IOleClientSite* site) override
    {
        // Binding comes first, so a link whose source cannot be opened is not marked as running.
        QOR_RETURN_IF_FAILED(Bind());
        QOR_RETURN_IF_FAILED(OleServer::DoVerb(verb, site));
        // The source gets no site: OleServer::DoVerb has already told the link's own site about
        // the window.
        return m_source->DoVerb(verb, nullptr);
    }

    [[nodiscard]] HRESULT Close(OLECLOSE option) override
    {
        // The relay must be gone before the base closes. If the source's closing still reached it,
        // Relay::OnClose would close the link without saving, and the `option` given here would
        // find it no longer running.
        Unbind();
        return OleServer::Close(option);
    }

    [[nodiscard]] HRESULT SetUpdateOptions(OLEUPDATE option)
    {
        m_update = option;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetSourceDisplayName(QORUnicodeString& name)
    {
        name = m_sourceName;
        return S_OK;
    }

    [[nodiscard]] HRESULT SetSourceDisplayName(const QORUnicodeString& name)
    {
        // A bound source belongs to the old name. Letting it go makes the next Bind open the new
        // one.
        Unbind();
        m_sourceName = name;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetSourceMoniker(QORRef<IMoniker>& source)
    {
        source = m_sourceName.IsEmpty() ? nullptr : QORMakeRef<IMoniker>(m_sourceName);
        return source ? S_OK : E_FAIL;
    }

    [[nodiscard]] HRESULT BindIfRunning() { return YesOrNo(m_source && m_source->IsRunning()); }

private:
    static constexpr const char* kSourceStream = "LinkSource";

    /// Passes on what happens to the source.
    class Relay : public IAdviseSink {
    public:
        explicit Relay(OleLink& link)
            : m_link(link)
        {
        }

        // OnViewChange is deliberately not needed here, as SendChange tells both the data sinks
        // and the view sink. With OLEUPDATE_ONCALL the change is dropped.
        void OnDataChange(FORMATETC*, STGMEDIUM*) override
        {
            if (m_link.m_update == OLEUPDATE_ALWAYS)
                m_link.SendChange();
        }
        void OnRename(IMoniker* name) override { m_link.FollowSource(*name); }
        void OnClose() override
        {
            // The base's Close is called by name because OleLink::Close would unbind, and so take
            // away this relay while the source is still telling its sinks.
            static_cast<void>(m_link.OleServer::Close(OLECLOSE_NOSAVE));  // the source has closed; nobody waits
        }

    private:
        // A plain reference, since the link holds the source and the source holds this relay; a
        // counted one would close the circle and keep all three alive.
        OleLink& m_link;
    };

    // Opens the source once and keeps it. Only the file part of the name is used: "plan.abc!Part"
    // opens "plan.abc". If opening fails, m_source stays empty and the next call tries again.
    [[nodiscard]] HRESULT Bind()
    {
        if (m_source)
            return S_OK;
        QOR_RETURN_IF_FAILED(OpenInServer(FileOfDisplayName(m_sourceName), m_source));
        m_advises.emplace(*m_source, *QORMakeRef<Relay>(*this));
        return S_OK;
    }

    // The order matters: the sinks are taken off first, so that the source's OnClose does not come
    // back to this link, and m_source is emptied before Close, so that a call arriving meanwhile
    // finds the link unbound.
    void Unbind()
    {
        m_advises.reset();
        if (const IOleObject_var source = std::exchange(m_source, nullptr))
            static_cast<void>(source->Close(OLECLOSE_NOSAVE));  // nothing is saved: the close only lets it go
    }

    // The source is the same object under a new name, so it stays bound. Only sinks that also
    // answer IAdviseSink2 can be told.
    void FollowSource(IMoniker& source)
    {
        m_sourceName = source.GetDisplayName();
        for (const auto& [connection, sink] : GetSinks()) {
            if (const QORHandle<IAdviseSink2> linkSink = sink)
                linkSink->OnLinkSrcChange(&source);
        }
    }

    QORUnicodeString m_sourceName;
    OLEUPDATE m_update = OLEUPDATE_ALWAYS;
    IOleObject_var m_source;
    // Filled and emptied together with m_source. Its destructor disconnects the relay, which
    // therefore does not outlast the link it refers to.
    std::optional<OleAdvises> m_advises;
};

QOR_ANSWERS(OleServer, IPersistStorage, IPersistFile, IViewObject, IViewObject2);
QOR_DEFINE_EXTENSION(OleServerData, "OleServer", QORExtensionKind::Code);
QOR_ANSWERS(OleServerData, IDataObject);
QOR_ANSWERS(OleLink, IOleLink);

}  // namespace

OleServer::OleServer(const CLSID& classId)
    : m_classId(classId)
{
}

void OleServer::SendChange()
{
    // Set before the sinks are told, so that a sink which closes the object with
    // OLECLOSE_SAVEIFDIRTY gets the change saved.
    m_dirty = true;
    FORMATETC anyFormat{.dwAspect = DVASPECT_ANY, .tymed = TYMED_ANY};
    STGMEDIUM noData;
    // The loop runs over a copy, because a sink may disconnect during the call and so erase its
    // entry from m_dataSinks.
    for (const auto& [connection, sink] : Sinks(m_dataSinks))
        sink->OnDataChange(&anyFormat, &noData);
    if (const IAdviseSink_var sink = m_viewSink)
        sink->OnViewChange(DVASPECT_CONTENT, anyFormat.lindex);
}

void OleServer::SendRename(const QORUnicodeString& displayName)
{
    for (const auto& [connection, sink] : GetSinks())
        sink->OnRename(QORMakeRef<IMoniker>(displayName).Get());
}

HRESULT OleServer::SetClientSite(IOleClientSite* site)
{
    m_site = site;
    return S_OK;
}

HRESULT OleServer::SetHostNames(const QORUnicodeString& application, const QORUnicodeString& objectName)
{
    // "Letters" and "Sales" give "Letters - Sales"; without an object name the title is just
    // "Letters".
    m_hostTitle = objectName.IsEmpty() ? application : application + " - " + objectName;
    return S_OK;
}

HRESULT OleServer::DoVerb(OLEIVERB verb, IOleClientSite* site)
{
    // Hiding neither starts an object nor stops a running one; any other verb starts it.
    m_running = m_running || verb != OLEIVERB_HIDE;
    if (site)
        static_cast<void>(site->OnShowWindow(verb != OLEIVERB_HIDE));  // the site is only told
    return S_OK;
}

HRESULT OleServer::Close(OLECLOSE option)
{
    // The flag is cleared before anyone is told, so a sink or site that calls Close again returns
    // here at once. An object that does not run saves nothing and tells nobody.
    if (!std::exchange(m_running, false))
        return S_OK;
    // A failed save does not stop the closing: the sinks are still told, and the failure is
    // returned afterwards.
    const HRESULT saved = option == OLECLOSE_SAVEIFDIRTY && m_dirty && m_site ? m_site->SaveObject() : S_OK;
    for (const auto& [connection, sink] : GetSinks())
        sink->OnClose();
    return saved;
}

HRESULT OleServer::GetClassID(CLSID& classId)
{
    classId = m_classId;
    return S_OK;
}

HRESULT OleServer::SaveCompleted()
{
    m_dirty = false;
    return S_OK;
}

// Aspect and flags are ignored. The one view sink is replaced, and null removes it.
HRESULT OleServer::SetAdvise(DVASPECT, std::uint32_t, IAdviseSink* sink)
{
    m_viewSink = sink;
    return S_OK;
}

HRESULT OleServer::Connect(Sinks& sinks, IAdviseSink* sink, std::uint32_t& connection)
{
    if (!sink)
        return E_INVALIDARG;
    // Both sink maps draw on one counter: if Advise gets 1, a following DAdvise gets 2. Counting
    // starts at 1, which leaves 0 to mean "no connection", as OleAdvises expects.
    connection = ++m_lastConnection;
    sinks.emplace(connection, sink);
    return S_OK;
}

HRESULT OleServer::Disconnect(Sinks& sinks, std::uint32_t connection)
{
    return sinks.erase(connection) == 1 ? S_OK : OLE_E_NOCONNECTION;
}

HRESULT OpenInServer(const QORUnicodeString& path, IOleObject_var& object)
{
    // The last extension decides: "a.b.abc" is looked up as ".abc". An unknown extension, or a
    // server without IPersistFile, ends in REGDB_E_CLASSNOTREG, and `object` is set only after the
    // file has loaded.
    const auto classId = Desktop::Get().GetClassOfExtension(std::filesystem::path(path.View()).extension().native());
    const IPersistFile_var server = classId ? Desktop::Get().CreateOleObject(*classId) : nullptr;
    QOR_RETURN_IF_FAILED(server ? server->LoadFile(path) : REGDB_E_CLASSNOTREG);
    object = server;
    return S_OK;
}

IOleObject_var MakeOleLink()
{
    return QORMakeRef<OleLink>();
}

}  // namespace varnholt
