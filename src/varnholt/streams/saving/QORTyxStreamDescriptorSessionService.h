#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include <span>
#include <vector>

class QORBaseUnknown;
class QORComponentId;
class QORDocument;
class QORHovUrl;
class QORIRuzIncidentCollector;
class QORITyxStreamDescriptor;
class QORPLMSDProperties;
class QORQuvKeyValueBlock;
class QORRuzBepGenerator;
class QORRuzBepUrlUsageCtx;
class QORRuzFileStreamer;
class QORTyxImportExportParameters;
class QORTyxStreamDescriptorQualifiers;
class QORUuid;

/// One stream to save, with the stamps to publish for it: decimal numbers when it is listed, and "{MD5}" followed by a
/// digest once it is in the cache.
struct SDDefInfos : QORQuvSharable {
    QORQuvKeyString format;
    QORUnicodeString role;
    QORUnicodeString lateType;
    QORUnicodeString watermarkStamp;
    QORUnicodeString synchroStamp;
    /// Only for an archive of the older generation.
    QORUnicodeString persistencyType;
    QORUnicodeString persistencyName;
    /// 0 until the stream is in the cache.
    int sessionStamp = 0;
};

/// What a repository's save engine and other applications do with the streams of a representation.
class QORTyxStreamDescriptorSessionService : public QORTyxSessionService {
public:
    using SDDefInfosList = std::vector<QORRef<SDDefInfos>>;

    /// Whose properties are given to SetStreamDescriptorsWSAndSynchroStamp.
    enum GivenProperties { VisuProperties = 0x1, GubINZilProperties = 0x2 };

    static constexpr HRESULT kDocumentHasNoSD = MakeResult(0x80040A46);

    using QORTyxSessionService::QORTyxSessionService;

    /// A new session stamp. Stamps are never 0, and grow (modulo 2^32) within a process.
    static std::uint32_t StaticComputeWs();

    /// Brings the secondary streams up to date, and appends the streams that have to be saved. `parameters` may be
    /// null. E_FAIL when there is none, or when the stored streams are not in synchro.
    [[nodiscard]] HRESULT GenerateSDsToSave(const QORComponentId& component, QORTyxImportExportParameters* parameters,
                                            SDDefInfosList& streams);
    /// Saves the listed streams locally, and replaces their stamps by digests. Each must be modified.
    [[nodiscard]] HRESULT StreamInCacheAndComputeMD5(const QORComponentId& component, const SDDefInfosList& streams);

    /// Streams one descriptor, modified or not, in the stream management context of `transaction`.
    [[nodiscard]] HRESULT SaveSDs(const QORComponentId& component, const QORTyxLoadableDataUniqueKey& key,
                                  const QORHovUrl& destination, int watermarkStamp,
                                  const QORUnicodeString& persistencyType, const QORUuid& transaction);
    /// The same with the descriptor's own stamp and type. The key's persistency name is ignored.
    [[nodiscard]] HRESULT AssociateServerUrlToSD(const QORHovUrl& destination, const QORTyxLoadableDataUniqueKey& key,
                                                 const QORComponentId& component, const QORUuid& transaction);
    /// S_FALSE, and no change, for an unset address.
    [[nodiscard]] HRESULT SetSDUrlAfterStreamInCache(QORBaseUnknown* streamDescriptor, const QORHovUrl& url,
                                                     const QORUnicodeString& persistencyName);

    /// With the stamps that a save would publish, or else with the stored ones.
    [[nodiscard]] static HRESULT GetSDProperties(QORBaseUnknown* streamDescriptor, bool forSave,
                                                 QORPLMSDProperties& properties);
    /// Writes digests as stamps. `properties` has one entry for each of the GivenProperties in `given`, that of the
    /// older-generation stream first.
    [[nodiscard]] HRESULT SetStreamDescriptorsWSAndSynchroStamp(const QORComponentId& component, int given,
                                                                std::span<QORPLMSDProperties* const> properties);
    /// The same for derived outputs, which are found in the cache by the address in their properties.
    [[nodiscard]] HRESULT SetStreamDescriptorsWSAndSynchroStampForDO(const QORComponentId& component,
                                                                     std::span<QORPLMSDProperties* const> properties);

    [[nodiscard]] HRESULT GetStreamDescriptorFormatFromDocument(QORDocument* document,
                                                                QORTyxStreamDescriptorFormat& format);

    // Older-generation and converted streams; the bodies are in streams/older_generation.

    /// Adds the SD (Authoring, "ZYREXGubINZil"). E_FAIL when it exists, E_INVALIDARG for another key.
    [[nodiscard]] HRESULT CreateLinkableSD(const QORComponentId& component,
                                           const QORTyxStreamDescriptorQualifiers& qualifiers,
                                           QORRef<QORBaseUnknown>& sd);
    /// The same for the SD (AuthoringVisu, no role).
    [[nodiscard]] HRESULT CreateViewableSD(const QORComponentId& component,
                                           const QORTyxStreamDescriptorQualifiers& qualifiers,
                                           QORRef<QORBaseUnknown>& sd);

    /// A new older-generation document that is marked linkable. `document` must be null.
    [[nodiscard]] HRESULT CreateLinkableGubDocument(const QORUnicodeString& type, QORDocument*& document);
    /// 1 when the document is marked linkable by the older generation, else 0.
    unsigned char IsALinkableGubDocument(QORDocument* document);
    [[nodiscard]] HRESULT SetLinkable(QORDocument* document);

    // Each of these four writes one new entry of the stream cache, by a task that `streamers` keeps.
    using FileStreamers = QORQuvSet<QORRef<QORRuzFileStreamer>>;
    using UsageContexts = std::vector<QORRef<QORRuzBepUrlUsageCtx>>;
    /// The visualisation, for the older generation.
    [[nodiscard]] HRESULT ExportViewableInCache(const QORComponentId& component, QORRuzBepGenerator& generator,
                                                QORTyxImportExportParameters* parameters, FileStreamers& streamers,
                                                UsageContexts& contexts);
    /// E_FAIL while the document of the SD is not loaded.
    [[nodiscard]] HRESULT StreamConversionFromDocumentInCache(QORRuzBepGenerator& generator,
                                                              QORITyxStreamDescriptor* sd,
                                                              const QORUnicodeString& targetType,
                                                              const QORQuvKeyValueBlock& options,
                                                              QORIRuzIncidentCollector* collector,
                                                              FileStreamers& streamers, UsageContexts& contexts);
    [[nodiscard]] HRESULT StreamConversionFromOlvixInCache(QORRuzBepGenerator& generator, const QORHovUrl& source,
                                                           const QORUnicodeString& sourceType,
                                                           const QORUnicodeString& targetType,
                                                           const QORQuvKeyValueBlock& options,
                                                           QORIRuzIncidentCollector* collector,
                                                           FileStreamers& streamers, UsageContexts& contexts);
    /// The document in the format of the older generation.
    [[nodiscard]] HRESULT StreamDocumentAsQORBackInCache(QORDocument& document, const QORUnicodeString& unused,
                                                         QORRuzBepGenerator& generator, FileStreamers& streamers,
                                                         UsageContexts& contexts);

    /// The SD forgets the document's changes, and cannot be streamed until it has a document again.
    [[nodiscard]] HRESULT DetachDocumentOfComponent(QORDocument& document, const QORComponentId& component,
                                                    QORRef<QORBaseUnknown>& sd);
    /// With a set address, the SD is bound to the content there.
    [[nodiscard]] HRESULT ReattachDocumentToComponent(QORDocument& document, const QORComponentId& unused,
                                                      QORBaseUnknown* sd, const QORHovUrl& url);

    enum OlvixCheck { AlsoVisu = 0x1, Tolerant = 0x2, OnlyGlobalMaster = 0x4 };
    /// For a rep-ref of another CAD system: S_FALSE when all is in synchro, S_OK when a stream must be made anew. A
    /// stale older-generation stream gives E_FAIL unless `Tolerant`; another kind of rep-ref gives E_UNEXPECTED.
    [[nodiscard]] HRESULT CheckOlvixRepRefState(const QORComponentId& component, int checks);

    [[nodiscard]] HRESULT CleanComponentAfterFailure(const QORComponentId& component);
    /// Gives the component an object that has no streams yet.
    [[nodiscard]] HRESULT FillComponentIdWithLightRepRef(const QORComponentId& component);
    /// Loads parts, and rep-refs of other CAD systems, for editing. One whose streams are stale is no failure.
    [[nodiscard]] HRESULT TryForceLinkableStreamsLoad(const QORListPtr<QORBaseUnknown>& components);
};
