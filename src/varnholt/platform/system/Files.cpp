/*
 * Puts the system's file calls behind HRESULTs: queries of status and access, copying, reading and
 * replacing whole files, and numbered streams for writing. Whole-file writes go through
 * ReplaceFile, which publishes new content only once all of it is written. QORFOpen instead writes
 * straight to its target and keeps the stream in a table, where the other stream functions find it
 * by number until QORFClose takes it out.
 */
#include "varnholt/platform/system/Files.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORToken.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The result of fclose is lost here, so QORFClose, which has to report it, releases the stream and
// closes it itself.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[nodiscard]] HRESULT LastSystemError()
{
    // Must run directly after the failed call, before another one changes errno. ENOTDIR counts as
    // not found because a path that leads through a plain file, such as a.txt/b, reaches nothing.
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return varnholt::kFileNotFound;
    case EACCES:
    case EPERM:
        return E_ACCESSDENIED;
    case EROFS:
        return varnholt::kWriteProtected;
    case ENOSPC:
    case EDQUOT:
        return varnholt::kDiskFull;
    default:
        return E_FAIL;
    }
}

/// The system would cut a path at a zero character and reach another file; the empty path reaches none.
const char* SystemPath(const QORUnicodeString& path)
{
    return path.View().find('\0') == std::string_view::npos ? path.ConvertToChar() : "";
}

File OpenRegularFile(const QORUnicodeString& path)
{
    // The kind is tested before opening because fopen can open a folder for reading and may wait
    // on a named pipe.
    return File(varnholt::IsRegularFile(path) ? std::fopen(SystemPath(path), "rbe") : nullptr);
}

[[nodiscard]] HRESULT ReadInBlocks(std::FILE* file, const std::function<HRESULT(std::string_view)>& take)
{
    char block[1 << 16];
    // fread answers 0 both at the end and on an error, so ferror decides afterwards. An empty file
    // never calls `take`.
    while (const std::size_t size = std::fread(block, 1, sizeof block, file))
        QOR_RETURN_IF_FAILED(take({block, size}));
    return std::ferror(file) ? E_FAIL : S_OK;
}

using ByteSink = std::function<HRESULT(std::string_view)>;

[[nodiscard]] HRESULT ReplaceFile(const QORUnicodeString& path, const std::function<HRESULT(const ByteSink&)>& fill)
{
    // Refuses both an empty path and one with a zero character, for which SystemPath answers an
    // empty text, before a replacement is created.
    if (!*SystemPath(path))
        return E_INVALIDARG;

    varnholt::ReplacementFile replacement;
    QOR_RETURN_IF_FAILED(replacement.Create(path.ToStdString()));
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(fill([&](std::string_view bytes) {
        // The exchange yields the old size as the offset and moves it on: blocks of 65536 and 100
        // bytes go to 0 and 65536.
        return replacement.File().WriteAt(std::exchange(size, size + bytes.size()), bytes.data(), bytes.size());
    }));
    varnholt::PosixFile published;
    return replacement.Publish(published);
}

std::unordered_map<QORFileNumber, File>& OpenFiles()
{
    static auto* files =
        varnholt::NeverFreed<std::unordered_map<QORFileNumber, File>>();  // traces are still written during unloading
    return *files;
}

std::FILE* FindOpenFile(QORFileNumber number)
{
    const auto found = OpenFiles().find(number);
    return found == OpenFiles().end() ? nullptr : found->second.get();
}

}  // namespace

[[nodiscard]] HRESULT QORFileStat64(const QORUnicodeString& path, QORFileStatus& status)
{
    struct stat record {};
    // stat follows symbolic links, so the status is that of the file a link leads to, and a link
    // to nothing counts as not found.
    if (stat(SystemPath(path), &record) != 0)
        return LastSystemError();

    status = {.isRegularFile = S_ISREG(record.st_mode),
              .isDirectory = S_ISDIR(record.st_mode),
              .ownerCanRead = (record.st_mode & S_IRUSR) != 0,
              .ownerCanWrite = (record.st_mode & S_IWUSR) != 0,
              .size = static_cast<std::uint64_t>(record.st_size),
              .modificationTime = record.st_mtime,
              .modificationNanoseconds = record.st_mtim.tv_nsec,
              .device = static_cast<std::uint64_t>(record.st_dev),
              .inode = static_cast<std::uint64_t>(record.st_ino)};
    return S_OK;
}

HRESULT QORPathType(const QORUnicodeString& path, QORPathKind& kind)
{
    QORFileStatus status;
    const HRESULT result = QORFileStat64(path, status);
    if (FAILED(result))
        kind = result == varnholt::kFileNotFound ? QORPathKind::Missing : QORPathKind::Unknown;
    else if (status.isRegularFile)
        kind = QORPathKind::File;
    else
        kind = status.isDirectory ? QORPathKind::Directory : QORPathKind::Special;
    // A missing path is an answer, not a failure: the kind is Missing and the result S_OK. Only
    // other errors are passed on.
    return kind == QORPathKind::Unknown ? result : S_OK;
}

HRESULT _QORFileAccess(const QORUnicodeString& path, QORFileAccessMode mode)
{
    static_assert(static_cast<int>(QORFileAccessMode::ReadWrite) == (R_OK | W_OK));
    struct stat record {};
    if (stat(SystemPath(path), &record) != 0)
        return varnholt::kFileNotFound;

    const int rights = static_cast<int>(mode);
    // access() lets a privileged user write regardless of the mode bits. This test refuses a file
    // that has no write bit at all, such as one with mode 0444, for every user.
    if ((rights & W_OK) && !(record.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return E_ACCESSDENIED;
    return access(SystemPath(path), rights) == 0 ? S_OK : LastSystemError();
}

int QORFileAccess(const QORUnicodeString& path, QORFileAccessMode mode)
{
    return SUCCEEDED(_QORFileAccess(path, mode)) ? 0 : -1;
}

bool QORIdenticaleFile(const QORUnicodeString& first, const QORUnicodeString& second)
{
    struct stat a {};
    struct stat b {};
    // Device and inode together name a file, so different spellings, hard links and symbolic links
    // to it all match. A path that cannot be examined is identical to nothing, not even itself.
    return stat(SystemPath(first), &a) == 0 && stat(SystemPath(second), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

HRESULT QORFCopy(const QORUnicodeString& source, const QORUnicodeString& target)
{
    const File input = OpenRegularFile(source);
    // A regular file that would not open gives access denied; a missing path, a folder or a device
    // gives not found.
    if (!input)
        return varnholt::IsRegularFile(source) ? E_ACCESSDENIED : varnholt::kFileNotFound;

    // Renaming would get round the target's own protection.
    if (const HRESULT access = _QORFileAccess(target, QORFileAccessMode::Write);
        FAILED(access) && access != varnholt::kFileNotFound)
        return access;

    return ReplaceFile(target, [&](const ByteSink& write) { return ReadInBlocks(input.get(), write); });
}

HRESULT QORFindPath(const QORUnicodeString& name, const QORUnicodeString& directories, QORUnicodeString& found)
{
    for (const QORUnicodeString& directory : QORToken::Split(varnholt::WithNativeSeparators(directories), ";")) {
        // The first folder that has the file wins: for "a;b", a file in a hides its namesake in b.
        // A folder of that name is passed over, and `found` keeps its value when nothing matches.
        if (QORUnicodeString path = varnholt::JoinPath(directory, name); varnholt::IsRegularFile(path)) {
            found = std::move(path);
            return S_OK;
        }
    }
    return varnholt::kFileNotFound;
}

QORUnicodeString QORGetTempDirectory()
{
    const char* directory = QORGetEnv("TMPDIR");
    return directory && *directory ? directory : "/tmp";
}

void* QORMemAlloc(std::size_t size)
{
    return std::malloc(size ? size : 1);
}

void QORMemFree(void* memory)
{
    std::free(memory);
}

HRESULT QORFOpen(const QORUnicodeString& path, const char* mode, QORFileNumber& file)
{
    static QORFileNumber lastNumber = 0;
    file = 0;
    // Only the first letter of the mode counts, so "wt" opens like "w", and reading modes are
    // refused. The number is already 0 by now, which no open stream has.
    if (!mode || (*mode != 'w' && *mode != 'a'))
        return E_INVALIDARG;

    File opened(std::fopen(SystemPath(path), *mode == 'w' ? "wbe" : "abe"));
    if (!opened)
        return LastSystemError();
    // The counter only rises, so closing a stream does not give its number to the next one opened.
    file = ++lastNumber;
    OpenFiles().emplace(file, std::move(opened));
    return S_OK;
}

HRESULT QORFWrite(QORFileNumber file, const void* bytes, std::size_t size, std::size_t* written)
{
    std::FILE* stream = FindOpenFile(file);
    // With a size of 0 the bytes are not touched and may be null; an open stream then answers
    // S_OK.
    const std::size_t count = stream && size ? std::fwrite(bytes, 1, size, stream) : 0;
    if (written)
        *written = count;
    if (!stream)
        return E_INVALIDARG;
    // Success means that the stream took the bytes, which may still be in its buffer. A full disk
    // may show only in QORFFlush or QORFClose.
    return count == size ? S_OK : LastSystemError();
}

HRESULT QORFPuts(QORFileNumber file, std::string_view text)
{
    return QORFWrite(file, text.data(), text.size());
}

HRESULT QORFFlush(QORFileNumber file)
{
    std::FILE* stream = FindOpenFile(file);
    if (!stream)
        return E_INVALIDARG;
    return std::fflush(stream) == 0 ? S_OK : LastSystemError();
}

HRESULT QORFClose(QORFileNumber file)
{
    auto entry = OpenFiles().extract(file);
    if (!entry)
        return E_INVALIDARG;
    // Closing writes out what is still buffered, so its result matters. The entry has left the
    // table by now, and the number is no longer valid even when this fails.
    return std::fclose(entry.mapped().release()) == 0 ? S_OK : LastSystemError();
}

namespace varnholt {

bool IsRegularFile(const QORUnicodeString& path)
{
    QORFileStatus status;
    return SUCCEEDED(QORFileStat64(path, status)) && status.isRegularFile;
}

std::optional<std::string> ReadWholeFile(const QORUnicodeString& path)
{
    const File file = OpenRegularFile(path);
    std::string content;
    const auto append = [&content](std::string_view block) {
        content += block;
        return S_OK;
    };
    // An empty file gives an empty string; no value means that the file could not be opened or
    // read to its end.
    if (!file || FAILED(ReadInBlocks(file.get(), append)))
        return std::nullopt;
    return content;
}

HRESULT ReplaceFileContent(const QORUnicodeString& path, std::string_view content)
{
    return ReplaceFile(path, [content](const ByteSink& write) { return write(content); });
}

HRESULT MakeDirectories(const QORUnicodeString& path)
{
    if (QORFileStatus status; SUCCEEDED(QORFileStat64(path, status)))
        return status.isDirectory ? S_OK : E_FAIL;

    // Parents come first: for a/b/c where only a exists, a/b is made and then a/b/c. The recursion
    // stops at a path that exists, or where there is no further parent.
    if (const QORUnicodeString parent = DirectoryOf(path); !parent.IsEmpty() && parent != path)
        QOR_RETURN_IF_FAILED(MakeDirectories(parent));
    // Another process may create the folder after the check above, so EEXIST counts as success.
    return mkdir(SystemPath(path), ACCESSPERMS) == 0 || errno == EEXIST ? S_OK : LastSystemError();
}

}  // namespace varnholt
