// Reads the input as an identifier and as the data of a relation. What reads without failure must survive a rewrite,
// which writes the same bytes again.

#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORBinary block;
    if (QORPLMID identifier; SUCCEEDED(QORPLMID_STREAM::UnstreamBinary({data, size}, identifier))) {
        QORPLMID again;
        QORBinary blockAgain;
        if (FAILED(QORPLMID_STREAM_BINARY::Stream(identifier, block))
            || FAILED(QORPLMID_STREAM_BINARY::Unstream(block, again)) || again != identifier
            || FAILED(QORPLMID_STREAM_BINARY::Stream(again, blockAgain)) || blockAgain != block)
            std::abort();
    }
    if (QORPLMSemanticRelationData relation; SUCCEEDED(relation.Unmarshalling({data, size}))) {
        QORPLMSemanticRelationData again;
        if (FAILED(relation.Marshalling(block)) || FAILED(again.Unmarshalling(block))
            || again.GetUnicodeDump() != relation.GetUnicodeDump())
            std::abort();
    }
    return 0;
}
