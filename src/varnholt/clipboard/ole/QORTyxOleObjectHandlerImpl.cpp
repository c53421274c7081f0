#include "varnholt/clipboard/ole/QORTyxOleObjectHandlerImpl.h"

#include "varnholt/clipboard/ole/PackedBitmap.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"

#include <fstream>

/// The object may keep its site after the handler is gone.
class QORClientSite : public IOleClientSite {
public:
    [[nodiscard]] HRESULT SaveObject() override { return handler ? handler->Save() : E_FAIL; }

    QORTyxOleObjectHandler* handler = nullptr;
};

namespace {

class QORAdviseSink : public IAdviseSink2 {
public:
    explicit QORAdviseSink(QORTyxOleAdviseTarget& target)
        : m_target(target)
    {
    }

    void OnDataChange(FORMATETC* format, STGMEDIUM* medium) override { m_target.OnDataChange(format, medium); }
    void OnViewChange(DVASPECT aspect, std::int32_t index) override { m_target.OnViewChange(aspect, index); }
    void OnRename(IMoniker* name) override { m_target.OnRename(FileOf(name)); }
    void OnSave() override { m_target.OnSave(); }
    void OnClose() override { m_target.OnClose(); }
    void OnLinkSrcChange(IMoniker* source) override { m_target.OnLinkSrcChange(FileOf(source)); }

private:
    static QORUnicodeString FileOf(const IMoniker* moniker)
    {
        return moniker ? varnholt::FileOfDisplayName(moniker->GetDisplayName()) : QORUnicodeString();
    }

    QORTyxOleAdviseTarget& m_target;
};

/// Nothing when the object is too small to cover a pixel, or too large to be held.
std::optional<SIZEL> PixelSizeOf(IOleObject& object, DVASPECT aspect)
{
    constexpr std::int64_t kUnitsPerInch = 2540;
    constexpr std::int64_t kMostPixels = 1 << 26;
    SIZEL extent;
    if (FAILED(object.GetExtent(aspect, extent)))
        return std::nullopt;
    const std::int64_t width = std::int64_t{extent.cx} * varnholt::kScreenPixelsPerInch / kUnitsPerInch;
    const std::int64_t height = std::int64_t{extent.cy} * varnholt::kScreenPixelsPerInch / kUnitsPerInch;
    if (width <= 0 || height <= 0 || width * height > kMostPixels)
        return std::nullopt;
    return SIZEL{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

/// The content, drawn through the newer view when the object has it.
[[nodiscard]] HRESULT DrawThroughView(IOleObject& object, varnholt::Bitmap& bitmap, const RECTL& bounds)
{
    if (const IViewObject2_var view = &object)
        return view->Draw(DVASPECT_CONTENT, bitmap, bounds);
    const IViewObject_var view = &object;
    return view ? view->Draw(DVASPECT_CONTENT, bitmap, bounds) : E_NOINTERFACE;
}

}  // namespace

QORTyxOleObjectHandlerImpl::QORTyxOleObjectHandlerImpl(QORTyxOleListener& listener, IOleObject& object,
                                                       IStorage& storage)
    : m_listener(listener)
    , m_object(&object)
    , m_storage(&storage)
    , m_site(QORMakeRef<QORClientSite>())
{
    m_site->handler = this;
    // Without its site the object only cannot ask the container.
    static_cast<void>(m_object->SetClientSite(m_site.Get()));
    m_advises.emplace(object, *QORMakeRef<QORAdviseSink>(*this));
}

QORTyxOleObjectHandlerImpl::~QORTyxOleObjectHandlerImpl()
{
    static_cast<void>(Close());  // always S_OK
    m_advises.reset();
    m_site->handler = nullptr;
}

QORUnicodeString QORTyxOleObjectHandlerImpl::GetClassIdText()
{
    CLSID classId;
    return SUCCEEDED(m_object->GetUserClassID(classId)) ? StringFromCLSID(classId) : QORUnicodeString();
}

HRESULT QORTyxOleObjectHandlerImpl::GetBitmap(_SEQUENCE_octet& file, DVASPECT aspect)
{
    file.clear();
    const std::optional<SIZEL> size = PixelSizeOf(*m_object, aspect);
    if (!size)
        return E_FAIL;

    varnholt::Bitmap bitmap(*size);
    const RECTL bounds{0, 0, size->cx, size->cy};
    if (FAILED(DrawThroughView(*m_object, bitmap, bounds)))
        // An object that cannot draw gives a blank picture.
        static_cast<void>(OleDraw(*m_object, aspect, bitmap, bounds));

    const varnholt::GlobalPtr packed = DibFromBitmap(&bitmap, BI_RGB, varnholt::Bitmap::kBitsPerPixel);
    if (!packed)
        return E_FAIL;
    file = varnholt::MakeBitmapFile(GlobalLock(packed.get()));
    return S_OK;
}

HRESULT QORTyxOleObjectHandlerImpl::SaveAsBitmapFile(const QORUnicodeString& path, DVASPECT aspect)
{
    _SEQUENCE_octet bytes;
    QOR_RETURN_IF_FAILED(path.IsEmpty() ? E_FAIL : GetBitmap(bytes, aspect));
    std::ofstream file(varnholt::RealPathOrSame(path).ToStdString(), std::ios::binary);
    file << varnholt::AsChars(bytes);
    file.close();
    return file ? S_OK : E_FAIL;
}

HRESULT QORTyxOleObjectHandlerImpl::DoPrimaryVerb()
{
    return m_object->DoVerb(OLEIVERB_PRIMARY, m_site.Get());
}

HRESULT QORTyxOleObjectHandlerImpl::Close()
{
    if (OleIsRunning(*m_object))
        // An object that cannot save keeps its last saved state.
        static_cast<void>(m_object->Close(OLECLOSE_SAVEIFDIRTY));
    return S_OK;
}

HRESULT QORTyxOleObjectHandlerImpl::SaveIntoStorage()
{
    const IPersistStorage_var persistent = m_object;
    if (!persistent)
        return E_NOINTERFACE;
    if (FAILED(OleSave(*persistent, *m_storage))) {
        CLSID former;
        QOR_RETURN_IF_FAILED(m_storage->ReadClassStg(former));
        QOR_RETURN_IF_FAILED(m_storage->WriteClassStg(IID_IUnknown));
        if (const HRESULT result = persistent->Save(*m_storage); FAILED(result)) {
            static_cast<void>(m_storage->WriteClassStg(former));  // the save's failure is the answer
            return result;
        }
    }
    QOR_RETURN_IF_FAILED(persistent->SaveCompleted());
    return m_storage->Commit();
}

HRESULT QORTyxOleObjectHandlerImpl::Save()
{
    const HRESULT result = SaveIntoStorage();
    m_listener.OnSave();
    return result;
}

HRESULT QORTyxOleObjectHandlerImpl::GetStoredSequence(_SEQUENCE_octet& stored)
{
    return SUCCEEDED(m_storage->GetBytes(stored)) ? S_OK : E_FAIL;
}

void QORTyxOleEmbeddedObjectHandler::SetHostName(const QORUnicodeString& name)
{
    // The names only title the object's windows.
    static_cast<void>(m_object->SetHostNames(QORTyxContainerApplicationName, name));
}

QORTyxOleLinkedObjectHandler::QORTyxOleLinkedObjectHandler(QORTyxOleListener& listener, IOleObject& object,
                                                           IStorage& storage)
    : QORTyxOleObjectHandlerImpl(listener, object, storage)
{
}

QORTyxOleLinkedObjectHandler::~QORTyxOleLinkedObjectHandler() = default;

bool QORTyxOleLinkedObjectHandler::SetLinkable(const QORUnicodeString& path)
{
    if (m_linkable && m_linkable->GetPath() == path)
        return true;
    const QORRef<QORTyxOleLinkable> linkable = QORTyxOleLinkable::Bind(path);
    if (!linkable)
        return false;
    m_linkable = linkable;
    m_listener.SetOleLinkable(linkable.Get());
    return true;
}

bool QORTyxOleLinkedObjectHandler::ReadLink()
{
    const IOleLink_var link = m_object;
    QORUnicodeString source;
    return link && SUCCEEDED(link->GetSourceDisplayName(source)) && SetLinkable(varnholt::FileOfDisplayName(source));
}

bool QORTyxOleLinkedObjectHandler::TakeOwnersLinkable()
{
    m_linkable = m_listener.GetOleLinkable();
    if (!m_linkable)
        m_linkable = QORTyxOleLinkable::Bind({});
    if (!m_linkable)
        return false;

    const IOleLink_var link = m_object;
    QORUnicodeString source;
    if (m_linkable->GetPath().IsEmpty() || !link || FAILED(link->GetSourceDisplayName(source)))
        return true;
    const QORUnicodeString storedFile = varnholt::FileOfDisplayName(source);
    if (const QORUnicodeString file = varnholt::RealPathOrSame(m_linkable->GetPath()); file != storedFile)
        // A link that keeps the stored name still finds an unmoved file.
        static_cast<void>(link->SetSourceDisplayName(file + source.View().substr(storedFile.View().size())));
    return true;
}

QORUnicodeString QORTyxOleLinkedObjectHandler::GetLinkPath() const
{
    QOR_ASSERT_TEXT(m_linkable, "_pOleLinkable");
    return m_linkable->GetPath();
}

bool QORTyxOleLinkedObjectHandler::IsSourceAvailable()
{
    const IOleLink_var link = m_object;
    QORRef<IMoniker> source;
    return link && SUCCEEDED(link->GetSourceMoniker(source)) && source;
}

void QORTyxOleLinkedObjectHandler::UpdateLink(bool save)
{
    static_cast<void>(ReadLink());  // a source that cannot be read leaves the linkable that the object had
    if (save)
        static_cast<void>(Save());  // a notification answers nobody; the listener hears of the save either way
}

void QORTyxOleLinkedObjectHandler::OnViewChange(DVASPECT aspect, std::int32_t index)
{
    static_cast<void>(Save());  // a notification answers nobody; the listener hears of the save either way
    m_listener.OnViewChange(aspect, index);
}

void QORTyxOleLinkedObjectHandler::OnRename(const QORUnicodeString& path)
{
    // The linkable keeps its path: the owner's link still names the file that the document was saved with.
    QOR_ASSERT_TEXT(m_linkable, "_pOleLinkable");
    static_cast<void>(Save());  // a notification answers nobody; the listener hears of the save either way
    m_listener.OnRename(path);
}

void QORTyxOleLinkedObjectHandler::OnLinkSrcChange(const QORUnicodeString& path)
{
    QOR_ASSERT_TEXT(m_linkable, "_pOleLinkable");
    static_cast<void>(Save());  // a notification answers nobody; the listener hears of the save either way
    m_listener.OnLinkSrcChange(path);
}
