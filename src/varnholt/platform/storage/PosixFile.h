#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/storage/FileStamp.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace varnholt {

/// The storage code for an `errno` value; `otherwise` for one that has none.
[[nodiscard]] HRESULT StorageResultOf(int error, HRESULT otherwise);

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

    /// STG_E_ACCESSDENIED for a folder, a device or a pipe. The size that the check of the file saw goes into `size`.
    [[nodiscard]] HRESULT OpenForReading(const std::string& path, std::uint64_t* size = nullptr);
    bool IsOpen() const { return m_descriptor >= 0; }
    /// For the calls that this class does not make itself; -1 while it is not open.
    int Descriptor() const { return m_descriptor; }

    /// Reads fewer than `count` bytes only at the end of the file.
    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& read) const;
    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count);
    [[nodiscard]] HRESULT GetSize(std::uint64_t& size) const;
    [[nodiscard]] HRESULT SetSize(std::uint64_t size);
    [[nodiscard]] HRESULT Sync();
    /// Nothing while it is not open.
    std::optional<FileStamp> GetStamp() const;
    /// The name under which it was opened or, for a replacement, published.
    const std::string& Path() const { return m_path; }

private:
    int m_descriptor = -1;
    std::string m_path;
};

/// The next content of a file, written beside it under a name of its own (`IsTemporaryName`). Unless it is published,
/// it goes without a trace; the one of a process that died while writing it is removed by the next save into its
/// folder, when that syncs the folder or fails (in a folder of many thousand entries, by one of the next few). While it
/// is written it holds a lock (`flock`, which a process does not share with its own other descriptors), so that no
/// save, of this process or another, takes it for one that was left behind.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile() { Discard(); }

    /// What `CheckWritable` found at a path: where its symbolic links lead, and the owner and the permissions of the
    /// file there, when there is one.
    struct Target {
        std::string path;
        bool exists = false;
        unsigned owner = 0;
        unsigned group = 0;
        unsigned mode = 0;
    };

    /// Whether the file at `path` may be replaced, or made. One that nobody may write is denied to every user. What it
    /// found goes into `found` when it answers S_OK.
    [[nodiscard]] static HRESULT CheckWritable(const std::string& path, Target* found = nullptr);

    /// Starts empty, with the owner and the permissions of the file that `path` leads to: as `checked` found them, when
    /// it is given, so that a save asks the file system once; else as they are.
    [[nodiscard]] HRESULT Create(const std::string& path, std::optional<Target> checked = std::nullopt);
    bool IsPending() const { return m_file.IsOpen(); }
    PosixFile& File() { return m_file; }

    /// Syncs it, renames it over the file and syncs the folder, unless a `FolderSyncs` of this thread takes that over.
    /// Before a folder is synced, the replacements in it that nobody writes any longer are removed. Once renamed it is
    /// handed over in `published`.
    [[nodiscard]] HRESULT Publish(PosixFile& published);
    /// Removes it, unless it was published, and then from its folder the replacements that nobody writes any longer,
    /// which memory that has run out leaves to the next save. It cannot fail.
    void Discard() noexcept;

    /// Whether a file name is that of a replacement.
    static bool IsTemporaryName(const std::string& name);

private:
    [[nodiscard]] HRESULT CreateLocked(std::string_view folder, unsigned permissions, struct stat& created);

    PosixFile m_file;
    std::string m_path;
    std::string m_target;  ///< `m_path` with its symbolic links followed.
    std::string m_temporary;
};

/// While it lives, the replacements that this thread publishes leave the sync of their folders to it, and it syncs
/// each folder once, after the last rename into it: a save of many files into one folder then syncs it once. Each file
/// is still synced before its rename. The scopes nest; the outermost one syncs.
class FolderSyncs {
public:
    FolderSyncs();
    FolderSyncs(const FolderSyncs&) = delete;
    FolderSyncs& operator=(const FolderSyncs&) = delete;
    /// Syncs what `Finish` has not.
    ~FolderSyncs();

    /// Syncs the folders that were renamed into since the outermost scope began: the first failure, else S_OK. An inner
    /// scope has nothing to do.
    [[nodiscard]] HRESULT Finish();

private:
    bool m_outermost;
};

}  // namespace varnholt
