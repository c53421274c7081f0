/*
 * Stores stream contents as files, found by address and stamp. `Begin` names a file and lists it
 * as pending, the caller writes it, and `Keep` or `Drop` then settles it. Kept entries are found
 * on disk through their markers, so they outlast the process, while pending ones are known only to
 * this instance. All lookups go through `FilesByStamp`, which merges the two; `FindOrFetch` runs
 * the whole sequence itself when nothing is found.
 */
#include "varnholt/platform/cache/StreamCache.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

// The entries of an address share a folder. A kept one has a marker there: a symbolic link to its file, named by the
// stamp in decimal.

namespace varnholt {
namespace {

[[nodiscard]] HRESULT GetFolderOf(const QORHovUrl& url, std::string& folder)
{
    if (!url.IsSet())
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(vault::GetChosenFolder(QORHovEnv::env.cacheFolder, "VARNHOLT_CACHE_FOLDER", "Cache", folder));
    folder += "/" + vault::DigestOf(url);
    return S_OK;
}

// For an entry with stamp 7 in the file "F/a.x" this is "F/7".
fs::path MarkerOf(const CacheEntry& entry)
{
    return fs::path(entry.file).replace_filename(std::to_string(entry.resource.stamp));
}

/// Empty when there is no such marker, or when it leads out of its folder.
std::string FileMarkedBy(fs::path marker)
{
    // Reading fails for anything but a symbolic link, so ordinary files give an empty result. The
    // check for a plain name matters because `Keep` deletes the file that an old marker leads to.
    std::error_code error;
    const fs::path name = fs::read_symlink(marker, error);
    return !error && vault::IsPlainFileName(name.native()) ? marker.replace_filename(name).native() : std::string();
}

}  // namespace

HRESULT CacheEntry::Connect(std::unique_ptr<QORHovURLConnection>& connection) const
{
    return QORHovURLConnection::OpenOnFile(vault::NativeUrl(file), resource.url, connection);
}

StreamCache& StreamCache::Instance()
{
    static auto* const instance = varnholt::NeverFreed<StreamCache>();  // a session may end during exit
    return *instance;
}

// Makes the folder but not the file. Each call takes a new random name, so a second entry for the
// same address and stamp does not overwrite the first.
HRESULT StreamCache::Begin(const QORRuzResourceReference& resource, CacheEntry& entry)
{
    std::string folder;
    QOR_RETURN_IF_FAILED(GetFolderOf(resource.url, folder));
    QOR_RETURN_IF_FAILED(MakeDirectories(folder));
    entry = {resource, folder + "/" + RandomFileName() + "." + vault::FileNameEnding(resource.lateType)};
    m_pending[resource.url].push_back(entry);
    return S_OK;
}

HRESULT StreamCache::Keep(const CacheEntry& entry)
{
    if (!IsRegularFile(entry.file))
        return STG_E_FILENOTFOUND;
    const fs::path marker = MarkerOf(entry);
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Rename, marker));
    // Has to be read before the rename, which replaces the marker and with it the only trace of
    // the old file.
    const std::string replaced = FileMarkedBy(marker);

    std::error_code error;
    const std::string newMarker = entry.file + ".marker";
    // The link is made under another name because creating it over an existing marker would fail.
    // The rename then replaces the old marker in one step, so a lookup meets either the old
    // content or the new. The target is a bare file name, relative to the folder.
    fs::create_symlink(fs::path(entry.file).filename(), newMarker, error);
    if (!error)
        fs::rename(newMarker, marker, error);
    if (error) {
        static_cast<void>(vault::RemoveFile(newMarker));  // on the way out of a failure, whose result is the answer
        return StorageResultOf(error.value(), STG_E_WRITEFAULT);
    }

    // Only a successful entry stops being pending; after a failure it can still be dropped or kept
    // again.
    ForgetPending(entry);
    // Keeping the same entry twice finds its own file as the replaced one, which must survive. A
    // file in use is left alone.
    if (!replaced.empty() && replaced != entry.file && !vault::IsInUse(replaced))
        static_cast<void>(vault::RemoveFile(replaced));  // no longer marked: a file left behind is only space
    return S_OK;
}

void StreamCache::Drop(const CacheEntry& entry)
{
    // Deleting is best effort: a file left behind is only space, and a marker of a deleted file finds nothing.
    const fs::path marker = MarkerOf(entry);
    // The marker may belong to another entry that was kept under the same stamp, and that one must
    // stay findable.
    if (FileMarkedBy(marker) == entry.file)
        static_cast<void>(vault::RemoveFile(marker));
    static_cast<void>(vault::RemoveFile(entry.file));
    ForgetPending(entry);
    m_unsavedGenerated.erase(entry.file);

    std::error_code stillHoldsEntries;
    // Another pending entry may not have written its file yet and still needs the folder.
    // Otherwise removal is simply tried, and it fails harmlessly while the folder has contents.
    if (!m_pending.contains(entry.resource.url))
        fs::remove(marker.parent_path(), stillHoldsEntries);
}

// Matches by file, since several entries may share address and stamp. An emptied list is erased,
// as `Drop` takes the mere presence of an address to mean that entries are pending.
void StreamCache::ForgetPending(const CacheEntry& entry)
{
    std::vector<CacheEntry>& pending = m_pending[entry.resource.url];
    std::erase_if(pending, [&](const CacheEntry& other) { return other.file == entry.file; });
    if (pending.empty())
        m_pending.erase(entry.resource.url);
}

std::map<int, std::string> StreamCache::FilesByStamp(const QORHovUrl& url) const
{
    std::map<int, std::string> files;
    const auto enter = [&](int stamp, const std::string& file) {
        // Skips markers whose file is gone and pending entries whose file has not been written
        // yet.
        if (IsRegularFile(file))
            files[stamp] = file;
    };

    std::string folder;
    if (FAILED(GetFolderOf(url, folder)))
        return files;
    std::error_code error;
    for (fs::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        if (const std::optional<int> stamp = QORUnicodeString(item->path().filename().native()).ToInt())
            enter(*stamp, FileMarkedBy(item->path()));
    }

    // Entered after the markers, so a pending file hides a kept one with the same stamp, and the
    // latest begun wins among pending ones.
    if (const auto pending = m_pending.find(url); pending != m_pending.end()) {
        for (const CacheEntry& entry : pending->second)
            enter(entry.resource.stamp, entry.file);
    }
    return files;
}

std::optional<CacheEntry> StreamCache::FindExactly(const QORRuzResourceReference& resource) const
{
    const std::map<int, std::string> files = FilesByStamp(resource.url);
    const auto found = files.find(resource.stamp);
    return found != files.end() ? std::optional(CacheEntry{resource, found->second}) : std::nullopt;
}

std::optional<CacheEntry> StreamCache::Find(const QORRuzResourceReference& resource) const
{
    constexpr int kNoStamp = QORRuzResourceReference::kNoStamp;
    const std::map<int, std::string> files = FilesByStamp(resource.url);
    if (files.empty())
        return std::nullopt;

    // With stamps 0, 5 and 7 present, a request for 0 gives 7, one for 5 gives 5, and one for 6
    // falls back to 0. With only 5 and 7, the request for 6 finds nothing. `std::prev` relies on
    // the check for an empty map above.
    auto found = resource.stamp == kNoStamp ? std::prev(files.end()) : files.find(resource.stamp);
    if (found == files.end())
        found = files.find(kNoStamp);
    if (found == files.end())
        return std::nullopt;
    // Carries the stamp that was found, which may differ from the one asked for.
    return CacheEntry{{resource.url, found->first, resource.lateType}, found->second};
}

HRESULT StreamCache::FindOrFetch(const QORRuzResourceReference& resource, CacheEntry& entry)
{
    if (const std::optional<CacheEntry> found = Find(resource)) {
        entry = *found;
        return S_OK;
    }

    // The fetched content is entered under the stamp that was asked for. A failed copy or `Keep`
    // drops the entry again, so that no partial file can be found later.
    QOR_RETURN_IF_FAILED(Begin(resource, entry));
    HRESULT result = QORHovUrlAndStreamManager::CopyUrlToUrl(resource.url, vault::NativeUrl(entry.file));
    if (SUCCEEDED(result))
        result = Keep(entry);
    if (FAILED(result))
        Drop(entry);
    return result;
}

}  // namespace varnholt
