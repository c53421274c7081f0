#pragma once

#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"

#include <span>
#include <unordered_set>
#include <vector>

class QORTyxLoadingModeTransitionRequest;
class QORTyxStreamDescriptorObjectImpl;

namespace varnholt {

/// Opens the connections of all the streams that a switch will load, in one batch.
class StreamPrefetch {
public:
    using Context = QORRef<QORRuzBepUrlUsageLoadingCtx>;

    StreamPrefetch();
    ~StreamPrefetch();

    /// Enters the streams that the request loads, and marks those that it loads in addition.
    void PrepareSDsPrefetch(QORTyxLoadingModeTransitionRequest& request);
    /// Appends their contexts to a list instead, and marks nothing.
    static void PrepareSDsPrefetch(QORTyxLoadingModeTransitionRequest& request, std::vector<Context>& contexts);

    /// Takes those of the contexts that have a connection, which is then not opened again. S_FALSE when none has one;
    /// E_UNEXPECTED, and nothing taken, when two are for one stream.
    [[nodiscard]] HRESULT AdoptDownloads(std::span<const Context> contexts);
    bool HasDownloads() const { return !m_alreadyDownloadedUrls.empty(); }

    /// Gives each entered stream descriptor its connection, and forgets the downloads.
    [[nodiscard]] HRESULT OpenPrefetchConnections();
    /// Forgets the entered streams, takes their marks off, and closes the connections that no document has taken.
    void Reset();

private:
    struct Stream {
        QORRef<QORTyxStreamDescriptorObjectImpl> descriptor;
        Context context;
    };

    struct ByStream {
        std::size_t operator()(const Context& context) const { return context->Hash(); }
        bool operator()(const Context& first, const Context& second) const { return first->Cmp(*second) == 0; }
    };

    bool ReuseDownload(const Stream& stream) const;

    std::vector<Stream> m_streams;
    std::vector<QORRef<QORTyxStreamDescriptorObjectImpl>> m_marked;
    std::unordered_set<Context, ByStream, ByStream> m_alreadyDownloadedUrls;
};

}  // namespace varnholt
