#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

/// What tells one version of a file from another under the same name. A save here replaces a file and never writes
/// over it, so a new version is a new inode; the size and the time also tell apart a new version that happens to get
/// the inode number of one that was freed. A program that writes over a file in place, and puts its size and time
/// back, is not told apart.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  ///< Nanoseconds since 1970.

    bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file at `path`, following links; nothing where no regular file is there.
std::optional<FileStamp> FileStampAt(const std::string& path);

}  // namespace varnholt
