#pragma once

#include "varnholt/platform/text/BasicText.h"

#include <string_view>

/// A text that is handled as UTF-8 bytes rather than by character.
class QORQuvUTF8String : public varnholt::BasicText<QORQuvUTF8String> {
public:
    using BasicText::BasicText;

    /// Byte order: negative, 0 for equal texts, or positive.
    int Compare(std::string_view other) const { return View().compare(other); }
};

template <>
struct std::hash<QORQuvUTF8String> : varnholt::TextHash {
};
