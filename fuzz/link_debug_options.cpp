#include "varnholt/links/diagnostics/QORTyxDebugLinkParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // "-Keep" comes first, or the input would choose files to be emptied.
    QORTYXLinkTracking tracking;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxDebugLinkParser("-Keep " + std::string(data, data + size)).Parse(tracking));
    return 0;
}
