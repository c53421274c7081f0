#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"
#include "varnholt/streams/access/RepRefDataAccess.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

#include <optional>
#include <string_view>

class QORHovUrl;
class QORQuvKeyValueBlock;
class QORRuzBepUrlUsageCtx;
class QORTyxImportExportParameters;

struct CollaborativeStreamInfo {
    /// 1 when in synchro with the stream that it was made from, else 0.
    unsigned char synchronized = 0;
    QORTyxLoadableDataUniqueKey key;
};

enum class CollaborativeStreamsStatus : std::uint32_t {
    Unusable = 0,
    DerivedStreamsUsable = 1,
    InvalidStream = 2,  ///< The collaborative stream is synchronised, but its exporter found it invalid.
    ValidStream = 3,    ///< It is synchronised and valid; the derived streams are not usable.
};

/// A loading mode that one kind of access offers, and the keys of the SDs that it loads.
class QORTyxAccessModeSdTuple : public QORQuvSharable {
public:
    QORTyxAccessModeSdTuple(RepRefDataAccess access, QORUnicodeString mode,
                            QORQuvArray<QORTyxLoadableDataUniqueKey> keys);
    QORTyxAccessModeSdTuple(RepRefDataAccess access, QORUnicodeString mode, const QORTyxLoadableDataUniqueKey& key);

    RepRefDataAccess GetAccess() const { return m_access; }
    const QORUnicodeString& GetMode() const { return m_mode; }
    const QORQuvArray<QORTyxLoadableDataUniqueKey>& GetKeys() const { return m_keys; }

    /// The order of the keys does not count.
    bool operator==(const QORTyxAccessModeSdTuple& other) const;

private:
    RepRefDataAccess m_access;
    QORUnicodeString m_mode;
    QORQuvArray<QORTyxLoadableDataUniqueKey> m_keys;
};

/// The collaborative streams of a rep-ref: its content in an exchange file, and the streams derived back from that
/// file, through which a session in collaborative access reads it. A rep-ref without mediator gives E_INVALIDARG.
class QORTyxCollaborativeStreamsManager : public QORTyxComponentStreamsManager {
public:
    using Tuples = QORQuvVector<QORRef<QORTyxAccessModeSdTuple>>;

    /// The two successes of an exporter after which a collaborative stream is kept but nothing is derived from it.
    static constexpr HRESULT kExportedInvalid = 0x40A80;
    static constexpr HRESULT kExportedWithWarning = 0x40A81;

    using QORTyxComponentStreamsManager::QORTyxComponentStreamsManager;

    [[nodiscard]] HRESULT GetRepRefStreamsAccess(RepRefDataAccess& access);
    /// Only in "PLM_Mode", in a session without unsaved components. Nothing is loaded or unloaded.
    [[nodiscard]] HRESULT SwitchRepRefStreamsAccess(RepRefDataAccess access);

    /// The key of the main authoring SD, without its persistency name.
    QORTyxLoadableDataUniqueKey GetMainAuthoringCanonicalType();
    [[nodiscard]] HRESULT GetAccessAndMainAuthoringCanonicalType(RepRefDataAccess& access,
                                                                 QORTyxLoadableDataUniqueKey& key);

    [[nodiscard]] HRESULT GetCollaborativeStreamInfos(QORQuvArray<CollaborativeStreamInfo>& infos,
                                                      CollaborativeStreamsStatus& status);
    [[nodiscard]] HRESULT GetCollaborativeStreamInfos(QORQuvArray<CollaborativeStreamInfo>& infos);

    // These three need an empty output, and answer S_FALSE when it stays empty.
    [[nodiscard]] HRESULT GetLoadableKeys(QORQuvArray<QORTyxLoadableDataUniqueKey>& keys);
    [[nodiscard]] HRESULT ListAvailableModesTuples(Tuples& tuples, RepRefDataAccess access);
    [[nodiscard]] HRESULT ListAvailableModesTuplesFromCurrentAccess(Tuples& tuples);

    // A generation starts and ends in "PLM_Mode", in a session without unsaved components, and throws a QORError when
    // it has changed the rep-ref's relations. The extension of `name` is the exchange format. The options are
    // "TYX_ForceCollaborativeUpdate", "derivedFromCollaborativeLatetypeGeneration" and "OlvixLatetype".

    /// Exports the rep-ref and derives a document back. S_FALSE when the streams are in synchro already.
    [[nodiscard]] HRESULT GenerateCollaborativeStreamsForZYREXRepRef(const QORUnicodeString& name,
                                                                     QORTyxImportExportParameters* parameters,
                                                                     const QORQuvKeyValueBlock& options);
    /// Makes the file the main stream and derives a document. A forced update without address derives it again.
    [[nodiscard]] HRESULT GenerateCollaborativeStreamsForExternalFile(const QORHovUrl& url,
                                                                      const QORUnicodeString& name,
                                                                      const QORQuvKeyValueBlock& options);
    /// The same for a file of another CAD system, from which a visualisation is derived.
    [[nodiscard]] HRESULT GenerateCollaborativeStreamsForOlvixExternalFile(const QORHovUrl& url,
                                                                           const QORUnicodeString& name,
                                                                           const QORQuvKeyValueBlock& options);

    /// Without a name, the file takes the stream's own.
    [[nodiscard]] HRESULT SendCollaborativeStreamToFile(const QORUnicodeString& folder,
                                                        const QORUnicodeString& fileName);

private:
    using UsageContext = QORRef<QORRuzBepUrlUsageCtx>;
    struct Derivation;

    bool _IsRepInPlmMode();
    bool _IsRepZil();
    static bool _IsSessionDirty();
    bool _CollaborativeStreamsAreSynchro();
    bool AreCollaborativeStreamsUsable();

    // Each logs why it refuses.
    [[nodiscard]] HRESULT RequireMediator();
    [[nodiscard]] HRESULT RequirePlmMode();
    [[nodiscard]] static HRESULT RequireCleanSession();
    [[nodiscard]] HRESULT RequireAuthoringAccess();
    [[nodiscard]] HRESULT RequireStartOfGeneration();
    [[nodiscard]] HRESULT RequireRunningGeneration(const char* traceText);
    [[nodiscard]] HRESULT CheckAccessSwitch(RepRefDataAccess access);
    void TraceFailure(std::string_view text, std::optional<int> number = {});

    [[nodiscard]] HRESULT _GenerateCollaborativeStream(const QORUnicodeString& name,
                                                       QORTyxImportExportParameters* parameters, UsageContext& context);
    [[nodiscard]] HRESULT _GenerateCollaborativeStreamFromImport(const QORHovUrl& url, const QORUnicodeString& name,
                                                                 const QORUnicodeString& lateType,
                                                                 const QORQuvKeyValueBlock& options);
    [[nodiscard]] HRESULT ReopenMainStream(QORTyxStreamDescriptorObjectImpl& mainSD, UsageContext& context);
    [[nodiscard]] HRESULT PrepareImport();
    [[nodiscard]] HRESULT _AddSDForNonZYREXDocument(const QORHovUrl& url, const QORTyxLoadableDataUniqueKey& key,
                                                    const QORUnicodeString& lateType, UsageContext& context);
    [[nodiscard]] HRESULT _AddStreamsDerivedFromCollaborativeStream(const UsageContext& context,
                                                                    const QORQuvKeyValueBlock& options);
    [[nodiscard]] HRESULT _AddVisuStreamDerivedFromOlvix(const UsageContext& context,
                                                         const QORQuvKeyValueBlock& options);
    [[nodiscard]] HRESULT Derive(const Derivation& derivation, const UsageContext& context,
                                 const QORQuvKeyValueBlock& options);
    [[nodiscard]] HRESULT ReturnToPlmMode();
    [[nodiscard]] HRESULT _OnGenerationTerminated();
};
