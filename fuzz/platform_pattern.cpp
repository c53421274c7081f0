// The first line is a pattern, the rest the text that is searched.

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/QORQuvRegex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = varnholt::AsChars({data, size}).substr(0, 512);
    const std::string_view pattern = input.substr(0, input.find('\n'));
    const std::string_view text = input.substr(pattern.size());

    QORQuvRegex regex;
    QORQuvRegex::Captures captures;
    if (regex.Compile(pattern) == 1 && regex.Match(text, captures) && regex.Replace(text, "\\0") != text)
        std::abort();
    return 0;
}
