#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnholt {

/// The storage code for an `errno` value; `otherwise` for one that has none.
HRESULT StorageResultOf(int error, HRESULT otherwise);

/// A file name that nobody can guess.
std::string RandomFileName();

/// An open regular file. One that is not open reads as empty.
class PosixFile {
public:
    PosixFile() = default;
    /// Takes the descriptor over. `path` is the name under which `FileFaults` hears of the file.
    PosixFile(int descriptor, std::string path);
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    ~PosixFile();

    /// STG_E_ACCESSDENIED for a folder, a device or a pipe.
    HRESULT OpenForReading(const std::string& path);
    bool IsOpen() const { return m_descriptor >= 0; }

    /// Reads fewer than `count` bytes only at the end of the file.
    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& read) const;
    HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count);
    HRESULT GetSize(std::uint64_t& size) const;
    HRESULT SetSize(std::uint64_t size);
    HRESULT Sync();

private:
    int m_descriptor = -1;
    std::string m_path;
};

/// The next content of a file, written beside it. Unless it is published, it goes without a trace.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { Discard(); }

    /// Whether the file at `path` may be replaced, or made. One that nobody may write is denied to every user.
    static HRESULT CheckWritable(const std::string& path);

    /// Starts empty, with the owner and the permissions of the file that `path` leads to.
    HRESULT Create(const std::string& path);
    bool IsPending() const { return m_file.IsOpen(); }
    PosixFile& File() { return m_file; }

    /// Syncs it, renames it over the file and syncs the folder. Once renamed it is handed over in `published`.
    HRESULT Publish(PosixFile& published);
    void Discard();

private:
    PosixFile m_file;
    std::string m_path;
    std::string m_target;  ///< `m_path` with its symbolic links followed.
    std::string m_temporary;
};

}  // namespace varnholt
