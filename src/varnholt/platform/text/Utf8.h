#pragma once

#include <string>
#include <string_view>

namespace varnholt {

/// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

/// Takes the first character off a text that is not empty. A byte that starts no character comes back as the lone
/// surrogate U+DC00 + byte, which `AppendCodePoint` turns into that byte again: no conversion loses anything.
char32_t TakeCodePoint(std::string_view& text);
void AppendCodePoint(std::string& text, char32_t code);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace varnholt
