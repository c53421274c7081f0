#pragma once

#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <memory>
#include <unordered_map>

/// What a stream management context is opened for. Both kinds work alike.
enum class QORRuzStreamMgtKind { Cache = 3, Vault = 4 };

/// Runs the transactions that write streams: into the cache first, and from there to the vault.
///
/// A context is named by the uuid of its transaction, which may be used again after the end. Every operation but the
/// first gives E_UNEXPECTED when no context of that name is open.
class QORRuzTarvIOTransactionsManager {
public:
    static QORRuzTarvIOTransactionsManager& GetTarvIoTransactionManager();

    /// E_UNEXPECTED when one of that name is open.
    [[nodiscard]] HRESULT NewStreamMgtContext(QORRuzStreamMgtKind kind, const QORUuid& transaction);

    [[nodiscard]] HRESULT DeclareStream(const QORUuid& transaction, QORRuzBepUrlUsageSavingCtx& stream);
    /// Puts a writable connection into the holder of each stream declared since the last call.
    [[nodiscard]] HRESULT PrepareInCache(const QORUuid& transaction);

    /// Copies the context's entries to their addresses; without it they exist only in the cache.
    [[nodiscard]] HRESULT CommunicateWithVault(const QORUuid& transaction);
    /// Keeps the context's entries beyond its end.
    [[nodiscard]] HRESULT FlushToPersistentCache(const QORUuid& transaction);
    /// Drops what was not flushed. The context stays open, so this may be called again.
    [[nodiscard]] HRESULT AbortStreamMgtContext(const QORUuid& transaction);
    /// Drops what was not flushed, and closes the context.
    [[nodiscard]] HRESULT EndStreamMgtContext(const QORUuid& transaction);

private:
    class Context;
    friend QORRuzTarvIOTransactionsManager* varnholt::NeverFreed<QORRuzTarvIOTransactionsManager>();

    QORRuzTarvIOTransactionsManager();
    ~QORRuzTarvIOTransactionsManager();

    template <class Function>
    [[nodiscard]] HRESULT WithContext(const QORUuid& transaction, Function function);

    std::unordered_map<QORUuid, std::unique_ptr<Context>> m_contexts;
};

/// Groups the input and output of one operation. Each stream is read when it is asked for, so it has no effect.
class QORRuzPowerIOAutoTransaction {
public:
    QORRuzPowerIOAutoTransaction() {}
    QORRuzPowerIOAutoTransaction(const QORRuzPowerIOAutoTransaction&) = delete;
    QORRuzPowerIOAutoTransaction& operator=(const QORRuzPowerIOAutoTransaction&) = delete;
};
