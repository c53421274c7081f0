#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>
#include <string_view>
#include <vector>

/// Cuts a text into the tokens that stand between separators. A token is never empty.
class QORToken {
public:
    static constexpr std::string_view kBlanks = " \t\r\n";

    explicit QORToken(QORUnicodeString text);

    /// The next token; empty when none is left. Each character of `separators`, all ASCII, separates.
    QORUnicodeString GetNextToken(std::string_view separators = kBlanks);

    /// Every token of a text, in order.
    static std::vector<QORUnicodeString> Split(std::string_view text, std::string_view separators = kBlanks);

private:
    QORUnicodeString m_text;
    std::size_t m_position = 0;
};
