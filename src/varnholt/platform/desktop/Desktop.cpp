#include "varnholt/platform/desktop/Desktop.h"

#include "varnholt/platform/desktop/OleObjects.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <ranges>

namespace varnholt {
namespace {

Desktop* installed = nullptr;

}  // namespace

Desktop& Desktop::Get()
{
    return installed ? *installed : InProcessDesktop::Get();
}

void Desktop::Install(Desktop* desktop)
{
    installed = desktop;
}

InProcessDesktop& InProcessDesktop::Get()
{
    // Never destroyed: a session may be deleted while the process exits.
    static auto* const desktop = varnholt::NeverFreed<InProcessDesktop>();
    return *desktop;
}

CLIPFORMAT InProcessDesktop::RegisterClipboardFormatA(std::string_view name)
{
    constexpr std::size_t kFirst = 0xC000;
    constexpr std::size_t kLast = 0xFFFF;
    if (const auto known = m_formats.find(name); known != m_formats.end())
        return known->second;
    const std::size_t next = kFirst + m_formats.size();
    return next > kLast ? 0 : m_formats.emplace(name, next).first->second;
}

void InProcessDesktop::Replace(IDataObject* data, bool isOwn)
{
    m_isOwn = isOwn && data;
    m_data = data;
    if (m_firstViewer)
        m_firstViewer->OnMessage(WM_DRAWCLIPBOARD);
}

HRESULT InProcessDesktop::OleSetClipboard(IDataObject* data)
{
    QOR_RETURN_IF_FAILED(m_result);
    Replace(data, true);
    return S_OK;
}

HRESULT InProcessDesktop::OleGetClipboard(IDataObject_var& data)
{
    data.Reset();
    QOR_RETURN_IF_FAILED(m_result);
    data = m_data ? m_data : IDataObject_var(QORMakeRef<RenderedData>());
    return S_OK;
}

HRESULT InProcessDesktop::OleFlushClipboard()
{
    if (std::exchange(m_isOwn, false))
        m_data = QORMakeRef<RenderedData>(*m_data);
    return S_OK;
}

ClipboardViewer* InProcessDesktop::SetClipboardViewer(ClipboardViewer& viewer, const char* /*windowName*/)
{
    return std::exchange(m_firstViewer, &viewer);
}

void InProcessDesktop::ChangeClipboardChain(ClipboardViewer& leaving, ClipboardViewer* successor)
{
    if (m_firstViewer == &leaving)
        m_firstViewer = successor;
}

IOleObject_var InProcessDesktop::CreateOleObject(const CLSID& classId)
{
    for (const Server& server : m_servers | std::views::reverse) {
        if (server.classId == classId)
            return server.create();
    }
    return nullptr;
}

const InProcessDesktop::Server* InProcessDesktop::FindServer(std::string_view extension) const
{
    for (const Server& server : m_servers | std::views::reverse) {
        if (!extension.empty() && QORUnicodeString(server.extension).EqualsIgnoringCase(extension))
            return &server;
    }
    return nullptr;
}

std::optional<CLSID> InProcessDesktop::GetClassOfExtension(std::string_view extension)
{
    const Server* server = FindServer(extension);
    return server ? std::optional(server->classId) : std::nullopt;
}

std::vector<QORUnicodeString> InProcessDesktop::GetVerbsOfExtension(std::string_view extension)
{
    const Server* server = FindServer(extension);
    return server ? server->verbs : std::vector<QORUnicodeString>();
}

}  // namespace varnholt
