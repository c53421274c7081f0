// The input as a virtual storage of either form, and as a packed sequence of parts.

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <cstdlib>
#include <vector>

namespace {

// Descends into child storages first and closes this one last. An element that cannot be opened is
// skipped, but a stream that opens must yield all the bytes its listed size promises. A storage
// element whose OpenStorage fails is tried as a stream as well.
void ReadAndClose(QORTyxVirtualStorage& storage)
{
    QORQuvIter<QORTyxVirtualStorageElement> elements;
    if (storage.ListNames(elements) != S_OK)
        std::abort();
    for (const QORTyxVirtualStorageElement& element : elements) {
        QORRef<QORTyxVirtualStorage> child;
        varnholt::VirtualStream stream;
        if (element.type == STGTY_STORAGE && SUCCEEDED(storage.OpenStorage(element.name, STGM_READ, child))) {
            ReadAndClose(*child);
        } else if (SUCCEEDED(stream.Open(storage, element.name, STGM_READ))) {
            std::vector<std::uint8_t> content(element.size);
            if (stream.ReadBytes(content.data(), content.size()).Failed())
                std::abort();
        }
    }
    static_cast<void>(storage.Close());  // only read
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORRef<QORILockBytes2> lockBytes;
    if (FAILED(QORCreateMemILockBytes(lockBytes, {data, size})))
        std::abort();
    if (QORRef<QORTyxVirtualStorage> root; SUCCEEDED(QORTyxVirtualStorage::OpenForRead(*lockBytes, root)))
        ReadAndClose(*root);
    // Holds on both paths, after a refused open as after ReadAndClose: a further Close must find
    // the handle already invalid. The root reference has gone out of scope by then.
    if (lockBytes->Close() != STG_E_INVALIDHANDLE)
        std::abort();

    const QORTyxStreamInfo parts({data, size});
    std::uint32_t id = 0;
    static_cast<void>(parts.GetUInt(QORTyxStreamInfo::ProxyId, id));  // a part that is not there leaves none
    const _SEQUENCE_octet packed = parts.Pack();
    // The input itself may pack to different bytes, so the comparison starts from the first packed
    // form, which must repeat exactly.
    QOR_ASSERT(QORTyxStreamInfo(packed).Pack() == packed);
    return 0;
}
