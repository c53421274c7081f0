// Reads a graph of objects from a marshalled buffer. What reads without failure must survive a rewrite.

#include "support/platform/MarshalledNodes.h"

#include <cstdlib>

using namespace varnholt::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (const QORRef<QORBaseUnknown> graph = UnmarshalFromBuffer({data, size})) {
        const std::vector<std::uint8_t> buffer = MarshalToBuffer(graph.Get());
        if (buffer.empty() || MarshalToBuffer(UnmarshalFromBuffer(buffer).Get()) != buffer)
            std::abort();
    }
    return 0;
}
