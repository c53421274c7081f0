// Gives the input the digest of a record. What then reads without failure must survive a rewrite.

#include "varnholt/host/repository/Record.h"
#include "varnholt/platform/text/QORMD5.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    const QORMD5 digest = QORMD5::Compute(bytes);
    bytes.insert(bytes.end(), digest.GetOctets().begin(), digest.GetOctets().end());

    using varnholt::host::Record;
    if (Record record; SUCCEEDED(Record::Decode(bytes, record))) {
        if (FAILED(record.Encode(bytes)) || FAILED(Record::Decode(bytes, record)))
            std::abort();
    }
    return 0;
}
