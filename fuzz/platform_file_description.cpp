// Any content is ordinary, a file description, or refused as damaged.

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORRef<QORILockBytes2> content;
    if (FAILED(QORCreateMemILockBytes(content, {data, size})))
        std::abort();
    QORHovUrl pointed;
    const HRESULT result = QORHovFileDescriptionServices::GetPointedUrl(*content, pointed);
    // Success may leave the URL set or unset, since ordinary content is accepted too. The one
    // failure allowed is STG_E_DOCFILECORRUPT, and it must leave the URL unset.
    QOR_ASSERT(result == S_OK || (result == STG_E_DOCFILECORRUPT && !pointed.IsSet()));
    return 0;
}
