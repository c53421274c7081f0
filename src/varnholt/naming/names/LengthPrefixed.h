#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

/// The one shape that names, hints and document-identifier sequences share: parts, each after a little-endian length
/// of a fixed width, with the trailing empty parts left out.
namespace varnholt {

struct PartToWrite {
    std::size_t lengthWidth;
    _SHAREDSEQUENCE_octet octets;
};

struct PartToRead {
    std::size_t lengthWidth;
    _SHAREDSEQUENCE_octet& octets;
};

/// `head` followed by the parts. E_FAIL, and `joined` as it was, when a length does not fit.
[[nodiscard]] HRESULT JoinParts(_SEQUENCE_octet& joined, _SHAREDSEQUENCE_octet head,
                                std::initializer_list<PartToWrite> parts);

/// Whether a length field of `lengthWidth` octets holds `size`.
inline bool FitsIn(std::size_t size, std::size_t lengthWidth)
{
    constexpr std::size_t kLongestPart = std::numeric_limits<std::int32_t>::max();
    return size >> 8 * lengthWidth == 0 && size <= kLongestPart;
}

/// The size of JoinParts(joined, head, {{lengthWidth, part}}) for a part of `partSize` octets; nothing when its length
/// does not fit.
inline std::optional<std::size_t> JoinedSize(std::size_t headSize, std::size_t partSize, std::size_t lengthWidth)
{
    if (partSize == 0)  // an empty last part is left out
        return headSize;
    if (!FitsIn(partSize, lengthWidth))
        return std::nullopt;
    return headSize + lengthWidth + partSize;
}

/// Copies the octets to `to`, and gives the place after them. Names and their steps are short: up to 16 octets are
/// copied in a few moves of words, without a call.
inline std::uint8_t* CopyOctets(std::uint8_t* to, _SHAREDSEQUENCE_octet octets)
{
    const std::size_t size = octets.size();
    const std::uint8_t* from = octets.data();
    // Two words that overlap in the middle cover any size between one word and two.
    const auto copyEnds = [&]<class Word>(Word) {
        Word first, last;
        std::memcpy(&first, from, sizeof(Word));
        std::memcpy(&last, from + size - sizeof(Word), sizeof(Word));
        std::memcpy(to, &first, sizeof(Word));
        std::memcpy(to + size - sizeof(Word), &last, sizeof(Word));
    };
    if (size > 16)
        std::memcpy(to, from, size);
    else if (size >= 8)
        copyEnds(std::uint64_t{});
    else if (size >= 4)
        copyEnds(std::uint32_t{});
    else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
    return to + size;
}

/// That join written into `joined`, whose size JoinedSize gave: for a caller that keeps the result in memory of its
/// own. `joined` overlaps neither `head` nor `part`.
inline void WriteJoined(std::span<std::uint8_t> joined, _SHAREDSEQUENCE_octet head, _SHAREDSEQUENCE_octet part,
                        std::size_t lengthWidth)
{
    std::uint8_t* next = CopyOctets(joined.data(), head);
    if (part.empty())
        return;
    for (std::size_t i = 0; i < lengthWidth; ++i)
        *next++ = static_cast<std::uint8_t>(part.size() >> 8 * i);
    CopyOctets(next, part);
}

/// True when `joined` ends exactly after one of the parts. Those that it does not reach are empty.
[[nodiscard]] bool SplitParts(_SHAREDSEQUENCE_octet joined, std::initializer_list<PartToRead> parts);

/// The number in the first `width` octets, which must be there.
std::size_t ReadLittleEndian(_SHAREDSEQUENCE_octet octets, std::size_t width);

}  // namespace varnholt
