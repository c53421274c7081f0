#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

/// One entry, "name:flag;", of the text that orders the document locators.
struct LocatorOrderEntry {
    std::string name;
    std::string flag;

    /// Not 0 for an active locator. A flag that is no integer counts as 0.
    int FlagValue() const;
};

/// The last ";" may be missing. An entry that has not exactly one ":" is the last that is read.
std::vector<LocatorOrderEntry> ParseLocatorOrder(std::string_view text);
std::string FormatLocatorOrder(const std::vector<LocatorOrderEntry>& entries);

}  // namespace varnholt
