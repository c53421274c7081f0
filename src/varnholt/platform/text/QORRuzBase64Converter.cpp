#include "varnholt/platform/text/QORRuzBase64Converter.h"

#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Encode(std::span<const std::uint8_t> octets)
{
    std::string text;
    for (std::size_t start = 0; start < octets.size(); start += 3) {
        const std::size_t count = std::min<std::size_t>(3, octets.size() - start);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < count; ++i)
            group |= static_cast<std::uint32_t>(octets[start + i]) << (16 - 8 * i);
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

}  // namespace

HRESULT QORRuzBase64Converter::Base64StringToSequence(std::string_view text, int length,
                                                      std::vector<std::uint8_t>& octets)
{
    if (length < 0 || static_cast<std::size_t>(length) > text.size() || length % 4 != 0)
        return E_INVALIDARG;
    text = text.substr(0, length);
    text.remove_suffix(text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0);

    std::vector<std::uint8_t> decoded;
    std::uint32_t bits = 0;
    int pending = 0;
    for (const char character : text) {
        const std::size_t value = kAlphabet.find(character);
        if (value == std::string_view::npos)
            return E_INVALIDARG;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            decoded.push_back(static_cast<std::uint8_t>(bits >> pending));
        }
    }
    octets = std::move(decoded);
    return S_OK;
}

HRESULT QORRuzBase64Converter::SequenceToBase64String(std::span<const std::uint8_t> octets, char*& buffer,
                                                      std::size_t& length)
{
    const std::string text = Encode(octets);
    length = text.size();
    buffer = new char[length + 1];
    std::copy_n(text.c_str(), length + 1, buffer);
    return S_OK;
}

HRESULT QORRuzBase64Converter::SequenceToBase64String(std::span<const std::uint8_t> octets, QORUnicodeString& text)
{
    text = Encode(octets);
    return S_OK;
}
