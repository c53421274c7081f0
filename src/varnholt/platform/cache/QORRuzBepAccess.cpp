/*
 * Opens connections to resources, trying the cache's entry before the vault. With local caching
 * enabled, content is fetched into the cache and read from there; otherwise a miss goes straight
 * to the vault. The batch call runs the single one for each context and remembers the first
 * failure.
 */
#include "varnholt/platform/cache/QORRuzBepAccess.h"

#include "varnholt/platform/cache/StreamCache.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

namespace {

HRESULT Connect(const QORRuzBepUrlUsageLoadingCtx& context, std::unique_ptr<QORHovURLConnection>& connection)
{
    varnholt::StreamCache& cache = varnholt::StreamCache::Instance();
    const QORRuzResourceReference& resource = context.GetResource();
    if (context.IsLocalVaultCachingEnabled()) {
        varnholt::CacheEntry entry;
        QOR_RETURN_IF_FAILED(cache.FindOrFetch(resource, entry));
        return entry.Connect(connection);
    }
    if (const std::optional<varnholt::CacheEntry> entry = cache.Find(resource))
        return entry->Connect(connection);

    std::uint64_t size = 0;
    // Acts as a check that the vault can supply the content; the size itself is not used.
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::GetStreamSize(resource.url, size));
    return QORHovUrlAndStreamManager::OpenConnection(resource.url, connection);
}

}  // namespace

HRESULT QORRuzBepAccess::OpenConnection(const QORRuzBepUrlUsageLoadingCtx& context)
{
    std::unique_ptr<QORHovURLConnection> connection;
    const HRESULT result = Connect(context, connection);
    // Done on failure too, so that the holder does not keep a connection from an earlier call.
    context.GetURLConnectionHolder().SetConnection(std::move(connection));
    return result;
}

HRESULT QORRuzBepAccess::OpenConnections(std::span<const QORRef<QORRuzBepUrlUsageLoadingCtx>> contexts)
{
    HRESULT firstFailure = S_OK;
    for (const QORRef<QORRuzBepUrlUsageLoadingCtx>& context : contexts) {
        const HRESULT result = context ? OpenConnection(*context) : E_INVALIDARG;
        // Later results are ignored once one has failed, but the loop goes on opening.
        if (SUCCEEDED(firstFailure))
            firstFailure = result;
    }
    return firstFailure;
}
