#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include <span>
#include <vector>

class QORComponentId;
class QORDocument;
class QORHovUrl;
class QORPLMSDProperties;
class QORTyxImportExportParameters;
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
    static int StaticComputeWs();

    /// Brings the secondary streams up to date, and appends the streams that have to be saved. `parameters` may be
    /// null. E_FAIL when there is none, or when the stored streams are not in synchro.
    HRESULT GenerateSDsToSave(const QORComponentId& component, QORTyxImportExportParameters* parameters,
                              SDDefInfosList& streams);
    /// Saves the listed streams locally, and replaces their stamps by digests. Each must be modified.
    HRESULT StreamInCacheAndComputeMD5(const QORComponentId& component, const SDDefInfosList& streams);

    /// Streams one descriptor, modified or not, in the stream management context of `transaction`.
    HRESULT SaveSDs(const QORComponentId& component, const QORTyxLoadableDataUniqueKey& key,
                    const QORHovUrl& destination, int watermarkStamp, const QORUnicodeString& persistencyType,
                    const QORUuid& transaction);
    /// The same with the descriptor's own stamp and type. The key's persistency name is ignored.
    HRESULT AssociateServerUrlToSD(const QORHovUrl& destination, const QORTyxLoadableDataUniqueKey& key,
                                   const QORComponentId& component, const QORUuid& transaction);
    /// S_FALSE, and no change, for an unset address.
    HRESULT SetSDUrlAfterStreamInCache(QORBaseUnknown* streamDescriptor, const QORHovUrl& url,
                                       const QORUnicodeString& persistencyName);

    /// With the stamps that a save would publish, or else with the stored ones.
    static HRESULT GetSDProperties(QORBaseUnknown* streamDescriptor, bool forSave, QORPLMSDProperties& properties);
    /// Writes digests as stamps. `properties` has one entry for each of the GivenProperties in `given`, that of the
    /// older-generation stream first.
    HRESULT SetStreamDescriptorsWSAndSynchroStamp(const QORComponentId& component, int given,
                                                  std::span<QORPLMSDProperties* const> properties);
    /// The same for derived outputs, which are found in the cache by the address in their properties.
    HRESULT SetStreamDescriptorsWSAndSynchroStampForDO(const QORComponentId& component,
                                                       std::span<QORPLMSDProperties* const> properties);

    HRESULT GetStreamDescriptorFormatFromDocument(QORDocument* document, QORTyxStreamDescriptorFormat& format);
};
