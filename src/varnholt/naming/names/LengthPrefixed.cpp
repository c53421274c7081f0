/*
 * Writes and reads sequences of length-prefixed parts. Joining measures and checks first, then
 * fills a buffer of the exact size; splitting hands out views into its input, which must outlive
 * them.
 */
#include "varnholt/naming/names/LengthPrefixed.h"

#include <algorithm>

namespace varnholt {

HRESULT JoinParts(_SEQUENCE_octet& joined, _SHAREDSEQUENCE_octet head, std::initializer_list<PartToWrite> parts)
{
    std::span<const PartToWrite> written = parts;
    // Only empty parts at the end go; one in the middle is written as a zero length, so later
    // parts keep their position.
    while (!written.empty() && written.back().octets.empty())
        written = written.first(written.size() - 1);

    std::size_t size = head.size();
    for (const auto& [lengthWidth, octets] : written) {
        if (!FitsIn(octets.size(), lengthWidth))
            return E_FAIL;
        size += lengthWidth + octets.size();
    }

    std::vector<std::uint8_t> result(size);  // apart from `joined`, into which a part may point
    auto next = std::copy(head.begin(), head.end(), result.begin());
    for (const auto& [lengthWidth, octets] : written) {
        for (std::size_t i = 0; i < lengthWidth; ++i)
            *next++ = static_cast<std::uint8_t>(octets.size() >> 8 * i);
        next = std::copy(octets.begin(), octets.end(), next);
    }
    joined = std::move(result);
    return S_OK;
}

bool SplitParts(_SHAREDSEQUENCE_octet joined, std::initializer_list<PartToRead> parts)
{
    for (const PartToRead& part : parts)
        part.octets = {};

    for (const auto& [lengthWidth, octets] : parts) {
        // Too few octets for a length end the loop: none left means success, a remainder makes the
        // result false.
        if (joined.size() < lengthWidth)
            break;
        const std::size_t length = ReadLittleEndian(joined, lengthWidth);
        // The check above keeps this subtraction from wrapping.
        if (length > joined.size() - lengthWidth)
            return false;
        octets = joined.subspan(lengthWidth, length);
        joined = joined.subspan(lengthWidth + length);
    }
    return joined.empty();
}

// With width 2, the octets 44 and 1 give 44 + 1 * 256 = 300.
std::size_t ReadLittleEndian(_SHAREDSEQUENCE_octet octets, std::size_t width)
{
    std::size_t number = 0;
    for (std::size_t i = 0; i < width; ++i)
        number |= static_cast<std::size_t>(octets[i]) << 8 * i;
    return number;
}

}  // namespace varnholt
