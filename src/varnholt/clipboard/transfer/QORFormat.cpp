#include "varnholt/clipboard/transfer/QORFormat.h"

#include "varnholt/clipboard/transfer/QORSystemFormat.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Switches.h"

#include <ranges>
#include <unordered_map>

namespace {

struct Registry {
    QORListPtrQORFormat formats;
    int openSessions = 0;
    /// One for the registration, and one for each hold.
    std::unordered_map<const QORFormat*, int> counts;
};

Registry& GetRegistry()
{
    static auto* const registry = varnholt::NeverFreed<Registry>();
    return *registry;
}

bool KeepsCounts()
{
    return !varnholt::IsDefined<"TYX_FORCE_DRAG_LEAKS">();
}

void Uncount(const QORFormat* format)
{
    const auto entry = GetRegistry().counts.find(format);
    if (entry != GetRegistry().counts.end() && --entry->second == 0)
        delete format;
}

QORFormat* BindTextFormat(const char* name)
{
    if (QORFormat* format = QORFormat::GetRegisteredFormat(name))
        return format;
    return (new QORSystemTextFormat(new QORFormat(name)))->Format();
}

}  // namespace

QORFormat::QORFormat() = default;

QORFormat::QORFormat(const char* name)
{
    if (name)
        m_name = name;
    if (GetRegisteredFormat(name))
        return;
    GetRegistry().formats.Append(this);
    GetRegistry().counts[this] = 1;
}

QORFormat::~QORFormat()
{
    GetRegistry().formats.RemoveValue(this);
    GetRegistry().counts.erase(this);
}

int QORFormat::SetImpl(QORSystemFormat* system)
{
    if (system == m_system.get())
        return 1;
    if (system && (m_system || (system->Format() && system->Format() != this)))
        return 0;
    // A system format given up serves no format and is its holder's again.
    if (m_system)
        m_system->SetFormat(nullptr);
    m_system.reset(system);
    if (system)
        system->SetFormat(this);
    return 1;
}

QORFormat* QORFormat::GetRegisteredFormat(const char* name)
{
    for (QORFormat* format : GetRegistry().formats | std::views::reverse) {
        if (format->Match(name))
            return format;
    }
    return nullptr;
}

const QORListPtrQORFormat& QORFormat::GetAllRegisteredFormats()
{
    return GetRegistry().formats;
}

int QORFormat::OpenSession()
{
    return ++GetRegistry().openSessions;
}

int QORFormat::CloseSession()
{
    Registry& registry = GetRegistry();
    if (--registry.openSessions > 0)
        return registry.openSessions;

    const QORListPtrQORFormat formats = std::exchange(registry.formats, {});
    for (const QORFormat* format : formats | std::views::reverse)
        Uncount(format);
    // A close too many must not be taken from the sessions that follow.
    return std::exchange(registry.openSessions, 0);
}

int QORFormat_Locate(const QORListPtrQORFormat& formats, const QORFormat* format)
{
    return formats.Locate(const_cast<QORFormat*>(format));
}

int QORFormat_LocateMatching(const QORListPtrQORFormat& formats, const QORFormat* format)
{
    for (int i = 1; format && i <= formats.Size(); ++i) {
        if (formats[i] == format || (formats[i] && format->Match(formats[i]->Name())))
            return i;
    }
    return 0;
}

QORFormat* QORFormat_LocateFormatEtc(const QORListPtrQORFormat& formats, const FORMATETC* request)
{
    QORFormat* formatMatch = nullptr;
    QORFormat* aspectMatch = nullptr;
    for (QORFormat* format : formats | std::views::reverse) {
        const FORMATETC* record = format && format->GetImpl() ? format->GetImpl()->SystemFormat() : nullptr;
        if (!request || !record || record->cfFormat != request->cfFormat)
            continue;
        formatMatch = format;
        if (record->dwAspect != DVASPECT_NONE
            && (record->dwAspect != DVASPECT_CONTENT || request->dwAspect == DVASPECT_NONE))
            continue;
        aspectMatch = format;
        if (request->tymed == TYMED_NULL || record->tymed == TYMED_NULL || record->tymed == TYMED_HGLOBAL)
            return format;
    }
    return aspectMatch ? aspectMatch : formatMatch;
}

QORFormat* TextBindNativeFormat()
{
    return BindTextFormat("Text");
}

QORFormat* CommandBindNativeFormat()
{
    return BindTextFormat("QORCommandFormat");
}

namespace varnholt {

FormatHold::FormatHold(const QORListPtrQORFormat& formats)
{
    for (QORFormat* format : formats) {
        if (const auto entry = GetRegistry().counts.find(format);
            KeepsCounts() && entry != GetRegistry().counts.end()) {
            ++entry->second;
            m_held.Append(format);
        }
    }
}

FormatHold::~FormatHold()
{
    for (const QORFormat* format : m_held)
        Uncount(format);
}

}  // namespace varnholt
