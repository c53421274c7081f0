/*
 * Opens a storage over a stream by way of lock bytes, and swaps the byte order of 16-bit and
 * 32-bit integers in place.
 */
#include "varnholt/document/services/QORDocumentPersistancyServices.h"

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <algorithm>
#include <span>

HRESULT QORDocumentPersistancyServices::UseStreamAsAStorageWithModeAndCopyMode(QORStream& stream, QORStorage*& root,
                                                                               QORStorageMode mode,
                                                                               QORRootOpenMode copyMode)
{
    // Refused before anything is created, so the pointer to a storage already open is not
    // overwritten.
    if (root)
        return E_FAIL;
    QORRef<QORILockBytes2> lockBytes;
    QOR_RETURN_IF_FAILED(QORCreateStreamILockBytes(stream, lockBytes));
    return QORStorage::OpenRootStg(lockBytes.Get(), mode, root, copyMode);
}

void UnixFormat(std::int16_t& value)
{
    // 0x1234 becomes 0x3412 whatever the machine's own byte order, so a second call restores the
    // value.
    std::ranges::reverse(std::as_writable_bytes(std::span(&value, 1)));
}

void UnixFormat(std::int32_t& value)
{
    std::ranges::reverse(std::as_writable_bytes(std::span(&value, 1)));
}

char* AsString(const char* /*text*/, int /*length*/)
{
    return nullptr;
}

char* AsString(const QORUnicodeString& /*text*/, int /*length*/)
{
    return nullptr;
}
