#pragma once

#include "varnholt/platform/desktop/DataTransfer.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <functional>
#include <map>
#include <optional>

QOR_HANDLE(IOleObject);

inline constexpr unsigned WM_DRAWCLIPBOARD = 0x0308;

/// A window of the clipboard's viewer chain. It passes each message on to its successor.
class ClipboardViewer {
public:
    virtual void OnMessage(unsigned message) = 0;

protected:
    ~ClipboardViewer() = default;
};

namespace varnholt {

/// All that the library asks of the desktop. An application with a real one derives from this class.
class Desktop {
public:
    virtual ~Desktop() = default;

    /// The desktop in use: the InProcessDesktop, unless another is installed.
    static Desktop& Get();
    /// The desktop stays the caller's. Null brings the InProcessDesktop back.
    static void Install(Desktop* desktop);

    /// The same identifier for the same name, from 0xC000 on; 0 when there is none left.
    virtual CLIPFORMAT RegisterClipboardFormatA(std::string_view name) = 0;
    /// Keeps a reference, and releases the former owner's object.
    [[nodiscard]] virtual HRESULT OleSetClipboard(IDataObject* data) = 0;
    [[nodiscard]] virtual HRESULT OleGetClipboard(IDataObject_var& data) = 0;
    /// Replaces this process's object by what it renders, which can still be pasted.
    [[nodiscard]] virtual HRESULT OleFlushClipboard() = 0;
    /// S_OK only for the object that this process has set and not flushed.
    [[nodiscard]] virtual HRESULT OleIsCurrentClipboard(IDataObject* data) = 0;

    /// Whether there is an application with a main window, without which there is no viewer.
    virtual bool HasRunningApplication() const = 0;
    /// Puts the viewer at the head of the chain and gives its successor, which may be null.
    virtual ClipboardViewer* SetClipboardViewer(ClipboardViewer& viewer, const char* windowName) = 0;
    virtual void ChangeClipboardChain(ClipboardViewer& leaving, ClipboardViewer* successor) = 0;

    /// Readies the OLE services for the calling thread. QOROleInitialize calls it once a thread.
    [[nodiscard]] virtual HRESULT OleInitialize() = 0;
    /// An empty object of an OLE server's class; empty when no server is known.
    virtual IOleObject_var CreateOleObject(const CLSID& classId) = 0;
    /// The class that serves the files of an extension (".txt"), and the verbs that its application offers for them.
    virtual std::optional<CLSID> GetClassOfExtension(std::string_view extension) = 0;
    virtual std::vector<QORUnicodeString> GetVerbsOfExtension(std::string_view extension) = 0;
};

/// A desktop that no other program sees: a clipboard, and the OLE servers that the application registers.
class InProcessDesktop : public Desktop {
public:
    static InProcessDesktop& Get();

    struct Server {
        CLSID classId;
        std::function<IOleObject_var()> create;
        std::string extension;
        std::vector<QORUnicodeString> verbs;
    };

    void RegisterServer(Server server) { m_servers.push_back(std::move(server)); }
    void SetRunningApplication(bool running) { m_hasApplication = running; }
    /// Fills the clipboard as another program would.
    void PutForeignData(IDataObject* data) { Replace(data, false); }
    /// While the code is a failure, setting and getting the clipboard give it.
    void SetClipboardResult(HRESULT result) { m_result = result; }

    CLIPFORMAT RegisterClipboardFormatA(std::string_view name) override;
    [[nodiscard]] HRESULT OleSetClipboard(IDataObject* data) override;
    [[nodiscard]] HRESULT OleGetClipboard(IDataObject_var& data) override;
    [[nodiscard]] HRESULT OleFlushClipboard() override;
    [[nodiscard]] HRESULT OleIsCurrentClipboard(IDataObject* data) override
    {
        return YesOrNo(m_isOwn && data == m_data.Get());
    }
    bool HasRunningApplication() const override { return m_hasApplication; }
    ClipboardViewer* SetClipboardViewer(ClipboardViewer& viewer, const char* windowName) override;
    void ChangeClipboardChain(ClipboardViewer& leaving, ClipboardViewer* successor) override;
    [[nodiscard]] HRESULT OleInitialize() override { return S_OK; }
    IOleObject_var CreateOleObject(const CLSID& classId) override;
    std::optional<CLSID> GetClassOfExtension(std::string_view extension) override;
    std::vector<QORUnicodeString> GetVerbsOfExtension(std::string_view extension) override;

private:
    void Replace(IDataObject* data, bool isOwn);
    const Server* FindServer(std::string_view extension) const;

    std::map<std::string, CLIPFORMAT, std::less<>> m_formats;
    IDataObject_var m_data;
    bool m_isOwn = false;
    HRESULT m_result = S_OK;
    bool m_hasApplication = false;
    ClipboardViewer* m_firstViewer = nullptr;
    std::vector<Server> m_servers;
};

}  // namespace varnholt
