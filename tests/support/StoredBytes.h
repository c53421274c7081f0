#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Spells out stored forms by hand, little-endian, without the library's own writers.
namespace varnholt::test::stored {

inline std::string U16(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

inline std::string U32(std::uint32_t value)
{
    return U16(value) + U16(value >> 16);
}

/// A text or a sequence.
inline std::string Counted(std::string_view bytes)
{
    return U32(static_cast<std::uint32_t>(bytes.size())).append(bytes);
}

/// One part of a packed sequence, which ends with `U16(0)`.
inline std::string Part(std::uint16_t tag, std::string_view bytes)
{
    return U16(tag) + Counted(bytes);
}

/// The complementary data of a name that is kept whole.
inline std::string CompleteName(std::string_view uuid, std::string_view relativeName, std::string_view locator,
                                std::string_view docId, const std::string& privatePart = U16(0))
{
    return "e" + U16(2) + U16(1) + Counted(uuid) + Counted(relativeName) + Counted(locator) + Counted(docId)
           + Counted("") + Counted("") + Counted(privatePart);
}

}  // namespace varnholt::test::stored
