#pragma once

#include "varnholt/platform/desktop/Bitmap.h"
#include "varnholt/platform/desktop/DataTransfer.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class IStorage;
QOR_HANDLE(IOleClientSite);
QOR_HANDLE(IOleLink);
QOR_HANDLE(IOleObject);
QOR_HANDLE(IPersistFile);
QOR_HANDLE(IPersistStorage);
QOR_HANDLE(IViewObject);

inline constexpr CLSID CLSID_StdOleLink = CLSID::FromText("{00000300-0000-0000-C000-000000000046}");

/// The clipboard formats from which objects are made: a stored object, and the display name of a link's source in
/// UTF-8.
inline constexpr const char* kEmbedSourceFormat = "Embed Source";
inline constexpr const char* kLinkSourceFormat = "Link Source";

enum OLEIVERB { OLEIVERB_PRIMARY = 0, OLEIVERB_OPEN = -2, OLEIVERB_HIDE = -3 };
enum OLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1 };
enum OLERENDER { OLERENDER_NONE = 0, OLERENDER_DRAW = 1 };
enum OLEUPDATE { OLEUPDATE_ALWAYS = 1, OLEUPDATE_ONCALL = 3 };

/// Names a file, or an item in one.
class IMoniker : public QORBaseUnknown {
public:
    explicit IMoniker(QORUnicodeString displayName)
        : m_displayName(std::move(displayName))
    {
    }

    /// "file" or "file!item".
    const QORUnicodeString& GetDisplayName() const { return m_displayName; }

private:
    QORUnicodeString m_displayName;
};

/// Hears what happens to an OLE object. As it stands, it ignores everything.
class IAdviseSink : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IAdviseSink, QORBaseUnknown, "0000010F-0000-0000-C000-000000000046");

public:
    virtual void OnDataChange(FORMATETC* /*format*/, STGMEDIUM* /*medium*/) {}
    virtual void OnViewChange(DVASPECT /*aspect*/, std::int32_t /*index*/) {}
    virtual void OnRename(IMoniker* /*name*/) {}
    virtual void OnSave() {}
    virtual void OnClose() {}
};

class IAdviseSink2 : public IAdviseSink {
    QOR_INTERFACE_WITH_ID(IAdviseSink2, IAdviseSink, "00000125-0000-0000-C000-000000000046");

public:
    virtual void OnLinkSrcChange(IMoniker* /*source*/) {}
};

/// The container as its OLE object sees it. As it stands, it offers nothing.
class IOleClientSite : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IOleClientSite, QORBaseUnknown, "00000118-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT SaveObject() { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT GetMoniker(QORRef<IMoniker>& moniker) { return moniker.Reset(), E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT GetContainer(QORBaseUnknown_var& container) { return container.Reset(), E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT ShowObject() { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT OnShowWindow(bool /*shown*/) { return E_NOTIMPL; }
    [[nodiscard]] virtual HRESULT RequestNewObjectLayout() { return E_NOTIMPL; }
};

/// An object of another application, embedded or linked. It keeps a reference on its site and its sinks.
class IOleObject : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IOleObject, QORBaseUnknown, "00000112-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    [[nodiscard]] virtual HRESULT SetHostNames(const QORUnicodeString& application,
                                               const QORUnicodeString& objectName) = 0;
    /// Starts the object when it does not run.
    [[nodiscard]] virtual HRESULT DoVerb(OLEIVERB verb, IOleClientSite* site) = 0;
    virtual bool IsRunning() const = 0;
    [[nodiscard]] virtual HRESULT Close(OLECLOSE option) = 0;
    [[nodiscard]] virtual HRESULT GetUserClassID(CLSID& classId) = 0;
    /// In hundredths of a millimetre.
    [[nodiscard]] virtual HRESULT GetExtent(DVASPECT aspect, SIZEL& extent) = 0;
    [[nodiscard]] virtual HRESULT Advise(IAdviseSink* sink, std::uint32_t& connection) = 0;
    [[nodiscard]] virtual HRESULT Unadvise(std::uint32_t connection) = 0;
};

/// Answered by an object that stands for a file.
class IOleLink : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IOleLink, QORBaseUnknown, "0000011D-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT SetUpdateOptions(OLEUPDATE option) = 0;
    [[nodiscard]] virtual HRESULT GetSourceDisplayName(QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT SetSourceDisplayName(const QORUnicodeString& name) = 0;
    [[nodiscard]] virtual HRESULT GetSourceMoniker(QORRef<IMoniker>& source) = 0;
    /// S_FALSE when the source does not run.
    [[nodiscard]] virtual HRESULT BindIfRunning() = 0;
};
QOR_TIE(IOleLink, SetUpdateOptions, GetSourceDisplayName, SetSourceDisplayName, GetSourceMoniker, BindIfRunning);

class IPersistStorage : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IPersistStorage, QORBaseUnknown, "0000010A-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT GetClassID(CLSID& classId) = 0;
    [[nodiscard]] virtual HRESULT Load(IStorage& storage) = 0;
    [[nodiscard]] virtual HRESULT Save(IStorage& storage) = 0;
    [[nodiscard]] virtual HRESULT SaveCompleted() = 0;
};
QOR_TIE(IPersistStorage, GetClassID, Load, Save, SaveCompleted);

class IPersistFile : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IPersistFile, QORBaseUnknown, "0000010B-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT LoadFile(const QORUnicodeString& path) = 0;
};
QOR_TIE(IPersistFile, LoadFile);

class IViewObject : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IViewObject, QORBaseUnknown, "0000010D-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT Draw(DVASPECT aspect, varnholt::Bitmap& target, const RECTL& bounds) = 0;
    /// There is one sink for the view; null takes it away.
    [[nodiscard]] virtual HRESULT SetAdvise(DVASPECT aspect, std::uint32_t flags, IAdviseSink* sink) = 0;
};
QOR_TIE(IViewObject, Draw, SetAdvise);

/// A view that also tells its size.
class IViewObject2 : public IViewObject {
    QOR_INTERFACE_WITH_ID(IViewObject2, IViewObject, "00000127-0000-0000-C000-000000000046");

public:
    /// In hundredths of a millimetre.
    [[nodiscard]] virtual HRESULT GetExtent(DVASPECT aspect, SIZEL& extent) = 0;
};
QOR_HANDLE(IViewObject2);
QOR_TIE(IViewObject2, Draw, SetAdvise, GetExtent);

/// Readies the desktop's OLE services once for each thread, and gives the result of that each time.
[[nodiscard]] HRESULT QOROleInitialize();
/// Whether the object runs in its server, rather than being merely loaded.
inline bool OleIsRunning(const IOleObject& object)
{
    return object.IsRunning();
}

// Each of these makes an object and stores it in the storage at once. With OLERENDER_DRAW it must be able to draw
// itself.
[[nodiscard]] HRESULT OleCreate(const CLSID& classId, OLERENDER render, IStorage& storage, IOleObject_var& object);
[[nodiscard]] HRESULT OleCreateFromFile(const QORUnicodeString& path, OLERENDER render, IStorage& storage,
                                        IOleObject_var& object);
[[nodiscard]] HRESULT OleCreateFromData(IDataObject& data, OLERENDER render, IStorage& storage, IOleObject_var& object);
[[nodiscard]] HRESULT OleCreateLinkToFile(const QORUnicodeString& path, OLERENDER render, IStorage& storage,
                                          IOleObject_var& object);
[[nodiscard]] HRESULT OleCreateLinkFromData(IDataObject& data, OLERENDER render, IStorage& storage,
                                            IOleObject_var& object);

[[nodiscard]] HRESULT OleLoad(IStorage& storage, IOleObject_var& object);
/// Writes the object's class and its content. Nothing is committed.
[[nodiscard]] HRESULT OleSave(IPersistStorage& object, IStorage& storage);
[[nodiscard]] HRESULT OleDraw(IOleObject& object, DVASPECT aspect, varnholt::Bitmap& target, const RECTL& bounds);

/// "{00000300-0000-0000-C000-000000000046}".
QORUnicodeString StringFromCLSID(const CLSID& classId);

namespace varnholt {

/// The file of a link's source: what stands before the first "!".
QORUnicodeString FileOfDisplayName(const QORUnicodeString& displayName);

/// Sends everything that an object has to tell (view, data, life) to one sink, for as long as it lives.
class OleAdvises {
public:
    OleAdvises(IOleObject& object, IAdviseSink& sink);
    OleAdvises(const OleAdvises&) = delete;
    OleAdvises& operator=(const OleAdvises&) = delete;
    ~OleAdvises();

private:
    IOleObject_var m_object;
    std::uint32_t m_dataConnection = 0;
    std::uint32_t m_objectConnection = 0;
};

}  // namespace varnholt
