/*
 * Makes, loads, saves and draws OLE objects, and ties a sink to one of them. The creation
 * functions obtain an object in their own way (by class, from a file, from transferred data, or as
 * a link) and then pass through StoreAndHandOut, which checks, saves and commits it before the
 * caller gets it. OleSave writes the class ahead of the content, and OleLoad reads them back in
 * that order, since the class decides which object is made to load the rest.
 */
#include "varnholt/platform/desktop/OleObjects.h"

#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/desktop/OleServer.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/system/Files.h"

#include <cstdio>

using varnholt::Desktop;

namespace {

// Links are made in this process by MakeOleLink; other classes go to the desktop. A null object
// becomes REGDB_E_CLASSNOTREG, so callers need to test only the result.
[[nodiscard]] HRESULT MakeObject(const CLSID& classId, IOleObject_var& object)
{
    object = classId == CLSID_StdOleLink ? varnholt::MakeOleLink() : Desktop::Get().CreateOleObject(classId);
    return object ? S_OK : REGDB_E_CLASSNOTREG;
}

// The interfaces are checked before anything is written, so an object that cannot be stored or
// drawn leaves the storage untouched. `object` is assigned last: after a failure the caller still
// has what it held before. For OLERENDER_DRAW only the presence of IViewObject is tested; nothing
// is drawn here.
[[nodiscard]] HRESULT StoreAndHandOut(const IOleObject_var& made, OLERENDER render, IStorage& storage,
                                      IOleObject_var& object)
{
    const IPersistStorage_var persistent = made;
    if (!persistent || (render == OLERENDER_DRAW && !IViewObject_var(made)))
        return E_NOINTERFACE;
    QOR_RETURN_IF_FAILED(OleSave(*persistent, storage));
    QOR_RETURN_IF_FAILED(storage.Commit());
    object = made;
    return S_OK;
}

[[nodiscard]] HRESULT ReadBlock(IDataObject& data, const char* formatName, _SEQUENCE_octet& bytes)
{
    // Only global memory is asked for, because the bytes are then reached through GlobalLock.
    FORMATETC request{.cfFormat = Desktop::Get().RegisterClipboardFormatA(formatName), .tymed = TYMED_HGLOBAL};
    STGMEDIUM medium;
    QOR_RETURN_IF_FAILED(data.GetData(&request, &medium));
    bytes = _SEQUENCE_octet(GlobalLock(medium.hGlobal));
    ReleaseStgMedium(&medium);
    return S_OK;
}

}  // namespace

HRESULT QOROleInitialize()
{
    // Initialised by the first call on each thread. A failure is kept as well, so later calls on
    // that thread do not try again.
    thread_local const HRESULT result = Desktop::Get().OleInitialize();
    return result;
}

HRESULT OleCreate(const CLSID& classId, OLERENDER render, IStorage& storage, IOleObject_var& object)
{
    IOleObject_var made;
    QOR_RETURN_IF_FAILED(MakeObject(classId, made));
    return StoreAndHandOut(made, render, storage, object);
}

HRESULT OleCreateFromFile(const QORUnicodeString& path, OLERENDER render, IStorage& storage, IOleObject_var& object)
{
    IOleObject_var made;
    QOR_RETURN_IF_FAILED(varnholt::OpenInServer(path, made));
    return StoreAndHandOut(made, render, storage, object);
}

// The transferred bytes are themselves a storage. The object is loaded from that one and then
// saved into the caller's, so `source` is needed only during this call.
HRESULT OleCreateFromData(IDataObject& data, OLERENDER render, IStorage& storage, IOleObject_var& object)
{
    _SEQUENCE_octet bytes;
    QORRef<IStorage> source;
    IOleObject_var made;
    QOR_RETURN_IF_FAILED(ReadBlock(data, kEmbedSourceFormat, bytes));
    QOR_RETURN_IF_FAILED(IStorage::Open(bytes, source));
    QOR_RETURN_IF_FAILED(OleLoad(*source, made));
    return StoreAndHandOut(made, render, storage, object);
}

HRESULT OleCreateLinkToFile(const QORUnicodeString& path, OLERENDER render, IStorage& storage, IOleObject_var& object)
{
    // The name may carry an item, but only the file can be looked up: for "plan.abc!Part" the
    // check is on "plan.abc", while the link below keeps the whole name.
    if (QORFileAccess(varnholt::FileOfDisplayName(path), QORFileAccessMode::Exists) != S_OK)
        return STG_E_FILENOTFOUND;
    const IOleObject_var link = varnholt::MakeOleLink();
    QOR_RETURN_IF_FAILED(IOleLink_var(link)->SetSourceDisplayName(path));
    return StoreAndHandOut(link, render, storage, object);
}

HRESULT OleCreateLinkFromData(IDataObject& data, OLERENDER render, IStorage& storage, IOleObject_var& object)
{
    _SEQUENCE_octet name;
    QOR_RETURN_IF_FAILED(ReadBlock(data, kLinkSourceFormat, name));
    return OleCreateLinkToFile(varnholt::AsChars(name), render, storage, object);
}

HRESULT OleLoad(IStorage& storage, IOleObject_var& object)
{
    CLSID classId;
    IOleObject_var made;
    QOR_RETURN_IF_FAILED(storage.ReadClassStg(classId));
    QOR_RETURN_IF_FAILED(MakeObject(classId, made));
    const IPersistStorage_var persistent = made;
    // The object is handed out only once its content has been loaded, so a failed load does not
    // replace `object`.
    QOR_RETURN_IF_FAILED(persistent ? persistent->Load(storage) : E_NOINTERFACE);
    object = made;
    return S_OK;
}

// SaveCompleted is not called here. An OleServer stays dirty after this until someone calls it.
HRESULT OleSave(IPersistStorage& object, IStorage& storage)
{
    CLSID classId;
    QOR_RETURN_IF_FAILED(object.GetClassID(classId));
    QOR_RETURN_IF_FAILED(storage.WriteClassStg(classId));
    return object.Save(storage);
}

HRESULT OleDraw(IOleObject& object, DVASPECT aspect, varnholt::Bitmap& target, const RECTL& bounds)
{
    const IViewObject_var view = &object;
    return view ? view->Draw(aspect, target, bounds) : E_NOINTERFACE;
}

QORUnicodeString StringFromCLSID(const CLSID& classId)
{
    // sizeof a literal counts its terminator: 38 characters and the zero make 39 bytes, just what
    // the format below fills.
    char text[sizeof "{00000300-0000-0000-C000-000000000046}"];
    const auto& tail = classId.Data4;
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", classId.Data1, classId.Data2,
                  classId.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
    return text;
}

namespace varnholt {

QORUnicodeString FileOfDisplayName(const QORUnicodeString& displayName)
{
    // Without a "!", find gives npos and substr then takes the whole name.
    return displayName.View().substr(0, displayName.View().find('!'));
}

// Makes up to three connections, as far as the object has the interfaces. A connection number that
// stays 0 means there is nothing to undo. An object has a single view sink, so a second OleAdvises
// on the same object takes that place from the first.
OleAdvises::OleAdvises(IOleObject& object, IAdviseSink& sink)
    : m_object(&object)
{
    // An object that takes no advise only tells nothing.
    if (const IViewObject_var view = m_object)
        static_cast<void>(view->SetAdvise(DVASPECT_CONTENT, 0, &sink));
    if (const IDataObject_var data = m_object)
        static_cast<void>(data->DAdvise({.dwAspect = DVASPECT_ANY, .tymed = TYMED_ANY}, ADVF_NODATA | ADVFCACHE_ONSAVE,
                                        &sink, m_dataConnection));
    static_cast<void>(m_object->Advise(&sink, m_objectConnection));
}

OleAdvises::~OleAdvises()
{
    // On the way out, whatever each answers.
    if (m_objectConnection != 0)
        static_cast<void>(m_object->Unadvise(m_objectConnection));
    if (m_dataConnection != 0) {
        const IDataObject_var data = m_object;
        QOR_ASSERT_TEXT(data, "pDataObject");  // it gave the connection, so it must still take it back
        static_cast<void>(data->DUnadvise(m_dataConnection));
    }
    if (const IViewObject_var view = m_object)
        static_cast<void>(view->SetAdvise(DVASPECT_CONTENT, ADVFCACHE_ONSAVE, nullptr));
}

}  // namespace varnholt
