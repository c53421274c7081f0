#pragma once

#include "varnholt/platform/desktop/OleObjects.h"

#include <map>

namespace varnholt {

/// The base of the objects of an OLE server that runs in the process. It keeps the site and the sinks and answers
/// IPersistStorage, IPersistFile, IViewObject, IViewObject2 and IDataObject; a server adds its content and registers
/// with the desktop.
class OleServer : public IOleObject {
    QOR_CLASS(OleServer, IOleObject);

public:
    explicit OleServer(const CLSID& classId);

    [[nodiscard]] virtual HRESULT Load(IStorage& storage) = 0;
    [[nodiscard]] virtual HRESULT Save(IStorage& storage) = 0;
    [[nodiscard]] virtual HRESULT LoadFile(const QORUnicodeString& path) = 0;
    [[nodiscard]] virtual HRESULT Draw(DVASPECT aspect, Bitmap& target, const RECTL& bounds) = 0;

    /// Tells the sinks that the content has changed, and with it the view.
    void SendChange();
    void SendRename(const QORUnicodeString& displayName);

    [[nodiscard]] HRESULT SetClientSite(IOleClientSite* site) override;
    [[nodiscard]] HRESULT SetHostNames(const QORUnicodeString& application,
                                       const QORUnicodeString& objectName) override;
    /// Where the object is, for the title of its window.
    const QORUnicodeString& GetHostTitle() const { return m_hostTitle; }
    [[nodiscard]] HRESULT DoVerb(OLEIVERB verb, IOleClientSite* site) override;
    bool IsRunning() const override { return m_running; }
    [[nodiscard]] HRESULT Close(OLECLOSE option) override;
    [[nodiscard]] HRESULT GetUserClassID(CLSID& classId) override { return GetClassID(classId); }
    [[nodiscard]] HRESULT Advise(IAdviseSink* sink, std::uint32_t& connection) override
    {
        return Connect(m_sinks, sink, connection);
    }
    [[nodiscard]] HRESULT Unadvise(std::uint32_t connection) override { return Disconnect(m_sinks, connection); }

    [[nodiscard]] virtual HRESULT GetClassID(CLSID& classId);
    [[nodiscard]] HRESULT SaveCompleted();
    [[nodiscard]] HRESULT SetAdvise(DVASPECT aspect, std::uint32_t flags, IAdviseSink* sink);
    [[nodiscard]] HRESULT DAdvise(IAdviseSink* sink, std::uint32_t& connection)
    {
        return Connect(m_dataSinks, sink, connection);
    }
    [[nodiscard]] HRESULT DUnadvise(std::uint32_t connection) { return Disconnect(m_dataSinks, connection); }

protected:
    using Sinks = std::map<std::uint32_t, IAdviseSink_var>;

    /// A copy, since a sink may disconnect while it is told.
    Sinks GetSinks() const { return m_sinks; }

private:
    [[nodiscard]] HRESULT Connect(Sinks& sinks, IAdviseSink* sink, std::uint32_t& connection);
    [[nodiscard]] static HRESULT Disconnect(Sinks& sinks, std::uint32_t connection);

    CLSID m_classId;
    IOleClientSite_var m_site;
    QORUnicodeString m_hostTitle;
    IAdviseSink_var m_viewSink;
    Sinks m_sinks;
    Sinks m_dataSinks;
    std::uint32_t m_lastConnection = 0;
    bool m_running = false;
    bool m_dirty = false;
};

/// An object of the server that is registered for the file's extension, holding the file's content.
[[nodiscard]] HRESULT OpenInServer(const QORUnicodeString& path, IOleObject_var& object);

/// A link that has no source yet. It stores only the source's name, and asks the source's server for all the rest.
IOleObject_var MakeOleLink();

}  // namespace varnholt
