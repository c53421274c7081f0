#include "varnholt/clipboard/transfer/Clipboard.h"

#include "varnholt/clipboard/transfer/IMyDataObjectCLE.h"
#include "varnholt/clipboard/transfer/QORSystemFormat.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/desktop/Desktop.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"

using varnholt::Desktop;

int Num_Copy_Formats = 0;
int Num_Copy_Formats_Old = 0;

namespace {

/// The objects of the clipboard or of the drag, and the data object that they went into or came from.
class QORCLESessionClipboard : public QORCLE {
public:
    void Open(bool keepAvailableFormats)
    {
        data.Reset();
        DispatchIsEmpty();
        source = nullptr;
        ClearObjects();
        if (!keepAvailableFormats)
            m_available.RemoveAll();
        m_open = true;
        ++Num_Copy_Formats;
    }

    bool IsOpen() const { return m_open; }

    void Put(QORBaseUnknown* object, QORFormat* format)
    {
        Append(object, format);
        if (format)
            m_available.Append(format);
    }

    void Close()
    {
        m_open = false;
        Num_Copy_Formats_Old = Num_Copy_Formats;
        data = m_objects.IsEmpty() ? nullptr : QORMakeRef<IMyDataObjectCLE>(m_objects, m_formats);
    }

    /// Replaces the objects by the one that the data object has in that format, if any.
    void ReadObjects(const QORFormat* asked)
    {
        ClearObjects();
        m_available.RemoveAll();
        for (const FORMATETC& offer : data ? varnholt::ListOffers(*data) : std::vector<FORMATETC>()) {
            if (QORFormat* format = QORFormat_LocateFormatEtc(QORFormat::GetAllRegisteredFormats(), &offer))
                m_available.Append(format);
        }
        if (const int position = QORFormat_Locate(m_available, asked))
            ReadObject(*m_available[position]);
    }

    QORBaseUnknown* Find(const QORFormat* asked) const
    {
        for (int i = m_objects.Size(); asked && i >= 1; --i) {
            if (m_objects[i] && m_formats[i] && asked->Match(m_formats[i]->Name()))
                return m_objects[i].Get();
        }
        return nullptr;
    }

    IDataObject_var data;
    QORDocument* source = nullptr;

private:
    void Append(QORBaseUnknown* object, QORFormat* format)
    {
        m_objects.Append(object);
        m_formats.Append(format);
    }

    void ClearObjects()
    {
        m_objects.RemoveAll();
        m_formats.RemoveAll();
    }

    /// The format is on offer, so it has a system implementation with a record.
    void ReadObject(QORFormat& format)
    {
        FORMATETC request = *format.GetImpl()->SystemFormat();
        STGMEDIUM medium;
        if (data->QueryGetData(&request) != S_OK || data->GetData(&request, &medium) != S_OK)
            return;
        const varnholt::ScopeExit release([&] { ReleaseStgMedium(&medium); });

        QORBaseUnknown_var object;
        format.GetImpl()->ProvideTempoObject(&request, &medium, object.Out());
        if (const QORHandle<IMyDataObjectCLE> own = data; own && !object)
            object = own->GetObject(&request);
        if (object)
            Append(object.Get(), &format);
    }

    QORListValQORBaseUnknown_var m_objects;
    QORListPtrQORFormat m_formats;
    bool m_open = false;
};

struct Engines {
    QORRef<QORCLESessionClipboard> clipboard;
    QORRef<QORCLESessionClipboard> drag;
};

Engines& GetEngines()
{
    static auto* const engines = varnholt::NeverFreed<Engines>();  // a session may be deleted while the process exits
    return *engines;
}

QORCLESessionClipboard& Made(QORRef<QORCLESessionClipboard>& engine)
{
    if (!engine)
        engine = QORMakeRef<QORCLESessionClipboard>();
    return *engine;
}

QORCLESessionClipboard& TheClipboard()
{
    return Made(GetEngines().clipboard);
}

QORCLESessionClipboard& TheDrag()
{
    return Made(GetEngines().drag);
}

/// Hears of the changes that any program makes to the system clipboard.
class QORClipViewerWnd final : public ClipboardViewer {
public:
    QORClipViewerWnd()
        : m_desktop(Desktop::Get())
        , m_successor(m_desktop.SetClipboardViewer(*this, "QORClipViewer"))
    {
    }
    QORClipViewerWnd(const QORClipViewerWnd&) = delete;
    ~QORClipViewerWnd()
    {
        // A desktop that is no longer installed may be gone.
        if (&m_desktop == &Desktop::Get())
            m_desktop.ChangeClipboardChain(*this, m_successor);
    }

    int GetChangeCount() const { return m_changeCount; }

    void OnMessage(unsigned message) override
    {
        if (message != WM_DRAWCLIPBOARD)
            return;
        ++m_changeCount;
        TheClipboard().DispatchIsModified();
        if (m_successor)
            m_successor->OnMessage(message);
    }

private:
    Desktop& m_desktop;
    ClipboardViewer* m_successor;
    int m_changeCount = 0;
};

/// Adopts the system's data unless that is what this process has set.
QORCLESessionClipboard& SynchronisedClipboard(const QORFormat* asked)
{
    IsSessionClipViewerLaunched();
    QORCLESessionClipboard& clipboard = TheClipboard();
    IDataObject_var current;
    if (FAILED(Desktop::Get().OleGetClipboard(current))) {
        clipboard.data.Reset();
    } else if (!clipboard.data || Desktop::Get().OleIsCurrentClipboard(clipboard.data.Get()) != S_OK) {
        clipboard.data = current;
        clipboard.ReadObjects(asked);
    }
    return clipboard;
}

}  // namespace

const char* QORCLE::GetEmptyClipEvent()
{
    static const char* const name = varnholt::DeclareEvent("QORCLEEMPTY_CLIPBOARD_NOTIFICATIONEvt");
    return name;
}

const char* QORCLE::IsModifiedEvent()
{
    static const char* const name = varnholt::DeclareEvent("QORCLECLE_MODIFICATION_NOTIFICATIONEvt");
    return name;
}

void QORCLE::DispatchIsEmpty()
{
    DispatchCallbacks(GetEmptyClipEvent(), QORMakeRef<QORNotification>().Get(), this);
}

void QORCLE::DispatchIsModified()
{
    DispatchCallbacks(IsModifiedEvent(), QORMakeRef<QORNotification>().Get(), this);
}

void QOROpenClipboard()
{
    static_cast<void>(Desktop::Get().OleFlushClipboard());  // an empty clipboard has nothing to flush
    TheClipboard().Open(/*keepAvailableFormats=*/false);
}

void QOROpenClipboardOle()
{
    TheClipboard().Open(/*keepAvailableFormats=*/true);
}

void QORSetClipboard(QORBaseUnknown* object, QORFormat* format)
{
    if (!TheClipboard().IsOpen())
        QOROpenClipboard();
    TheClipboard().Put(object, format);
}

void QORCloseClipboard()
{
    QORCLESessionClipboard& clipboard = TheClipboard();
    clipboard.Close();
    if (clipboard.data && FAILED(Desktop::Get().OleSetClipboard(clipboard.data.Get())))
        clipboard.data.Reset();
    IsSessionClipViewerLaunched();
    clipboard.DispatchIsModified();
}

QORBaseUnknown* QORGetClipboard(const QORFormat* format)
{
    return SynchronisedClipboard(format).Find(format);
}

QORListPtrQORFormat QORGetClipboardFormats()
{
    return SynchronisedClipboard(nullptr).GetFormats();
}

QORCLE* QORGetObjectClipboard()
{
    return &TheClipboard();
}

void QORSetSourceDocument(QORDocument* document)
{
    TheClipboard().source = document;
}

QORDocument* QORGetSourceDocument()
{
    QORDocument* source = TheClipboard().source;
    return source && !source->IsNull() ? source : nullptr;
}

bool QORClipIsDocSource(const QORDocument* document)
{
    return document && GetEngines().clipboard && TheClipboard().source == document;
}

void QOROpenDrag()
{
    TheDrag().Open(/*keepAvailableFormats=*/false);
}

void QORSetDrag(QORBaseUnknown* object, QORFormat* format)
{
    if (!TheDrag().IsOpen())
        QOROpenDrag();
    TheDrag().Put(object, format);
}

int QORCloseDrag(std::uint32_t /*dropEffect*/)
{
    TheDrag().Close();
    const int made = TheDrag().data ? 1 : 0;
    TheDrag().DispatchIsModified();
    return made;
}

IDataObject* QORGetSystemDrag()
{
    return TheDrag().data.Get();
}

int QORSetSystemDrag(IDataObject* data)
{
    QORCLESessionClipboard& drag = TheDrag();
    if (data && drag.data && drag.data.Get() != data)
        return 0;
    drag.data = data;
    drag.ReadObjects(nullptr);
    return 1;
}

QORBaseUnknown* QORGetDrag(const QORFormat* format)
{
    TheDrag().ReadObjects(format);
    return TheDrag().Find(format);
}

QORListPtrQORFormat QORGetDragFormats()
{
    TheDrag().ReadObjects(nullptr);
    return TheDrag().GetFormats();
}

QORCLE* QORGetObjectDrag()
{
    return &TheDrag();
}

std::uint16_t QORGetLastDragDataFormat()
{
    const QORHandle<IMyDataObjectCLE> own = TheDrag().data;
    return own ? own->GetLastFormat() : 0;
}

int IsSessionClipViewerLaunched()
{
    static std::optional<QORClipViewerWnd> viewer;
    if (!viewer && Desktop::Get().HasRunningApplication())
        viewer.emplace();
    return viewer ? viewer->GetChangeCount() + 1 : 0;
}

void varnholt::EndClipboardSession()
{
    GetEngines() = {};
    while (QORFormat::CloseSession() > 0) {}
}
