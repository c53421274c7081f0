#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QORUnicodeString;

namespace varnholt {

inline constexpr HRESULT kFileNotFound = MakeResult(0x80070002);
inline constexpr HRESULT kWriteProtected = MakeResult(0x80070013);
inline constexpr HRESULT kDiskFull = MakeResult(0x80070070);

}  // namespace varnholt

/// What the file system records about a file or folder.
struct QORFileStatus {
    bool isRegularFile = false;
    bool isDirectory = false;
    bool ownerCanRead = false;
    bool ownerCanWrite = false;
    std::uint64_t size = 0;
    std::int64_t modificationTime = 0;         ///< Whole seconds since 1970.
    std::int64_t modificationNanoseconds = 0;  ///< Within that second.
    /// Together they tell one file from another, even one that replaced it under the same name.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

/// Follows links. varnholt::kFileNotFound when nothing is there.
[[nodiscard]] HRESULT QORFileStat64(const QORUnicodeString& path, QORFileStatus& status);

[[nodiscard]] inline HRESULT QORFileStat(const QORUnicodeString& path, QORFileStatus& status)
{
    return QORFileStat64(path, status);
}

enum class QORPathKind { Unknown = -1, Missing = 0, File = 1, Directory = 6, Special = 7 };

[[nodiscard]] HRESULT QORPathType(const QORUnicodeString& path, QORPathKind& kind);

enum class QORFileAccessMode { Exists = 0, Write = 2, Read = 4, ReadWrite = 6 };

/// S_OK when the access is possible. E_ACCESSDENIED and varnholt::kWriteProtected are only given for a file that
/// exists. A file whose permissions let nobody write is denied to every user.
[[nodiscard]] HRESULT _QORFileAccess(const QORUnicodeString& path, QORFileAccessMode mode);

/// 0 when the access is possible, else -1.
int QORFileAccess(const QORUnicodeString& path, QORFileAccessMode mode);

/// True when both paths lead to one existing file.
bool QORIdenticaleFile(const QORUnicodeString& first, const QORUnicodeString& second);

/// Copies a regular file. A target that exists is replaced only once the copy is complete.
[[nodiscard]] HRESULT QORFCopy(const QORUnicodeString& source, const QORUnicodeString& target);

/// The path of `name` in the first folder of a ";"-separated list that holds it; varnholt::kFileNotFound when none
/// does.
[[nodiscard]] HRESULT QORFindPath(const QORUnicodeString& name, const QORUnicodeString& directories,
                                  QORUnicodeString& found);

/// TMPDIR, or "/tmp".
QORUnicodeString QORGetTempDirectory();

/// Memory for a caller to own; null when there is none left. QORMemFree gives it back.
void* QORMemAlloc(std::size_t size);
void QORMemFree(void* memory);

/// A file opened by QORFOpen. Zero is never one.
using QORFileNumber = std::uint32_t;

/// Opens a file for writing: mode "w" or "wb" empties it, "a" or "ab" appends. Bytes are always written unchanged.
[[nodiscard]] HRESULT QORFOpen(const QORUnicodeString& path, const char* mode, QORFileNumber& file);
[[nodiscard]] HRESULT QORFWrite(QORFileNumber file, const void* bytes, std::size_t size,
                                std::size_t* written = nullptr);
[[nodiscard]] HRESULT QORFPuts(QORFileNumber file, std::string_view text);
[[nodiscard]] HRESULT QORFFlush(QORFileNumber file);
/// Fails when buffered bytes could not be written; the file is closed all the same.
[[nodiscard]] HRESULT QORFClose(QORFileNumber file);

namespace varnholt {

bool IsRegularFile(const QORUnicodeString& path);

/// The bytes of a regular file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const QORUnicodeString& path);

/// Writes a file so that a reader, or a restart after a crash, sees either all of the old content or all of the new.
[[nodiscard]] HRESULT ReplaceFileContent(const QORUnicodeString& path, std::string_view content);

/// Makes a folder and the missing folders above it.
[[nodiscard]] HRESULT MakeDirectories(const QORUnicodeString& path);

}  // namespace varnholt
