#include "varnholt/platform/text/Utf8.h"

#include <algorithm>

namespace varnholt {
namespace {

constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kFirstPairedCode = 0x10000;
constexpr char32_t kLastCode = 0x10FFFF;

bool IsHighSurrogate(char32_t code)
{
    return (code & ~0x3FFu) == kHighSurrogates;
}

bool IsLowSurrogate(char32_t code)
{
    return (code & ~0x3FFu) == kLowSurrogates;
}

bool StandsForStrayByte(char32_t code)
{
    return (code & ~0x7Fu) == kLowSurrogates + 0x80;
}

/// The length of the multi-byte form at the start of `text`, or 0 when there is none.
std::size_t DecodeMultiByte(std::string_view text, char32_t& code)
{
    constexpr char32_t kSmallestCode[] = {0, 0, 0x80, 0x800, kFirstPairedCode};

    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > text.size())
        return 0;

    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (text[i] & 0x3F);
    }
    return code < kSmallestCode[length] || code > kLastCode || StandsForStrayByte(code) ? 0 : length;
}

}  // namespace

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const char32_t code = TakeCodePoint(text);
        if (IsHighSurrogate(code) || IsLowSurrogate(code))
            return false;
    }
    return true;
}

char32_t TakeCodePoint(std::string_view& text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    char32_t code = lead;
    std::size_t length = lead < 0x80 ? 1 : DecodeMultiByte(text, code);
    if (length == 0) {
        code = kLowSurrogates + lead;
        length = 1;
    }
    text.remove_prefix(length);
    return code;
}

void AppendCodePoint(std::string& text, char32_t code)
{
    if (code < 0x80 || StandsForStrayByte(code)) {
        text += static_cast<char>(code & 0xFF);
        return;
    }
    const int trailing = code < 0x800 ? 1 : code < kFirstPairedCode ? 2 : 3;
    text += static_cast<char>((0xFF80 >> trailing) | (code >> 6 * trailing));
    for (int i = trailing - 1; i >= 0; --i)
        text += static_cast<char>(0x80 | ((code >> 6 * i) & 0x3F));
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    // The names of a file and of its elements are mostly plain ASCII, whose octets are their own code units.
    const auto plain = std::ranges::find_if(text, [](char octet) { return static_cast<unsigned char>(octet) >= 0x80; });
    std::u16string wide(text.begin(), plain);
    if (plain == text.end())
        return wide;
    text.remove_prefix(wide.size());
    wide.reserve(wide.size() + text.size());
    while (!text.empty()) {
        const char32_t code = TakeCodePoint(text);
        if (code < kFirstPairedCode) {
            wide += static_cast<char16_t>(code);
        } else {
            wide += static_cast<char16_t>(kHighSurrogates + ((code - kFirstPairedCode) >> 10));
            wide += static_cast<char16_t>(kLowSurrogates + (code & 0x3FF));
        }
    }
    return wide;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = kFirstPairedCode + ((code - kHighSurrogates) << 10) + (text[++i] - kLowSurrogates);
        AppendCodePoint(narrow, code);
    }
    return narrow;
}

}  // namespace varnholt
