#include "varnholt/platform/text/Hex.h"

#include <charconv>

namespace QORQuv {

std::string BytesToHex(std::span<const std::uint8_t> octets)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";

    std::string digits;
    digits.reserve(2 * octets.size());
    for (const std::uint8_t octet : octets) {
        digits += kDigits[octet >> 4];
        digits += kDigits[octet & 0xF];
    }
    return digits;
}

std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return std::nullopt;

    std::vector<std::uint8_t> octets(digits.size() / 2);
    const char* pair = digits.data();
    for (std::uint8_t& octet : octets) {
        if (std::from_chars(pair, pair + 2, octet, 16).ptr != pair + 2)
            return std::nullopt;
        pair += 2;
    }
    return octets;
}

}  // namespace QORQuv
