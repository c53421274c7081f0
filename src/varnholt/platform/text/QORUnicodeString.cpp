#include "varnholt/platform/text/QORUnicodeString.h"

#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t kNowhere = std::string_view::npos;

/// Every `step`-th code from `first` to `last` is a capital whose small letter stands `distance` further.
struct CaseRange {
    char32_t first;
    char32_t last;
    int distance;
    unsigned step;

    bool HasCapital(char32_t code) const { return code >= first && code <= last && (code - first) % step == 0; }
};

// clang-format off
constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 32, 1},
    {0x00C0, 0x00D6, 32, 1},
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    {0x1E00, 0x1E94, 1, 2},
    {0x1EA0, 0x1EFE, 1, 2},
};
// clang-format on

char32_t Lower(char32_t code)
{
    for (const CaseRange& range : kCaseRanges) {
        if (code < range.first)
            break;
        if (range.HasCapital(code))
            return code + range.distance;
    }
    return code;
}

char32_t Upper(char32_t code)
{
    if (code < 0x80)
        return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
    for (const CaseRange& range : kCaseRanges) {
        if (range.HasCapital(code - range.distance))
            return code - range.distance;
    }
    return code;
}

std::string MapCharacters(std::string_view text, char32_t (*map)(char32_t))
{
    std::string mapped;
    mapped.reserve(text.size());
    while (!text.empty())
        varnholt::AppendCodePoint(mapped, map(varnholt::TakeCodePoint(text)));
    return mapped;
}

int WidthOf(char32_t code)
{
    return code > 0xFFFF ? 2 : 1;
}

int CountCharacters(std::string_view text)
{
    int count = 0;
    while (!text.empty())
        count += WidthOf(varnholt::TakeCodePoint(text));
    return count;
}

/// The bytes that `count` characters take. A surrogate pair is never cut: it goes with its first half.
std::size_t BytesOf(std::string_view text, int count)
{
    std::string_view rest = text;
    while (count > 0 && !rest.empty())
        count -= WidthOf(varnholt::TakeCodePoint(rest));
    return text.size() - rest.size();
}

template <class Integer>
std::optional<Integer> ParseDecimal(std::string_view text)
{
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    Integer value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

QORUnicodeString QORUnicodeString::FromUtf16(std::u16string_view characters)
{
    return varnholt::Utf16ToUtf8(characters);
}

QORUnicodeString QORUnicodeString::FromLatin1(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        varnholt::AppendCodePoint(text, static_cast<unsigned char>(byte));
    return text;
}

QORUnicodeString QORUnicodeString::FromNumber(std::int64_t number)
{
    return std::to_string(number);
}

std::u16string QORUnicodeString::ToUtf16() const
{
    return varnholt::Utf8ToUtf16(m_bytes);
}

std::optional<int> QORUnicodeString::ToInt() const
{
    return ParseDecimal<int>(m_bytes);
}

std::optional<std::int64_t> QORUnicodeString::ToInt64() const
{
    return ParseDecimal<std::int64_t>(m_bytes);
}

int QORUnicodeString::GetLengthInChar() const
{
    return CountCharacters(m_bytes);
}

char16_t QORUnicodeString::operator[](int position) const
{
    if (position < 0 || position >= GetLengthInByte())
        return 0;
    const std::u16string head = varnholt::Utf8ToUtf16(View().substr(0, BytesOf(m_bytes, position + 1)));
    return static_cast<std::size_t>(position) < head.size() ? head[position] : 0;
}

QORUnicodeString::Likeness QORUnicodeString::Compare(std::string_view other) const
{
    std::string_view own = m_bytes;
    if (own == other)
        return Equal;
    while (!own.empty() && !other.empty()) {
        if (Lower(varnholt::TakeCodePoint(own)) != Lower(varnholt::TakeCodePoint(other)))
            return Different;
    }
    return own.empty() && other.empty() ? EqualButForCase : Different;
}

int QORUnicodeString::SortCompare(std::string_view other) const
{
    return std::clamp(View().compare(other), -1, 1);
}

int QORUnicodeString::SearchSubString(std::string_view part, int from) const
{
    const std::size_t offset = View().find(part, BytesOf(m_bytes, from));
    return offset == kNowhere ? -1 : CountCharacters(View().substr(0, offset));
}

int QORUnicodeString::SearchLastSubString(std::string_view part) const
{
    const std::size_t offset = View().rfind(part);
    return offset == kNowhere ? -1 : CountCharacters(View().substr(0, offset));
}

QORUnicodeString QORUnicodeString::SubString(int from, int count) const
{
    if (from < 0)
        return {};
    const std::string_view rest = View().substr(BytesOf(m_bytes, from));
    return count < 0 ? rest : rest.substr(0, BytesOf(rest, count));
}

QORUnicodeString QORUnicodeString::Strip(StripMode mode, char character) const
{
    std::string text = m_bytes;
    if (mode == StripMode::All)
        std::erase(text, character);
    if (mode == StripMode::Trailing || mode == StripMode::Both)
        text.erase(text.find_last_not_of(character) + 1);
    if (mode == StripMode::Leading || mode == StripMode::Both)
        text.erase(0, text.find_first_not_of(character));
    return text;
}

bool QORUnicodeString::ReplaceSubString(std::string_view part, std::string_view replacement)
{
    const std::size_t offset = part.empty() ? kNowhere : m_bytes.find(part);
    if (offset == kNowhere)
        return false;
    m_bytes.replace(offset, part.size(), replacement);
    return true;
}

int QORUnicodeString::ReplaceAll(std::string_view part, std::string_view replacement)
{
    if (part.empty())
        return 0;

    std::string replaced;
    std::string_view rest = m_bytes;
    int count = 0;
    for (std::size_t offset = rest.find(part); offset != kNowhere; offset = rest.find(part)) {
        replaced.append(rest.substr(0, offset)).append(replacement);
        rest.remove_prefix(offset + part.size());
        ++count;
    }
    if (count > 0)
        m_bytes = std::move(replaced.append(rest));
    return count;
}

void QORUnicodeString::ToLower()
{
    *this = Lowered();
}

QORUnicodeString QORUnicodeString::Lowered() const
{
    return MapCharacters(m_bytes, Lower);
}

QORUnicodeString QORUnicodeString::Uppered() const
{
    return MapCharacters(m_bytes, Upper);
}
