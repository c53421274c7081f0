#pragma once

#include "varnholt/platform/text/BasicText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The library's text. Lengths and positions count 16-bit characters from 0.
///
/// It is kept in its 8-bit form, UTF-8, which `View`, `ToStdString` and `ConvertToChar` give without a copy. Bytes that
/// are not UTF-8 (a path may have some) pass through unchanged and count as one character each. An operation by
/// position walks the text: to visit every character, use `View` or `ToUtf16`.
class QORUnicodeString : public varnholt::BasicText<QORUnicodeString> {
public:
    /// What `Compare` answers. Beware: 0 means different.
    enum Likeness : int { Different = 0, EqualButForCase = 1, Equal = 2 };
    enum class StripMode { Leading, Trailing, Both, All };

    using BasicText::BasicText;

    static QORUnicodeString FromUtf16(std::u16string_view characters);
    /// Each byte is the character of that code.
    static QORUnicodeString FromLatin1(std::string_view bytes);
    /// The number in decimal.
    static QORUnicodeString FromNumber(std::int64_t number);

    void BuildFromUTF8(std::string_view bytes) { m_bytes = bytes; }
    /// Becomes the number in decimal.
    void BuildFromNum(std::int64_t number) { *this = FromNumber(number); }

    std::string ConvertToUTF8() const { return m_bytes; }
    std::u16string ToUtf16() const;
    /// The value of an optional sign and decimal digits; nothing for any other text, or a value that does not fit.
    std::optional<int> ToInt() const;
    std::optional<std::int64_t> ToInt64() const;

    int GetLengthInChar() const;
    /// The character at `position`; 0 outside the text.
    char16_t operator[](int position) const;

    Likeness Compare(std::string_view other) const;
    bool EqualsIgnoringCase(std::string_view other) const { return Compare(other) != Different; }
    /// The order of `<`, by character code: -1, 0 for equal texts, or 1.
    int SortCompare(std::string_view other) const;

    /// Where `part` first stands at or after `from`; -1 when it does not.
    int SearchSubString(std::string_view part, int from = 0) const;
    /// Where `part` last stands; -1 when it does not.
    int SearchLastSubString(std::string_view part) const;
    /// At most `count` characters from `from` on (all of them when `count` is negative); empty when `from` is outside.
    QORUnicodeString SubString(int from, int count = -1) const;
    /// A copy without `character` at the chosen places.
    [[nodiscard]] QORUnicodeString Strip(StripMode mode = StripMode::Both, char character = ' ') const;

    /// Replaces the first occurrence only; false when there is none.
    bool ReplaceSubString(std::string_view part, std::string_view replacement);
    /// Replaces every occurrence, and answers how many there were.
    int ReplaceAll(std::string_view part, std::string_view replacement);

    /// Lower-cases in place, for the Latin, Greek and Cyrillic letters, whatever the locale.
    void ToLower();
    /// Copies in one case.
    [[nodiscard]] QORUnicodeString Lowered() const;
    [[nodiscard]] QORUnicodeString Uppered() const;
};

template <>
struct std::hash<QORUnicodeString> : varnholt::TextHash {
};
