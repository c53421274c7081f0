#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <cstddef>
#include <cstdint>

QOR_HANDLE(QORILockBytes);
QOR_HANDLE(QORILockBytes2);

/// An array of bytes with random access: a file, a block of memory or a stream.
class QORILockBytes : public QORBaseUnknown {
    QOR_INTERFACE(QORILockBytes, QORBaseUnknown);

public:
    /// Reading past the end is a short read with S_OK. `read` may be null.
    [[nodiscard]] virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) = 0;
    /// Writing past the end fills the gap with zeros. `written` may be null.
    [[nodiscard]] virtual HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                          std::size_t* written) = 0;
    /// Makes what was written durable and visible to others.
    [[nodiscard]] virtual HRESULT Flush() = 0;
    [[nodiscard]] virtual HRESULT SetSize(std::uint64_t size) = 0;
    [[nodiscard]] virtual HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    [[nodiscard]] virtual HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) = 0;
    /// Name and size; also answers while closed.
    [[nodiscard]] virtual HRESULT Stat(STATSTG* status, STATFLAG flag) = 0;
};

/// Lock bytes that are opened before use. Openings are counted; one for writing keeps the content.
class QORILockBytes2 : public QORILockBytes {
    QOR_INTERFACE(QORILockBytes2, QORILockBytes);

public:
    [[nodiscard]] virtual HRESULT Open(QORStorageMode mode) = 0;
    /// The last one flushes, and its result says whether the content was kept. With `abort`, what was written since
    /// the last flush is dropped where the store can do so.
    [[nodiscard]] virtual HRESULT Close(bool abort = false) = 0;
    /// Drops what was written since the last flush, where the store can do so.
    [[nodiscard]] virtual HRESULT Purge() = 0;
};
