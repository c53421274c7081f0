#pragma once

#include "varnholt/platform/cache/QORRuzResourceReference.h"
#include "varnholt/platform/text/QORMD5.h"

#include <span>
#include <vector>

class QORHovURLConnection;

class QORRuzExposedCacheServices {
public:
    /// Whether the cache holds the content of exactly that stamp.
    static bool HasThisURLBeenStreamed(const QORHovUrl& url, int stamp, const QORUnicodeString& lateType);

    /// The "file" address of the cached content, which is fetched from the vault when needed.
    [[nodiscard]] static HRESULT FromIndexedUrlToPWCachedUrl(const QORHovUrl& url, const QORUnicodeString& lateType,
                                                             int stamp, QORHovUrl& cached);

    /// A fresh "file" address in the folder "TemporaryCache". The vault's `ReleaseURL` deletes its file.
    [[nodiscard]] static HRESULT RetrieveAnUniqueUrlKey(QORHovUrl& url);
    /// Copies the connection's content to such an address that has the given file name.
    [[nodiscard]] static HRESULT ProjectUrlConnectionToTemporaryCache(const QORHovURLConnection& connection,
                                                                      const QORUnicodeString& fileName,
                                                                      QORHovUrl& projected);

    /// S_OK for the large-file protocols, else S_FALSE.
    [[nodiscard]] static HRESULT SupportHardLink(const QORHovUrl& url);

    /// The digest of each cached content, in order; `QORMD5::DEFAULT_QORMD5` for one that the cache lacks.
    [[nodiscard]] static HRESULT GetMD5sInCache(std::span<const QORRuzResourceReference> resources,
                                                std::vector<QORMD5>& digests);
};
