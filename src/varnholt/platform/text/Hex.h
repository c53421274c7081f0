#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QORQuv {

/// Two upper-case digits an octet. The case matters: the digits end up in stored identifiers.
std::string BytesToHex(std::span<const std::uint8_t> octets);

/// Reads both cases; nothing for any other character, or an odd number of digits.
std::optional<std::vector<std::uint8_t>> HexToBytes(std::string_view digits);

}  // namespace QORQuv
