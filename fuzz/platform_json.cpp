// Whatever parses is written as a text that parses again.

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/Json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::JsonValue value;
    if (FAILED(varnholt::JsonValue::Parse(varnholt::AsChars({data, size}), value)))
        return 0;
    if (FAILED(varnholt::JsonValue::Parse(value.Write(), value)))
        std::abort();
    return 0;
}
