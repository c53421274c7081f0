#pragma once

#include <array>
#include <string_view>

namespace varnholt {

/// The names of the built-in stream formats, whose keys are "0" to "9".
inline constexpr std::array<std::string_view, 10> kStreamFormatNames = {
    "UNKNOWN",  "Authoring",      "AuthoringVisu", "VisuRep",        "NavRep",
    "IndexRep", "Jpeg_thumbnail", "RCA",           "AuthoringVisu2", "Similar",
};

/// The name of the format of that key. A custom format is named by its key.
constexpr std::string_view StreamFormatName(std::string_view key)
{
    return key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? kStreamFormatNames[key[0] - '0'] : key;
}

}  // namespace varnholt
