#pragma once

#include "varnholt/platform/cache/QORRuzResourceReference.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"

#include <cstdint>
#include <memory>
#include <utility>

/// Receives, and owns, the connection that is opened for a context.
class QORRuzHovURLConnectionHolder : public QORQuvSharable {
public:
    /// Null until one is opened.
    QORHovURLConnection* GetConnection() const { return m_connection.get(); }
    void SetConnection(std::unique_ptr<QORHovURLConnection> connection) { m_connection = std::move(connection); }

private:
    std::unique_ptr<QORHovURLConnection> m_connection;
};

/// A stream that is to be loaded or saved, and the holder that is to receive the connection on it.
class QORRuzBepUrlUsageCtx : public QORQuvSharable {
public:
    /// Without a holder, the context makes its own.
    QORRuzBepUrlUsageCtx(QORRuzResourceReference resource, QORRuzHovURLConnectionHolder* holder = nullptr);
    QORRuzBepUrlUsageCtx(const QORHovUrl& url, int stamp, const QORUnicodeString& lateType,
                         QORRuzHovURLConnectionHolder* holder);

    const QORRuzResourceReference& GetResource() const { return m_resource; }
    [[nodiscard]] HRESULT GetUrlToBeOpened(QORHovUrl& url, int& stamp) const;
    QORRuzHovURLConnectionHolder& GetURLConnectionHolder() const { return *m_holder; }
    /// The holder's connection; may be null.
    QORHovURLConnection* GetConnection() const { return m_holder->GetConnection(); }

private:
    QORRuzResourceReference m_resource;
    QORRef<QORRuzHovURLConnectionHolder> m_holder;
};

/// A stream to load. Two are equal, by `Hash` and `Cmp`, when their address, stamp and late type are.
class QORRuzBepUrlUsageLoadingCtx : public QORRuzBepUrlUsageCtx {
public:
    using QORRuzBepUrlUsageCtx::QORRuzBepUrlUsageCtx;

    /// The size that the repository has recorded for the stream.
    void SetStreamSize(std::uint64_t size) { m_streamSize = size; }
    std::uint64_t GetStreamSize() const { return m_streamSize; }

    /// Whether content that comes from the vault is entered in the cache.
    void EnableLocalVaultCaching(bool enable = true) { m_caching = enable; }
    bool IsLocalVaultCachingEnabled() const { return m_caching; }

    unsigned Hash() const override;
    int Cmp(const QORQuvSharable& other) const override;

private:
    std::uint64_t m_streamSize = 0;
    bool m_caching = false;
};

/// A stream to write into the cache under the context's address and stamp.
class QORRuzBepUrlUsageSavingCtx : public QORRuzBepUrlUsageCtx {
public:
    using QORRuzBepUrlUsageCtx::QORRuzBepUrlUsageCtx;

    /// Says that the context's own address has the content already, and that it is to be entered under `destination`.
    void SetUrlToUpdate(const QORHovUrl& destination) { m_urlToUpdate = destination; }
    const QORHovUrl& GetUrlToUpdate() const { return m_urlToUpdate; }

private:
    QORHovUrl m_urlToUpdate;
};

/// A large file to save without the cache: the file of the index address is hard-linked at the context's address.
class QORRuzBepNoCacheUrlUsageSavingCtx : public QORRuzBepUrlUsageSavingCtx {
public:
    QORRuzBepNoCacheUrlUsageSavingCtx(const QORHovUrl& url, int stamp, const QORUnicodeString& lateType,
                                      QORRuzHovURLConnectionHolder* holder, QORHovUrl indexUrl);

    const QORHovUrl& GetIndexUrl() const { return m_indexUrl; }

private:
    QORHovUrl m_indexUrl;
};
