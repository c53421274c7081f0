// A compound file that opens can be read whole, and can be written again and reopened.

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORRef<QORILockBytes2> input;
    if (FAILED(QORCreateMemILockBytes(input, {data, size})))
        std::abort();
    QORStoragePtr root;
    if (const HRESULT result = QORStorage::OpenRootStg(input.Get(), STGM_READ, root); FAILED(result)) {
        QOR_ASSERT(result == STG_E_DOCFILECORRUPT || result == STG_E_INVALIDHEADER);
        return 0;
    }

    QORRef<QORILockBytes2> output;
    if (FAILED(QORCreateMemILockBytes(output)))
        std::abort();
    QORStoragePtr copy;
    // What could be read is copied, written and read again whole.
    if (QORStorage::OpenRootStg(output.Get(), STGM_READWRITE, copy) != S_OK || root->CopyTo(nullptr, copy.get()) != S_OK
        || copy->Commit() != S_OK || QORStorage::OpenRootStg(output.Get(), STGM_READ, copy) != S_OK)
        std::abort();
    return 0;
}
