// The input as the content of a factory declaration file, and as Base64 text, which the same files' readers decode.

#include "varnholt/base/extensions/QORFactoryToken.h"
#include "varnholt/base/support/QORTYXBase64Converter.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

/// What decodes must encode to a text that decodes to the same octets.
void RoundTripBase64(std::string_view text)
{
    std::vector<std::uint8_t> octets;
    if (FAILED(QORTYXBase64Converter::Base64StringToSequence(text, static_cast<int>(text.size()), octets)))
        return;
    QORUnicodeString encoded;
    if (FAILED(QORTYXBase64Converter::SequenceToBase64String(octets, encoded)))
        std::abort();
    const std::string again = encoded.ToStdString();
    std::vector<std::uint8_t> decoded;
    if (FAILED(QORTYXBase64Converter::Base64StringToSequence(again, static_cast<int>(again.size()), decoded))
        || decoded != octets)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    varnholt::DeclareFactoryTokens(text);
    QORFactoryToken::RemoveAll();
    RoundTripBase64(text);
    return 0;
}
