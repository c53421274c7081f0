#pragma once

#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

class QORRuzBepUrlUsageSavingCtx;

namespace varnholt {

/// Writes the content of one stream descriptor for one transaction, from wherever its newest state is.
class StreamWriter {
public:
    StreamWriter(QORTyxStreamDescriptorObjectImpl& descriptor, QORHovUrl destination, int watermarkStamp,
                 QORUnicodeString persistencyType, const QORUuid& transaction);

    [[nodiscard]] HRESULT Run();

    /// After a transaction that failed: a converted document counts as not stored again.
    static void TakeBackConversionMark(QORTyxStreamDescriptorObjectImpl& descriptor);

private:
    enum class Source {
        Destination,   ///< The cache has it there already.
        MemoryEntry,   ///< An unload has left it in the cache, under the index address.
        Generated,     ///< The cache's generator wrote it, under the index address and without a stamp.
        StoredStream,  ///< It is as it was last streamed.
        LargeFile,     ///< The same, but it is linked without passing through the cache.
        Session,
    };

    [[nodiscard]] HRESULT AnnounceSave();
    Source ChooseSource() const;
    bool HoldsGeneratedContent() const;
    QORRef<QORRuzBepUrlUsageSavingCtx> MakeSavingContext(Source source) const;
    [[nodiscard]] HRESULT Connect(Source source);

    [[nodiscard]] HRESULT Write(Source source);
    [[nodiscard]] HRESULT CopyStoredStream();
    [[nodiscard]] HRESULT WriteDocument();
    [[nodiscard]] HRESULT Convert(QORDocument& document);
    [[nodiscard]] HRESULT WriteAsStored(QORDocument& document, bool anyState,
                                        HRESULT (StreamWriter::*write)(QORDocument&));
    [[nodiscard]] HRESULT CopyOlderGeneration(QORDocument& document);
    [[nodiscard]] HRESULT StreamNatively(QORDocument& document);
    [[nodiscard]] HRESULT Export();
    QORHovUrl TargetUrl() const;

    QORTyxStreamDescriptorObjectImpl& m_descriptor;
    const QORHovUrl m_destination;
    const int m_watermarkStamp;
    const QORUnicodeString m_persistencyType;
    const QORUuid& m_transaction;
    const bool m_skipCache;
    /// A copy, since writing a document may put another connection in the holder.
    std::unique_ptr<QORHovURLConnection> m_target;
};

}  // namespace varnholt
