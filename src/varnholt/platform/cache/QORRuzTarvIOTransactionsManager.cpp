/*
 * Runs each write transaction through a `Context` found by its uuid. Streams are declared, then
 * prepared, which gives each a connection to write to; after writing, the entries can be uploaded
 * to their addresses, kept in the cache, or both. Ending the context aborts it first, so whatever
 * was not kept is dropped. Upload and flush work on the list that an abort empties, and must
 * therefore come before it.
 */
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"

#include "varnholt/platform/cache/StreamCache.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace varnholt;

class QORRuzTarvIOTransactionsManager::Context {
public:
    [[nodiscard]] HRESULT Declare(QORRuzBepUrlUsageSavingCtx& stream)
    {
        if (!stream.GetResource().url.IsSet())
            return E_INVALIDARG;
        // The list holds a reference, so the stream stays alive until it is prepared or the
        // context is aborted.
        m_declared.emplace_back(&stream);
        return S_OK;
    }

    [[nodiscard]] HRESULT Prepare()
    {
        // The list is emptied before the work starts. If the second of three streams fails, the
        // third is not prepared, and a further call does not try either of them again.
        for (const QORRef<QORRuzBepUrlUsageSavingCtx>& stream : std::exchange(m_declared, {})) {
            std::unique_ptr<QORHovURLConnection> connection;
            const HRESULT result = Connect(*stream, connection);
            // The holder is set before the result is checked, so after a failure it does not go on
            // holding a connection from earlier use.
            stream->GetURLConnectionHolder().SetConnection(std::move(connection));
            QOR_RETURN_IF_FAILED(result);
        }
        return S_OK;
    }

    [[nodiscard]] HRESULT Upload()
    {
        for (Written& written : m_written) {
            if (written.uploaded)
                continue;
            QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::CopyUrlToUrl(vault::NativeUrl(written.entry.file),
                                                                         written.entry.resource.url));
            // Marked one by one, so a repeated call after a failure goes on with the entry that
            // failed and does not copy the earlier ones again.
            written.uploaded = true;
            m_cache.UnsavedGeneratedFiles().erase(written.sourceFile);
        }
        // Reached only when every entry has been copied. From here on an abort leaves the new
        // links in place.
        m_newLinks.clear();
        return S_OK;
    }

    [[nodiscard]] HRESULT Flush()
    {
        for (Written& written : m_written) {
            if (written.kept)
                continue;
            // Entries kept before a failure stay kept: the flag makes a repeated call skip them
            // and an abort spare them.
            QOR_RETURN_IF_FAILED(m_cache.Keep(written.entry));
            written.kept = true;
            m_cache.UnsavedGeneratedFiles().erase(written.sourceFile);
        }
        m_newLinks.clear();
        return S_OK;
    }

    [[nodiscard]] HRESULT Abort()
    {
        // Streams that were declared but not prepared have no files yet, so forgetting them is
        // enough.
        m_declared.clear();
        // Kept entries leave the list too, though their files stay. A later upload would find
        // nothing to copy.
        for (const Written& written : std::exchange(m_written, {})) {
            if (!written.kept)
                m_cache.Drop(written.entry);
        }
        for (const std::string& link : std::exchange(m_newLinks, {}))
            static_cast<void>(vault::RemoveFile(link));  // a link left behind is only space
        return S_OK;
    }

private:
    struct Written {
        CacheEntry entry;
        std::string sourceFile;  ///< The cached content that it was made from, if any.
        bool uploaded = false;
        bool kept = false;
    };

    [[nodiscard]] HRESULT Connect(const QORRuzBepUrlUsageSavingCtx& stream,
                                  std::unique_ptr<QORHovURLConnection>& connection)
    {
        // Large files are told apart by their type and bypass the cache. They get no `Written`
        // record, so upload and flush do not touch them, and their address to update is not looked
        // at.
        if (const auto* largeFile = dynamic_cast<const QORRuzBepNoCacheUrlUsageSavingCtx*>(&stream)) {
            QOR_RETURN_IF_FAILED(LinkAtDestination(*largeFile));
            return QORHovUrlAndStreamManager::OpenConnection(stream.GetResource().url, connection);
        }

        Written written;
        QOR_RETURN_IF_FAILED(stream.GetUrlToUpdate().IsSet() ? EnterUnderDestination(stream, written)
                                                             : m_cache.Begin(stream.GetResource(), written.entry));
        // The entry is recorded before its connection is opened, so that an abort also drops it
        // when opening fails.
        return m_written.emplace_back(std::move(written)).entry.Connect(connection);
    }

    [[nodiscard]] HRESULT EnterUnderDestination(const QORRuzBepUrlUsageSavingCtx& stream, Written& written)
    {
        CacheEntry source;
        QOR_RETURN_IF_FAILED(m_cache.FindOrFetch(stream.GetResource(), source));
        // Only the address changes. Content at address A with stamp 7, to be entered under B,
        // becomes an entry of B with stamp 7 and the same late type.
        QORRuzResourceReference destination = stream.GetResource();
        destination.url = stream.GetUrlToUpdate();
        QOR_RETURN_IF_FAILED(m_cache.Begin(destination, written.entry));

        written.sourceFile = source.file;
        const HRESULT result = vault::LinkFile(source.file, written.entry.file);
        // The entry is not yet in `m_written`, where an abort would find it, so it has to be
        // dropped here.
        if (FAILED(result))
            m_cache.Drop(written.entry);
        return result;
    }

    [[nodiscard]] HRESULT LinkAtDestination(const QORRuzBepNoCacheUrlUsageSavingCtx& stream)
    {
        std::string source;
        std::string destination;
        QOR_RETURN_IF_FAILED(vault::GetFileOf(stream.GetIndexUrl(), source));
        QOR_RETURN_IF_FAILED(vault::GetFileOf(stream.GetResource().url, destination));
        // Has to be asked before linking, since afterwards the file exists in either case. Only
        // links that are new are noted, so an abort does not delete a destination that was there
        // before.
        const bool isNew = !IsRegularFile(destination);
        QOR_RETURN_IF_FAILED(vault::LinkFile(source, destination));
        if (isNew)
            m_newLinks.push_back(destination);
        return S_OK;
    }

    StreamCache& m_cache = StreamCache::Instance();
    std::vector<QORRef<QORRuzBepUrlUsageSavingCtx>> m_declared;
    std::vector<Written> m_written;
    std::vector<std::string> m_newLinks;
};

// Defined here because destroying the map's `unique_ptr` values needs the complete `Context`.
QORRuzTarvIOTransactionsManager::QORRuzTarvIOTransactionsManager() = default;
QORRuzTarvIOTransactionsManager::~QORRuzTarvIOTransactionsManager() = default;

QORRuzTarvIOTransactionsManager& QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager()
{
    static auto* const manager =
        varnholt::NeverFreed<QORRuzTarvIOTransactionsManager>();  // a session may end during exit
    return *manager;
}

// The one place where a name is resolved. `std::invoke` accepts the member function pointers as
// well as the lambda of `DeclareStream`.
template <class Function>
HRESULT QORRuzTarvIOTransactionsManager::WithContext(const QORUuid& transaction, Function function)
{
    const auto found = m_contexts.find(transaction);
    return found != m_contexts.end() ? std::invoke(function, *found->second) : E_UNEXPECTED;
}

HRESULT QORRuzTarvIOTransactionsManager::NewStreamMgtContext(QORRuzStreamMgtKind, const QORUuid& transaction)
{
    // When the name is taken, `try_emplace` leaves the open context as it is and the new one is
    // discarded.
    return m_contexts.try_emplace(transaction, std::make_unique<Context>()).second ? S_OK : E_UNEXPECTED;
}

HRESULT QORRuzTarvIOTransactionsManager::DeclareStream(const QORUuid& transaction, QORRuzBepUrlUsageSavingCtx& stream)
{
    return WithContext(transaction, [&](Context& context) { return context.Declare(stream); });
}

HRESULT QORRuzTarvIOTransactionsManager::PrepareInCache(const QORUuid& transaction)
{
    return WithContext(transaction, &Context::Prepare);
}

HRESULT QORRuzTarvIOTransactionsManager::CommunicateWithVault(const QORUuid& transaction)
{
    return WithContext(transaction, &Context::Upload);
}

HRESULT QORRuzTarvIOTransactionsManager::FlushToPersistentCache(const QORUuid& transaction)
{
    return WithContext(transaction, &Context::Flush);
}

HRESULT QORRuzTarvIOTransactionsManager::AbortStreamMgtContext(const QORUuid& transaction)
{
    return WithContext(transaction, &Context::Abort);
}

HRESULT QORRuzTarvIOTransactionsManager::EndStreamMgtContext(const QORUuid& transaction)
{
    // An unknown name returns here with E_UNEXPECTED. For an open context the abort gives S_OK, so
    // it is then erased.
    QOR_RETURN_IF_FAILED(AbortStreamMgtContext(transaction));
    m_contexts.erase(transaction);
    return S_OK;
}
