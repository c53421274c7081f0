#include "varnholt/platform/storage/StorageElement.h"

#include "varnholt/platform/storage/CompoundFileFormat.h"
#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace varnholt {

std::u16string StorageElement::KeyOf(std::u16string_view name)
{
    // Nearly every name is plain ASCII, whose upper case needs no round trip through UTF-8; a file has many names and
    // each opening of it keys them all. The key is made in the same pass that finds whether the name is plain.
    std::u16string key(name);
    for (char16_t& code : key) {
        if (code >= 0x80)
            return QORUnicodeString::FromUtf16(name).Uppered().ToUtf16();
        if (code >= u'a' && code <= u'z')
            code -= u'a' - u'A';
    }
    return key;
}

static_assert(ElementString::kInside == cfb::kLongestName);

char16_t* ElementString::MakeRoom(std::size_t size)
{
    // The size is taken once the room is there, so that memory running out leaves the string as it was.
    if (size <= kInside) {
        m_outside.reset();
        m_size = static_cast<std::uint32_t>(size);
        return m_inside.data();
    }
    m_outside = std::make_unique_for_overwrite<char16_t[]>(size);
    m_size = static_cast<std::uint32_t>(size);
    return m_outside.get();
}

void ElementString::Assign(std::u16string_view text)
{
    // The text may lie in this string already.
    if (text.size() > kInside) {
        auto outside = std::make_unique_for_overwrite<char16_t[]>(text.size());
        std::ranges::copy(text, outside.get());
        m_outside = std::move(outside);
        m_size = static_cast<std::uint32_t>(text.size());
        return;
    }
    std::ranges::copy(text, m_inside.begin());
    m_size = static_cast<std::uint32_t>(text.size());
    m_outside.reset();
}

void ElementString::Take(ElementString& other) noexcept
{
    m_size = std::exchange(other.m_size, 0);
    m_outside = std::move(other.m_outside);
    if (!m_outside)
        std::copy_n(other.m_inside.begin(), m_size, m_inside.begin());
}

void ElementString::AssignAscii(std::string_view text)
{
    std::ranges::copy(text, MakeRoom(text.size()));
}

std::optional<std::u16string_view> StorageElement::PlainKeyOf(std::string_view name, std::span<char16_t> room)
{
    if (name.size() > room.size())
        return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto code = static_cast<unsigned char>(name[i]);
        if (code >= 0x80)
            return std::nullopt;
        room[i] = static_cast<char16_t>(code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code);
    }
    return std::u16string_view(room.data(), name.size());
}

bool StorageElement::IsValidName(std::u16string_view name)
{
    // Tested character by character, those below 64 by a mask: a search for any of a set runs through the set at each
    // character.
    constexpr std::uint64_t kLowSeparators =
        1U | std::uint64_t{1} << u'/' | std::uint64_t{1} << u':' | std::uint64_t{1} << u'!';
    const auto isSeparator = [](char16_t code) {
        return code < 64 ? (kLowSeparators >> code & 1) != 0 : code == u'\\';
    };
    if (name.empty() || name.size() > cfb::kLongestAliasedName || std::ranges::any_of(name, isSeparator))
        return false;
    return name.front() != cfb::kLongNamesStream.front() || KeyOf(name) != KeyOf(cfb::kLongNamesStream);
}

HRESULT StorageElement::Describe(STATSTG* status, STATFLAG flag) const
{
    QOR_RETURN_IF_FAILED(FillStatus(status, flag, name, type, content.Size()));
    status->clsid = classId;
    return S_OK;
}

}  // namespace varnholt
