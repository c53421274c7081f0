#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class QORUnicodeString;

/// Standard Base64 (RFC 4648), with padding and without line breaks.
class QORRuzBase64Converter {
public:
    /// Decodes the first `length` characters of `text`. E_INVALIDARG, and `octets` as it was, when they are not Base64.
    [[nodiscard]] static HRESULT Base64StringToSequence(std::string_view text, int length,
                                                        std::vector<std::uint8_t>& octets);

    /// `buffer` is a new zero-terminated array that the caller frees with delete[]; `length` leaves the zero out.
    [[nodiscard]] static HRESULT SequenceToBase64String(std::span<const std::uint8_t> octets, char*& buffer,
                                                        std::size_t& length);
    [[nodiscard]] static HRESULT SequenceToBase64String(std::span<const std::uint8_t> octets, QORUnicodeString& text);
};
