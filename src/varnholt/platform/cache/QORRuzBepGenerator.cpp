/*
 * Generates new cache entries from streamers and rolls them back as a group when something fails.
 * Each entry is begun, recorded in the innermost transaction, written, kept, and marked as
 * unsaved, in that order. Transactions form a shared stack, so a batch run inside a caller's
 * transaction can still be undone by the caller.
 */
#include "varnholt/platform/cache/QORRuzBepGenerator.h"

#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/StreamCache.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/LockBytes.h"

#include <utility>

using namespace varnholt;

namespace {

/// The entries generated in each open transaction, the innermost last.
std::vector<std::vector<CacheEntry>>& Transactions()
{
    static std::vector<std::vector<CacheEntry>> transactions;
    return transactions;
}

HRESULT Write(QORRuzFileStreamer& streamer, const QORHovURLConnection& connection)
{
    QORRef<QORILockBytes2> target;
    QOR_RETURN_IF_FAILED(connection.GetILockBytes2(target));
    LockBytesOpening writing;
    QOR_RETURN_IF_FAILED(writing.Open(*target, STGM_READWRITE));
    QOR_RETURN_IF_FAILED(streamer.Stream(*target));
    // Closing can fail as well, so its result decides whether the entry counts as written.
    return writing.Close();
}

[[nodiscard]] HRESULT Generate(QORRuzFileStreamer& streamer, QORRef<QORRuzBepUrlUsageCtx>& context)
{
    StreamCache& cache = StreamCache::Instance();
    QORRuzResourceReference resource{.url = {}, .lateType = streamer.GetType()};
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(resource.url));
    CacheEntry entry;
    QOR_RETURN_IF_FAILED(cache.Begin(resource, entry));
    // Recorded before anything is written, so that a failure in any step below still gets the
    // entry dropped.
    Transactions().back().push_back(entry);

    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(entry.Connect(connection));
    QOR_RETURN_IF_FAILED(Write(streamer, *connection));
    QOR_RETURN_IF_FAILED(cache.Keep(entry));
    cache.UnsavedGeneratedFiles().insert(entry.file);

    context = QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(resource);
    context->GetURLConnectionHolder().SetConnection(std::move(connection));
    return S_OK;
}

}  // namespace

HRESULT QORRuzBepGenerator::StreamsFilesInCache(std::span<const QORRef<QORRuzFileStreamer>> streamers,
                                                std::vector<QORRef<QORRuzBepUrlUsageCtx>>& contexts)
{
    contexts.clear();
    // Stays true until the whole batch is done, so every early return rolls back.
    bool failed = true;
    QOR_RETURN_IF_FAILED(StartTransaction());
    const ScopeExit stop([&] { static_cast<void>(StopTransaction(failed)); });  // the generation's result is the answer

    // Declared after the guard and so destroyed before it runs: on failure these contexts are
    // released before their entries are dropped.
    std::vector<QORRef<QORRuzBepUrlUsageCtx>> generated;
    for (const QORRef<QORRuzFileStreamer>& streamer : streamers)
        QOR_RETURN_IF_FAILED(streamer ? Generate(*streamer, generated.emplace_back()) : E_INVALIDARG);
    // Handed over only when every streamer has succeeded; otherwise the caller's list stays empty.
    contexts = std::move(generated);
    failed = false;
    return S_OK;
}

HRESULT QORRuzBepGenerator::CheckUrlHasBeenCorrectlyStreamedInCache(const QORHovURLConnection& connection)
{
    QORHovUrl url;
    return YesOrNo(SUCCEEDED(connection.GetUrl(url)) && url.IsNativePath()
                   && StreamCache::Instance().UnsavedGeneratedFiles().contains(url.GetText().ToStdString()));
}

HRESULT QORRuzBepGenerator::StartTransaction()
{
    Transactions().emplace_back();
    return S_OK;
}

HRESULT QORRuzBepGenerator::StopTransaction(bool failed)
{
    if (Transactions().empty())
        return E_UNEXPECTED;
    // Taken off the stack before the loop, so that back() below means the enclosing transaction.
    const std::vector<CacheEntry> entries = std::move(Transactions().back());
    Transactions().pop_back();

    for (const CacheEntry& entry : entries) {
        if (failed)
            StreamCache::Instance().Drop(entry);
        else if (!Transactions().empty())
            Transactions().back().push_back(entry);
    }
    return S_OK;
}
