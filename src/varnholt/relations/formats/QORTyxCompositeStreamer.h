#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <memory>
#include <span>

class QORError;
class QORHovURLConnection;
class QORTyxComponentLinkSetStreamer;
class QORTyxComponentLinkSetUnstreamer;

/// Writes a link container: the links of a component outside any document, and named blobs.
class QORTyxCompositeStreamer {
public:
    /// Writes in memory. `Commit` copies the container to `target`.
    [[nodiscard]] static HRESULT Create(const QORHovUrl& target, std::unique_ptr<QORTyxCompositeStreamer>& streamer);
    [[nodiscard]] static HRESULT CreateFromILB2(QORILockBytes2& lockBytes,
                                                std::unique_ptr<QORTyxCompositeStreamer>& streamer);
    ~QORTyxCompositeStreamer();

    /// An empty blob is not written: S_FALSE.
    [[nodiscard]] HRESULT StreamData(const QORUnicodeString& name, std::span<const std::uint8_t> blob);
    [[nodiscard]] HRESULT StreamLinksTable(QORTyxComponentLinkSetStreamer& links, bool withRelations);
    /// Nothing can be written afterwards.
    [[nodiscard]] HRESULT Commit();

private:
    QORTyxCompositeStreamer() = default;

    QORHovUrl m_target;
    QORRef<QORILockBytes2> m_lockBytes;
    QORRef<QORTyxVirtualStorage> m_storage;
};

/// Reads a link container.
class QORTyxCompositeUnstreamer {
public:
    /// Content that is no container is reported as the incident "CannotOpenQORLnk".
    [[nodiscard]] static HRESULT Create(const QORHovURLConnection& connection,
                                        std::unique_ptr<QORTyxCompositeUnstreamer>& unstreamer);
    [[nodiscard]] static HRESULT Create(const QORHovUrl& url, std::unique_ptr<QORTyxCompositeUnstreamer>& unstreamer);
    ~QORTyxCompositeUnstreamer();

    /// Opens a stream of the vault through the cache.
    [[nodiscard]] static HRESULT OpenConnectionThrowTarvIO(const QORHovUrl& url, int stamp,
                                                           const QORUnicodeString& lateType,
                                                           std::unique_ptr<QORHovURLConnection>& connection);
    /// Makes the error "CannotOpenQORLnk". The diagnostic may be empty.
    static QORRef<QORError> RaiseCannotOpen(const QORUnicodeString& diagnostic);

    [[nodiscard]] HRESULT UnstreamData(QORTyxComponentLinkSetUnstreamer& links);
    /// S_FALSE, and `blob` untouched, when there is none of that name.
    [[nodiscard]] HRESULT UnstreamData(const QORUnicodeString& name, QORBinary& blob);

private:
    explicit QORTyxCompositeUnstreamer(QORRef<QORTyxVirtualStorage> storage);

    QORRef<QORTyxVirtualStorage> m_storage;
};
