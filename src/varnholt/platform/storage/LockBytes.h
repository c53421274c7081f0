#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/FileStamp.h"
#include "varnholt/platform/storage/QORILockBytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QORStream;
class QORUnicodeString;

/// Growing lock bytes in memory, starting with a copy of `content`. They can be used without being opened.
[[nodiscard]] HRESULT QORCreateMemILockBytes(QORRef<QORILockBytes2>& lockBytes,
                                             std::span<const std::uint8_t> content = {});

/// Lock bytes over the content of a stream, usable without being opened. They have a position of their own, and the
/// caller still closes its stream, before or after releasing them.
[[nodiscard]] HRESULT QORCreateStreamILockBytes(QORStream& stream, QORRef<QORILockBytes2>& lockBytes);

/// Lock bytes over a file, which may be missing: nothing is touched before `Open`.
///
/// Writes go to a temporary file beside the real one, which replaces it at `Flush` or at the last `Close`; after a
/// failed write the old file stays. No lock is taken, and other open readers keep the old content.
[[nodiscard]] HRESULT QORCreateFileILockBytes2(const QORUnicodeString& path, QORRef<QORILockBytes2>& lockBytes);

class QORILockBytes2Services {
public:
    /// Reads the whole content, opening the lock bytes for the time it takes. `buffer` is null after a failure.
    [[nodiscard]] static HRESULT ToMemory(QORILockBytes2& lockBytes, std::unique_ptr<std::uint8_t[]>& buffer,
                                          std::size_t& size);

    [[nodiscard]] static HRESULT GetSize(QORILockBytes& lockBytes, std::uint64_t& size);
};

namespace varnholt {

/// How much a copy holds in memory at a time.
inline constexpr std::size_t kCopyBlockSize = 1 << 20;

class PosixFile;

/// One opening of lock bytes. An opening for writing that is not ended by `Close` is aborted.
class LockBytesOpening {
public:
    LockBytesOpening() = default;
    LockBytesOpening(const LockBytesOpening&) = delete;
    LockBytesOpening& operator=(const LockBytesOpening&) = delete;
    ~LockBytesOpening();

    [[nodiscard]] HRESULT Open(QORILockBytes2& lockBytes, QORStorageMode mode);
    /// Opens in a mode for writing, for content that owes nothing to the present one: lock bytes that read `file`
    /// (`FileReadBy`), directly or through others that forward to them, then leave it unread (`OpenToReplace`).
    [[nodiscard]] HRESULT OpenToReplace(QORILockBytes2& lockBytes, QORStorageMode mode, const PosixFile* file);
    /// S_OK when nothing is open.
    [[nodiscard]] HRESULT Close(bool abort = false);

private:
    QORRef<QORILockBytes2> m_lockBytes;
    bool m_writing = false;
};

/// The lock bytes that give the content of `lockBytes`: past those that forward to others, the ones they end at.
const QORILockBytes& ContentOwnerOf(const QORILockBytes& lockBytes);

/// What a write through the lock bytes changes: lock bytes over one stream share its content. Each object on a file
/// has its own, since a file is replaced and not written over. `owner` forwards to no others (`ContentOwnerOf`).
const void* ContentIdentityOf(const QORILockBytes& owner);

/// The file that lock bytes made by QORCreateFileILockBytes2 read, or published last; null for others. `owner`
/// forwards to no others (`ContentOwnerOf`). It lives as long as the lock bytes, and tells the version that they read
/// (`PosixFile::GetStamp`) while they are open on a file that is there; an opening to replace reads none.
const PosixFile* FileReadBy(const QORILockBytes& owner);

/// Opens `lockBytes` in a mode for writing, for content that owes nothing to the present one. The lock bytes that read
/// `file`, which they forward to or are, then check it, and leave it unread until an opening that reads comes.
[[nodiscard]] HRESULT OpenToReplace(QORILockBytes2& lockBytes, QORStorageMode mode, const PosixFile& file);

/// Reads exactly `count` bytes: STG_E_READFAULT when there are fewer.
[[nodiscard]] HRESULT ReadExactly(QORILockBytes& lockBytes, std::uint64_t offset, void* buffer, std::size_t count);
/// Writes exactly `count` bytes: STG_E_MEDIUMFULL when fewer were taken.
[[nodiscard]] HRESULT WriteExactly(QORILockBytes& lockBytes, std::uint64_t offset, const void* buffer,
                                   std::size_t count);

}  // namespace varnholt
