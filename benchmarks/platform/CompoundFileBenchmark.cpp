/*
 * Compares the compound file with plain reading and writing, and looks at its memory use, the
 * bytes it reads on opening and its growth with many small streams. Write stores numbered streams
 * and commits them, and Read opens the same numbers again, so both must be given the same count
 * and size. The figures on large streams share one scratch file, which they write afresh before
 * they rely on its content.
 */
#include "support/Figures.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

using namespace varnholt::bench;

namespace {

constexpr std::size_t kLargeStreams = 64;
constexpr std::size_t kLargeSize = 1 << 20;
// 64 streams of 1'048'576 bytes, 67'108'864 in all. The ratios below divide by it or have plain
// I/O move as much.
constexpr std::size_t kContentSize = kLargeStreams * kLargeSize;

// The path is fixed, so a second call reaches what Write left through the first. In Write(*File(),
// ...) the temporary reference keeps the file until the call is over.
QORRef<QORILockBytes2> File()
{
    QORRef<QORILockBytes2> file;
    Require(SUCCEEDED(QORCreateFileILockBytes2(ScratchFolder() + "/compound", file)), "file");
    return file;
}

/// Gives the memory that was in use at the end of the commit.
double Write(QORILockBytes2& target, std::size_t streams, std::size_t size)
{
    const std::string content(size, 'x');
    QORStoragePtr root;
    Require(QORStorage::OpenRootStg(&target, STGM_READWRITE, root, QORSTGM_FULLSAVE) == S_OK, "open for writing");
    for (std::size_t i = 0; i < streams; ++i) {
        QORStreamPtr stream;
        Require(root->OpenStream(std::to_string(i), STGM_WRITE, stream) == S_OK, "create");
        Require(stream->Write(content.data(), size) == S_OK, "write");
    }
    Require(root->Commit() == S_OK, "commit");
    // Taken while the root is still open and content still exists, so the block of the caller is
    // included: 1 of 64 streams, or about 0.016 of the total.
    return static_cast<double>(ResidentBytes());
}

void Read(QORILockBytes2& source, std::size_t streams, std::size_t size)
{
    // Left uninitialised, as zeroing 64 MiB would add to the time of the read. With no streams the
    // loop is skipped, and opening the root is the only access.
    const auto content = std::make_unique_for_overwrite<char[]>(streams * size);
    QORStoragePtr root;
    Require(QORStorage::OpenRootStg(&source, STGM_READ, root) == S_OK, "open for reading");
    for (std::size_t i = 0; i < streams; ++i) {
        QORStreamPtr stream;
        std::size_t read = 0;
        Require(root->OpenStream(std::to_string(i), STGM_READ, stream) == S_OK, "open");
        Require(stream->Read(&content[i * size], size, &read) == S_OK && read == size, "read");
    }
}

class CountingLockBytes : public QORILockBytes2Adapter {
public:
    using QORILockBytes2Adapter::QORILockBytes2Adapter;

    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        // Counts what is asked for, even if the source then delivers less or fails.
        bytesRead += count;
        return QORILockBytes2Adapter::ReadAt(offset, buffer, count, read);
    }

    std::size_t bytesRead = 0;
};

}  // namespace

QOR_FIGURE(compound_file_write_over_plain_io, 1.3)
{
    return Seconds([] { Write(*File(), kLargeStreams, kLargeSize); }) / PlainWriteSeconds(kContentSize);
}

QOR_FIGURE(compound_file_read_over_plain_io, 1.5)
{
    Write(*File(), kLargeStreams, kLargeSize);
    return Seconds([] { Read(*File(), kLargeStreams, kLargeSize); }) / PlainReadSeconds(kContentSize);
}

// One copy, and a little for the directory and for the caller's own block.
QOR_FIGURE(compound_file_copies_in_memory, 1.05)
{
    // Hands freed heap memory back to the system. Otherwise it would be part of the starting
    // value, Write could reuse it unnoticed, and the figure would come out too low.
    malloc_trim(0);
    const auto before = static_cast<double>(ResidentBytes());
    return (Write(*File(), kLargeStreams, kLargeSize) - before) / kContentSize;
}

QOR_FIGURE(compound_file_percent_read_at_open, 2)
{
    Write(*File(), kLargeStreams, kLargeSize);
    const auto counting = QORMakeRef<CountingLockBytes>(File().Get());
    // No streams are read, so the count is that of the opening alone: 671'089 bytes would make
    // about 1 percent.
    Read(*counting, 0, 0);
    return 100.0 * static_cast<double>(counting->bytesRead) / kContentSize;
}

// In memory, so that the fixed cost of a sync cannot hide the growth.
QOR_FIGURE(compound_file_small_streams_growth, 15)
{
    return Growth(1'000, [](std::size_t count) {
        QORRef<QORILockBytes2> memory;
        Require(SUCCEEDED(QORCreateMemILockBytes(memory)), "memory");
        Write(*memory, count, 100);
        Read(*memory, count, 100);
    });
}
