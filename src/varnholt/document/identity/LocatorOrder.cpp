#include "varnholt/document/identity/LocatorOrder.h"

#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>

namespace varnholt {
namespace {

/// Takes the first entry off a text that is not empty.
LocatorOrderEntry GetFirstLocatorFromStr(std::string_view& text)
{
    const std::string_view entry = text.substr(0, text.find(';'));
    const std::string_view name = entry.substr(0, entry.find(':'));
    const std::string_view rest = entry.substr(std::min(entry.size(), name.size() + 1));

    const bool wellFormed = std::ranges::count(entry, ':') == 1 && entry.size() < text.size();
    text = wellFormed ? text.substr(entry.size() + 1) : std::string_view();
    return {std::string(name), std::string(rest.substr(0, rest.find(':')))};
}

}  // namespace

int LocatorOrderEntry::FlagValue() const
{
    return QORUnicodeString(flag).ToInt().value_or(0);
}

std::vector<LocatorOrderEntry> ParseLocatorOrder(std::string_view text)
{
    std::vector<LocatorOrderEntry> entries;
    while (!text.empty())
        entries.push_back(GetFirstLocatorFromStr(text));
    return entries;
}

std::string FormatLocatorOrder(const std::vector<LocatorOrderEntry>& entries)
{
    std::string text;
    for (const LocatorOrderEntry& entry : entries)
        text += entry.name + ':' + entry.flag + ';';
    return text;
}

}  // namespace varnholt
