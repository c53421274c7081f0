/*
 * Answers questions about cached streams and hands out file addresses, as a stateless layer over
 * `StreamCache` and the vault's file helpers. Lookups go to the one cache instance; temporary
 * files go to a folder of their own and never become cache entries. Outputs are reset or replaced
 * on failure too, so a caller does not keep a stale address or digest.
 */
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"

#include "varnholt/platform/cache/StreamCache.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <string>
#include <utility>

using namespace varnholt;

namespace {

constexpr std::string_view kTemporaryCacheFolder = "TemporaryCache";

// Reads in blocks of 64 KiB, so that a large file is not held in memory whole. `digest` is
// assigned only after the whole file has been read.
[[nodiscard]] HRESULT DigestFile(const std::string& path, QORMD5& digest)
{
    PosixFile file;
    QOR_RETURN_IF_FAILED(file.OpenForReading(path));
    QORMD5::Builder builder;
    std::vector<std::uint8_t> block(std::size_t{64} * 1024);
    std::size_t read = 0;
    // A short read marks the end. A file of 100 KiB takes two reads, of 64 and 36 KiB; one of
    // exactly 64 KiB takes a second read that returns nothing. The test on offset 0 lets the first
    // read happen.
    for (std::uint64_t offset = 0; offset == 0 || read == block.size(); offset += block.size()) {
        QOR_RETURN_IF_FAILED(file.ReadAt(offset, block.data(), block.size(), read));
        builder.Update({block.data(), read});
    }
    digest = builder.Finish();
    return S_OK;
}

}  // namespace

// Stamp 0 is no wildcard here: it matches only an entry that was itself made without a stamp.
bool QORRuzExposedCacheServices::HasThisURLBeenStreamed(const QORHovUrl& url, int stamp,
                                                        const QORUnicodeString& lateType)
{
    return StreamCache::Instance().FindExactly({url, stamp, lateType}).has_value();
}

HRESULT QORRuzExposedCacheServices::FromIndexedUrlToPWCachedUrl(const QORHovUrl& url, const QORUnicodeString& lateType,
                                                                int stamp, QORHovUrl& cached)
{
    CacheEntry entry;
    const HRESULT result = StreamCache::Instance().FindOrFetch({url, stamp, lateType}, entry);
    // The entry is read only on success, as a failed fetch has dropped its file.
    cached = SUCCEEDED(result) ? vault::NativeUrl(entry.file) : QORHovUrl();
    return result;
}

// Only the name is made here; creating the file is left to the caller.
HRESULT QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(QORHovUrl& url)
{
    url = {};
    std::string folder;
    QOR_RETURN_IF_FAILED(vault::GetPrivateFolder(kTemporaryCacheFolder, folder));
    url = vault::NativeUrl(folder + "/" + RandomFileName());
    return S_OK;
}

HRESULT QORRuzExposedCacheServices::ProjectUrlConnectionToTemporaryCache(const QORHovURLConnection& connection,
                                                                         const QORUnicodeString& fileName,
                                                                         QORHovUrl& projected)
{
    projected = {};
    // The name is appended to a path below, so it has to be a plain one that cannot lead to
    // another folder.
    if (!vault::IsPlainFileName(fileName))
        return E_INVALIDARG;
    QORRef<QORILockBytes2> source;
    QOR_RETURN_IF_FAILED(connection.GetILockBytes2(source));

    std::string path;
    // A fresh folder for each call lets two projections with the same file name exist side by
    // side.
    QOR_RETURN_IF_FAILED(vault::MakeFreshFolder(kTemporaryCacheFolder, path));
    path.append("/").append(fileName.View());
    QORRef<QORILockBytes2> target;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(path, target));

    const HRESULT result = QORHovUrlAndStreamManager::CopyILB2ToILB2(source.Get(), target.Get());
    if (SUCCEEDED(result))
        projected = vault::NativeUrl(path);
    else
        static_cast<void>(vault::RemovePrivateFile(path));  // on the way out of a failure, whose result is the answer
    return result;
}

HRESULT QORRuzExposedCacheServices::SupportHardLink(const QORHovUrl& url)
{
    return QORHovUrlAndStreamManager::SupportLargeFile(url);
}

HRESULT QORRuzExposedCacheServices::GetMD5sInCache(std::span<const QORRuzResourceReference> resources,
                                                   std::vector<QORMD5>& digests)
{
    digests.clear();
    std::vector<QORMD5> found(resources.size(), QORMD5::DEFAULT_QORMD5);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // `Find` is lenient, unlike `FindExactly`: stamp 0 takes the highest stamp, and a stamp
        // that is absent falls back to the entry without one.
        if (const std::optional<CacheEntry> entry = StreamCache::Instance().Find(resources[i]))
            QOR_RETURN_IF_FAILED(DigestFile(entry->file, found[i]));
    }
    // The results are handed over only when every file could be read, so after a failure `digests`
    // is empty and not partly filled.
    digests = std::move(found);
    return S_OK;
}
