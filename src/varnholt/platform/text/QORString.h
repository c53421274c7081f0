#pragma once

#include "varnholt/platform/text/BasicText.h"

#include <string_view>

/// A text of bytes, in no stated encoding. Positions count bytes from 0.
class QORString : public varnholt::BasicText<QORString> {
public:
    using BasicText::BasicText;

    int GetLengthInChar() const { return GetLengthInByte(); }

    /// Byte order: negative, 0 for equal texts, or positive.
    int Compare(std::string_view other) const { return View().compare(other); }

    /// Where `part` first stands at or after `from`; -1 when it does not.
    int SearchSubString(std::string_view part, int from = 0) const;

    /// At most `count` bytes from `from` on (all of them when `count` is negative); empty when `from` is outside.
    QORString SubString(int from, int count = -1) const;
};

template <>
struct std::hash<QORString> : varnholt::TextHash {
};
