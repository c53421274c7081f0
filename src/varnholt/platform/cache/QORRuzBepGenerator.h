#pragma once

#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"

#include <span>
#include <vector>

/// Writes the content of one new entry of the cache.
class QORRuzFileStreamer : public QORQuvSharable {
public:
    /// The lock bytes are empty, and open for writing.
    [[nodiscard]] virtual HRESULT Stream(QORILockBytes2& target) = 0;
    /// The late type of what it writes.
    virtual QORUnicodeString GetType() const = 0;
};

/// Fills the cache with content that has no address in the vault yet.
class QORRuzBepGenerator {
public:
    /// Lets each streamer write a fresh entry, and gives their contexts in order: without stamp, and with a connection
    /// in the holder. The first failure is the result, and then no entry of this call stays.
    [[nodiscard]] static HRESULT StreamsFilesInCache(std::span<const QORRef<QORRuzFileStreamer>> streamers,
                                                     std::vector<QORRef<QORRuzBepUrlUsageCtx>>& contexts);

    /// S_OK only for content that the generator wrote and that is not saved yet; else S_FALSE.
    [[nodiscard]] static HRESULT CheckUrlHasBeenCorrectlyStreamedInCache(const QORHovURLConnection& connection);

    /// Transactions nest. Stopping one as failed drops what was generated since its start; stopping none is
    /// E_UNEXPECTED.
    [[nodiscard]] static HRESULT StartTransaction();
    [[nodiscard]] static HRESULT StopTransaction(bool failed);
};
