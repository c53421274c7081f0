#include "varnholt/platform/storage/PosixFile.h"

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {
namespace {

constexpr std::uint64_t kLargestOffset = std::numeric_limits<off_t>::max();
constexpr std::size_t kLargeWrite = 1 << 20;
constexpr int kMostSymbolicLinks = 40;
constexpr mode_t kAnyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr std::string_view kTemporaryPrefix = ".varnholt-";
constexpr std::string_view kTemporarySuffix = ".tmp";
/// A cleaner that removes a new replacement before it is locked would have to do so this many times in a row.
constexpr int kMostCreations = 8;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

/// A new path of a replacement in `folder`: the random digits of `RandomFileName`, written in place.
std::string TemporaryPathIn(std::string_view folder)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const QORUuid::Octets octets = QORUuid().get();
    std::string path;
    path.reserve(folder.size() + kTemporaryPrefix.size() + 2 * octets.size() + kTemporarySuffix.size());
    path.append(folder).append(kTemporaryPrefix);
    for (const std::uint8_t octet : octets) {
        path.push_back(kHexDigits[octet >> 4]);
        path.push_back(kHexDigits[octet & 15]);
    }
    return path.append(kTemporarySuffix);
}

bool IsUsablePath(const std::string& path)
{
    return !path.empty() && path.find('\0') == std::string::npos;
}

/// The folder of a path, with its last "/". Only "/" separates here, unlike in stored names.
std::string_view FolderViewOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view("./") : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path)
{
    return std::string(FolderViewOf(path));
}

/// Where a chain of symbolic links ends, whether or not a file is there.
std::string FollowLinks(std::string path)
{
    for (int i = 0; i < kMostSymbolicLinks; ++i) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (length <= 0)
            break;
        const std::string target(buffer, static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path).append(target);
    }
    return path;
}

/// The permissions with which the replacement of a file of `mode` is created. They are the file's own where its group
/// and everyone else may do the same, and no more than its owner: whoever the new file's owner and group are until
/// they are set, nobody can then do more than with the file. Otherwise only the owner has any, until the file's are
/// given.
mode_t CreationPermissionsFor(mode_t mode)
{
    const mode_t owner = (mode >> 6) & 7;
    const mode_t group = (mode >> 3) & 7;
    const mode_t others = mode & 7;
    const bool grantsAllAlike = (mode & ALLPERMS) == (mode & ACCESSPERMS) && group == others && (others & ~owner) == 0;
    return grantsAllAlike ? mode & ACCESSPERMS : S_IRUSR | S_IWUSR;
}

/// Gives the new file `created` the owner, the group and the permissions that `from` has, those it has not already.
[[nodiscard]] HRESULT CopyOwnerAndPermissions(const ReplacementFile::Target& from, const struct stat& created,
                                              int descriptor)
{
    // Only a privileged user may give a file away; another keeps at least the group, where it is one of theirs.
    bool keepsGroup = created.st_gid == from.group;
    if (created.st_uid != from.owner || !keepsGroup) {
        keepsGroup = ::fchown(descriptor, from.owner, from.group) == 0
                     || ::fchown(descriptor, static_cast<uid_t>(-1), from.group) == 0 || keepsGroup;
    }

    // In a group that is not the file's, the new file grants its group only what the file granted everyone: the
    // members of that group could do no more with the file.
    mode_t mode = from.mode & ALLPERMS;
    if (!keepsGroup)
        mode &= ~(S_IRWXG & ~((mode & S_IRWXO) << 3));

    // Most files are created with their permissions already, unless the mask of the process took some away. A file
    // system without permissions refuses the change, and has none to lose.
    if ((created.st_mode & ALLPERMS) == mode)
        return S_OK;
    if (::fchmod(descriptor, mode) == 0 || errno == EPERM || errno == ENOTSUP)
        return S_OK;
    return StorageResultOf(errno, STG_E_WRITEFAULT);
}

ReplacementFile::Target TargetOf(std::string path, const struct stat* status)
{
    ReplacementFile::Target target{.path = std::move(path), .exists = status != nullptr};
    if (status) {
        target.owner = status->st_uid;
        target.group = status->st_gid;
        target.mode = status->st_mode;
    }
    return target;
}

ReplacementFile::Target TargetAt(const std::string& path)
{
    std::string followed = FollowLinks(path);
    struct stat status;
    const bool exists = ::stat(followed.c_str(), &status) == 0;
    return TargetOf(std::move(followed), exists ? &status : nullptr);
}

FileStamp StampOf(const struct stat& status)
{
    return {.device = static_cast<std::uint64_t>(status.st_dev),
            .inode = static_cast<std::uint64_t>(status.st_ino),
            .size = static_cast<std::uint64_t>(status.st_size),
            .modified = status.st_mtim.tv_sec * kNanosecondsPerSecond + status.st_mtim.tv_nsec};
}

bool IsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

/// Whether the name in the folder still leads to the file that is open, whose status goes into `opened`.
bool IsStillNamed(int descriptor, int folder, const char* name, struct stat& opened)
{
    struct stat named;
    return ::fstat(descriptor, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
           && IsSameFile(opened, named);
}

/// Waits for a cleaner that may hold the lock for a moment. Where the file system has no locks, no cleaner can take
/// one either, and the file goes unlocked.
void LockWhileWritten(int descriptor)
{
    while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {}
}

/// A replacement that can be locked is no longer written: the process that wrote it died, and its lock went with it.
void RemoveIfAbandoned(int folder, const char* name)
{
    const int descriptor = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return;
    struct stat opened;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && IsStillNamed(descriptor, folder, name, opened))
        ::unlinkat(folder, name, 0);
    ::close(descriptor);
}

bool IsReplacementName(std::string_view name)
{
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() || !name.starts_with(kTemporaryPrefix)
        || !name.ends_with(kTemporarySuffix))
        return false;
    const std::string_view random =
        name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    return std::ranges::all_of(random, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

/// Removes from an open folder the replacements that nobody writes any longer, and answers how many entries it read.
/// The entries are read straight into a buffer of this frame, which a save into a small folder reads in one call.
std::size_t RemoveAbandonedReplacements(int folder)
{
    alignas(dirent64) char buffer[8192];
    std::size_t count = 0;
    for (;;) {
        const ssize_t filled = ::getdents64(folder, buffer, sizeof buffer);
        if (filled <= 0)
            return count;
        for (ssize_t offset = 0; offset < filled; ++count) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] == '.' && IsReplacementName(entry->d_name))
                RemoveIfAbandoned(folder, entry->d_name);
        }
    }
}

/// When the saves into each folder look for abandoned replacements there. Reading a folder costs in proportion to its
/// entries: a folder of n entries is read at every (n / kEntriesPerSave)-th save, so that a save reads no more than
/// that many entries on average, and a small folder at every save. The first save of a process into a folder reads it.
/// Only the large folders are counted, and while there is none, a save asks nothing of the count.
class ReplacementSweeps {
public:
    static constexpr std::size_t kEntriesPerSave = 250;

    static ReplacementSweeps& Instance()
    {
        static auto* const instance = varnholt::NeverFreed<ReplacementSweeps>();  // a save may run while statics go
        return *instance;
    }

    /// Sweeps the open `descriptor` of `folder` when its turn has come.
    void SweepIfDue(const std::string& folder, int descriptor)
    {
        if (IsDue(folder))
            Swept(folder, RemoveAbandonedReplacements(descriptor));
    }

private:
    bool IsDue(const std::string& folder)
    {
        if (m_largeFolders.load(std::memory_order_acquire) == 0)
            return true;
        const std::scoped_lock lock(m_mutex);
        const auto found = m_savesUntilSweep.find(folder);
        if (found == m_savesUntilSweep.end() || found->second == 0)
            return true;
        --found->second;
        return false;
    }

    void Swept(const std::string& folder, std::size_t entries)
    {
        constexpr std::size_t kMostFolders = 1'024;  // past that, each folder is read again at its next save
        const std::size_t savesUntilSweep = entries / kEntriesPerSave;
        if (savesUntilSweep == 0 && m_largeFolders.load(std::memory_order_acquire) == 0)
            return;
        const std::scoped_lock lock(m_mutex);
        if (savesUntilSweep == 0)
            m_savesUntilSweep.erase(folder);
        else if (m_savesUntilSweep.size() >= kMostFolders)
            m_savesUntilSweep.clear();
        if (savesUntilSweep != 0)
            m_savesUntilSweep[folder] = savesUntilSweep;
        m_largeFolders.store(m_savesUntilSweep.size(), std::memory_order_release);
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, std::size_t> m_savesUntilSweep;  ///< Of the large folders alone.
    std::atomic<std::size_t> m_largeFolders = 0;
};

/// Syncs a folder after a rename into it. Through the same descriptor, the replacements that saves which died left
/// there are removed first, so that their removal is made durable with the rename.
[[nodiscard]] HRESULT SyncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)  // a folder may let us write and not read: there is then no way to sync it
        return errno == EACCES ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
    ReplacementSweeps::Instance().SweepIfDue(folder, descriptor);
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const HRESULT result = synced ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
    ::close(descriptor);
    return result;
}

/// The folders that this thread's outermost `FolderSyncs` is to sync, in the order of their first rename.
struct PendingFolderSyncs {
    int depth = 0;
    std::vector<std::string> folders;
};

thread_local PendingFolderSyncs t_pendingFolderSyncs;

}  // namespace

HRESULT StorageResultOf(int error, HRESULT otherwise)
{
    static constexpr std::pair<int, HRESULT> kResults[] = {
        {ENOENT, STG_E_FILENOTFOUND},     {ENOTDIR, STG_E_PATHNOTFOUND},      {ELOOP, STG_E_PATHNOTFOUND},
        {EACCES, STG_E_ACCESSDENIED},     {EPERM, STG_E_ACCESSDENIED},        {EROFS, STG_E_ACCESSDENIED},
        {EISDIR, STG_E_ACCESSDENIED},     {EBUSY, STG_E_SHAREVIOLATION},      {ETXTBSY, STG_E_SHAREVIOLATION},
        {EAGAIN, STG_E_LOCKVIOLATION},    {ENOSPC, STG_E_MEDIUMFULL},         {EDQUOT, STG_E_MEDIUMFULL},
        {EFBIG, STG_E_MEDIUMFULL},        {ENAMETOOLONG, STG_E_INVALIDNAME},  {EMFILE, STG_E_TOOMANYOPENFILES},
        {ENFILE, STG_E_TOOMANYOPENFILES}, {ENOMEM, STG_E_INSUFFICIENTMEMORY}, {EEXIST, STG_E_FILEALREADYEXISTS},
    };
    for (const auto& [known, result] : kResults) {
        if (known == error)
            return result;
    }
    return otherwise;
}

std::string RandomFileName()
{
    return QORUuid().ToHex();
}

PosixFile::PosixFile(int descriptor, std::string path)
    : m_descriptor(descriptor)
    , m_path(std::move(path))
{
}

PosixFile::PosixFile(PosixFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_path(std::move(other.m_path))
{
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    PosixFile taken(std::move(other));
    std::swap(m_descriptor, taken.m_descriptor);
    std::swap(m_path, taken.m_path);
    return *this;
}

PosixFile::~PosixFile()
{
    if (IsOpen())
        ::close(m_descriptor);
}

HRESULT PosixFile::OpenForReading(const std::string& path, std::uint64_t* size)
{
    if (!IsUsablePath(path))
        return STG_E_INVALIDNAME;
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::OpenForReading, path));

    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return StorageResultOf(errno, STG_E_READFAULT);
    PosixFile opened(descriptor, path);

    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return StorageResultOf(errno, STG_E_READFAULT);
    if (!S_ISREG(status.st_mode))
        return STG_E_ACCESSDENIED;
    if (size)
        *size = static_cast<std::uint64_t>(status.st_size);
    *this = std::move(opened);
    return S_OK;
}

HRESULT PosixFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& read) const
{
    read = 0;
    if (!IsOpen() || offset >= kLargestOffset)
        return S_OK;
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Read, m_path));

    count = std::min<std::uint64_t>(count, kLargestOffset - offset);
    while (read < count) {
        const ssize_t done =
            ::pread(m_descriptor, static_cast<char*>(buffer) + read, count - read, static_cast<off_t>(offset + read));
        if (done == 0)
            break;
        if (done > 0)
            read += static_cast<std::size_t>(done);
        else if (errno != EINTR)
            return StorageResultOf(errno, STG_E_READFAULT);
    }
    return S_OK;
}

HRESULT PosixFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Write, m_path));
    if (offset > kLargestOffset || count > kLargestOffset - offset)
        return STG_E_MEDIUMFULL;

    for (std::size_t written = 0; written < count;) {
        const ssize_t done = ::pwrite(m_descriptor, static_cast<const char*>(buffer) + written, count - written,
                                      static_cast<off_t>(offset + written));
        if (done == 0)
            return STG_E_MEDIUMFULL;
        if (done > 0)
            written += static_cast<std::size_t>(done);
        else if (errno != EINTR)
            return StorageResultOf(errno, STG_E_WRITEFAULT);
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Whatever is written here is synced in the end, so the disk may as well start on a large piece now.
    if (count >= kLargeWrite)
        ::sync_file_range(m_descriptor, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
#endif
    return S_OK;
}

HRESULT PosixFile::GetSize(std::uint64_t& size) const
{
    size = 0;
    if (!IsOpen())
        return S_OK;
    struct stat status;
    if (::fstat(m_descriptor, &status) != 0)
        return StorageResultOf(errno, STG_E_READFAULT);
    size = static_cast<std::uint64_t>(status.st_size);
    return S_OK;
}

HRESULT PosixFile::SetSize(std::uint64_t size)
{
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Write, m_path));
    if (size > kLargestOffset)
        return STG_E_MEDIUMFULL;
    return ::ftruncate(m_descriptor, static_cast<off_t>(size)) == 0 ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
}

HRESULT PosixFile::Sync()
{
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Sync, m_path));
    return ::fsync(m_descriptor) == 0 ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
}

std::optional<FileStamp> PosixFile::GetStamp() const
{
    struct stat status;
    if (!IsOpen() || ::fstat(m_descriptor, &status) != 0)
        return std::nullopt;
    return StampOf(status);
}

std::optional<FileStamp> FileStampAt(const std::string& path)
{
    struct stat status;
    if (!IsUsablePath(path) || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return StampOf(status);
}

HRESULT ReplacementFile::CheckWritable(const std::string& path, Target* found)
{
    if (!IsUsablePath(path))
        return STG_E_INVALIDNAME;
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::OpenForWriting, path));

    // A path that is no symbolic link, as most are, is looked at once; a link is followed to its end and looked at
    // there.
    std::string target = path;
    struct stat status;
    bool exists = ::lstat(path.c_str(), &status) == 0;
    if (exists && S_ISLNK(status.st_mode)) {
        target = FollowLinks(path);
        exists = ::stat(target.c_str(), &status) == 0;
    }
    if (exists) {
        if (!S_ISREG(status.st_mode) || !(status.st_mode & kAnyWritePermission) || ::access(target.c_str(), W_OK) != 0)
            return STG_E_ACCESSDENIED;
    } else if (errno != ENOENT) {
        return StorageResultOf(errno, STG_E_ACCESSDENIED);
    }

    if (::access(FolderOf(target).c_str(), W_OK | X_OK) != 0)
        return errno == ENOENT ? STG_E_PATHNOTFOUND : StorageResultOf(errno, STG_E_ACCESSDENIED);
    if (found)
        *found = TargetOf(std::move(target), exists ? &status : nullptr);
    return S_OK;
}

HRESULT ReplacementFile::Create(const std::string& path, std::optional<Target> checked)
{
    Discard();
    m_path = path;
    Target target = checked ? std::move(*checked) : TargetAt(path);
    m_target = std::move(target.path);

    const mode_t permissions = target.exists ? CreationPermissionsFor(target.mode) : DEFFILEMODE;
    struct stat created;
    QOR_RETURN_IF_FAILED(CreateLocked(FolderViewOf(m_target), permissions, created));

    const HRESULT result = target.exists ? CopyOwnerAndPermissions(target, created, m_file.Descriptor()) : S_OK;
    if (FAILED(result))
        Discard();
    return result;
}

HRESULT ReplacementFile::CreateLocked(std::string_view folder, unsigned permissions, struct stat& created)
{
    // A cleaner may open the new file before it is locked, and remove it: the name then no longer leads to it.
    for (int attempt = 0; attempt < kMostCreations; ++attempt) {
        m_temporary = TemporaryPathIn(folder);
        // Copied before the file exists, so that nothing can fail between its making and its closing by `file`.
        std::string name = m_path;
        const int descriptor = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor < 0)
            return StorageResultOf(errno, STG_E_WRITEFAULT);
        PosixFile file(descriptor, std::move(name));
        LockWhileWritten(descriptor);
        if (IsStillNamed(descriptor, AT_FDCWD, m_temporary.c_str(), created)) {
            m_file = std::move(file);
            return S_OK;
        }
    }
    return STG_E_WRITEFAULT;
}

bool ReplacementFile::IsTemporaryName(const std::string& name)
{
    return IsReplacementName(name);
}

HRESULT ReplacementFile::Publish(PosixFile& published)
{
    QOR_RETURN_IF_FAILED(m_file.Sync());
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Rename, m_path));
    // What needs memory comes before the rename: a save that runs out of it leaves the old file, and once renamed
    // nothing stops the new one from being synced.
    std::string folder = FolderOf(m_target);
    PendingFolderSyncs& pending = t_pendingFolderSyncs;
    const bool deferred = pending.depth > 0;
    const bool known = deferred && std::ranges::find(pending.folders, folder) != pending.folders.end();
    if (deferred && !known)
        pending.folders.reserve(pending.folders.size() + 1);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return StorageResultOf(errno, STG_E_WRITEFAULT);
    ::flock(m_file.Descriptor(), LOCK_UN);
    published = std::move(m_file);

    if (deferred) {
        if (!known)
            pending.folders.push_back(std::move(folder));
        return S_OK;
    }
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::SyncFolder, m_path));
    return SyncFolder(folder);
}

void ReplacementFile::Discard() noexcept
{
    if (!IsPending())
        return;
    ::unlink(m_temporary.c_str());
    m_file = {};
    // A save that fails syncs no folder, and so removes nothing there: the folder is swept now, so that what saves
    // which died left there, taking the room that this one lacked perhaps, does not fail the next save too. A discard
    // is the way out of a failed save, often as it ends: where memory has run out the sweep waits for the next save.
    std::string folder;
    try {
        folder = FolderOf(m_target);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); descriptor >= 0) {
        try {
            ReplacementSweeps::Instance().SweepIfDue(folder, descriptor);
        } catch (const std::bad_alloc&) {
        }
        ::close(descriptor);
    }
}

FolderSyncs::FolderSyncs()
    : m_outermost(t_pendingFolderSyncs.depth++ == 0)
{
}

FolderSyncs::~FolderSyncs()
{
    static_cast<void>(Finish());  // a caller that wants the answer has asked for it; this is the way out
    --t_pendingFolderSyncs.depth;
}

HRESULT FolderSyncs::Finish()
{
    if (!m_outermost)
        return S_OK;
    HRESULT result = S_OK;
    for (const std::string& folder : std::exchange(t_pendingFolderSyncs.folders, {})) {
        HRESULT synced = FileFaults::Check(FileOperation::SyncFolder, folder);
        if (SUCCEEDED(synced))
            synced = SyncFolder(folder);
        if (SUCCEEDED(result))
            result = synced;
    }
    return result;
}

}  // namespace varnholt
