#pragma once

#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"

#include <cstdint>
#include <memory>
#include <vector>

class QORIDocId;
class QORILockBytes2;
class QORRuzHovURLConnectionHolder;
class QORTyxComponentStreamsAccess;
class QORUuid;
enum class QORErrorType;

namespace varnholt {
class StreamWriter;
}

/// Which content of a stream went where. Equal stamps mean equal content, and 0 means none.
struct QORTyxSDModificationStatus {
    int lastSave = 0;
    int lastLocalSave = 0;
    int lastMemoryStream = 0;
    /// Stored with the others, and otherwise only reset.
    int stamp3 = 0;
    /// What was last written anywhere.
    int lastStream = 0;
    /// What is in the session now.
    int session = 0;

    static constexpr QORTyxSDModificationStatus All(int stamp) { return {stamp, stamp, stamp, stamp, stamp, stamp}; }
    bool operator==(const QORTyxSDModificationStatus&) const = default;
};

/// Which stamp of the authoring stream a secondary stream is held against.
enum class QORTyxSynchroSource {
    Session = 0,
    LastStream = 1,
    Stamp3 = 2,
    LastMemoryStream = 3,
    LastLocalSave = 4,
    LastSave = 5,
};

/// What IsSynchronized finds out once for all the descriptors of one representation.
struct QORTyxSynchroData {
    const QORTyxComponentStreamsAccess& access;
    int authoringStamp = 0;
    HRESULT RetrieveNextSynchroStampRC = E_PENDING;
};

/// The descriptor of one stream of a representation: what it is, where it is in the vault, which content went where,
/// and the document that was read from it.
///
/// A transaction calls StreamToUrlConnection, and later exactly one of Stream, LocalSave, ExportForCloning, Unload and
/// CleanStatusAfterTransaction. Stamps and address change only then, and only on success.
class QORTyxStreamDescriptorObjectImpl : public QORTyxDocumentSD {
    QOR_CLASS(QORTyxStreamDescriptorObjectImpl, QORTyxDocumentSD);

public:
    using ExtendedKind = FD::FileDescriptionBehavior;

    enum Flag : std::uint32_t {
        Removed = 0x1,
        NewUrlPending = 0x2,
        /// The document waits to be attached to the component again, and cannot be streamed meanwhile.
        DocumentDetached = 0x4,
        PreparedForDeletion = 0x8,
        NeverDeleted = 0x10,
        AdditionalStream = 0x20,
        AlsoToLoad = 0x40,
        PlugAfterTransaction = 0x80,
        GlobalMaster = 0x100,
        MasterFamily = 0x200,
        NotGlobalMaster = 0x400,
        /// The stream is the document itself; otherwise an exporter writes it.
        SaveAsIs = 0x800,
        SaveStarted = 0x1000,
        /// The last transaction found the content in the cache already.
        StreamSkipped = 0x2000,
        LockAtLocalSave = 0x4000,
        UnlockAtLocalSave = 0x8000,
        RelockAtLocalSave = 0x10000,
        LockAtStream = 0x20000,
        UnlockAtStream = 0x40000,
        RelockAtStream = 0x80000,
        LockAfterDuplicate = 0x100000,
        /// The running transaction has marked the converted document as stored.
        ConversionStored = 0x200000,
    };

    /// What a running switch has fetched the stream for.
    enum class AdditionalStreamState : std::uint32_t { None = 0, ReadAlongside = 0x20, AlsoLoaded = 0x60 };
    /// A document that is read again from the cache gets back the update stamp that it had there.
    enum class AttachMode { Reloaded = 0, New = 1 };
    enum class LargeFilePurpose { Load = 0, Stream = 1 };
    enum LockRequest : std::uint8_t { Lock = 0x1, Unlock = 0x2, Locked = 0x4, Unlocked = 0x8 };

    /// The result of streaming a descriptor whose document is detached.
    static constexpr HRESULT kDocumentDetached = MakeResult(0x80040A43);

    /// Without an address, the stream gets a fresh one in the cache.
    QORTyxStreamDescriptorObjectImpl(const QORComponentId& component,
                                     const QORTyxStreamDescriptorDefinitionQualifiers& qualifiers,
                                     QORTyxStreamDescriptorDefinition& definition,
                                     const QORTyxStreamDescriptorObjectQualifiers& objectQualifiers);
    ~QORTyxStreamDescriptorObjectImpl() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    bool IsNull() const override { return HasFlag(Removed); }
    /// Drops all but the definition. It may be called once.
    void SetRemoved();

    // What it is

    const QORComponentId& GetComponentId() const override { return m_component; }
    const QORTyxStreamDescriptorDefinitionQualifiers& GetDefinitionQualifiers() const { return m_record->qualifiers; }
    QORTyxStreamDescriptorDefinition& GetStreamDescriptorDefinition() const { return *m_record->definition; }
    const QORTyxLoadableDataUniqueKey& GetKey() const { return m_record->qualifiers.GetKey(); }
    const QORTyxStreamDescriptorFormat& GetFormat() const { return GetKey().GetFormat(); }
    QORQuvKeyString GetFormatKey() const override { return GetFormat(); }
    QORUnicodeString GetRole() const override { return GetKey().GetRole(); }
    QORUnicodeString GetLateType() const override { return m_record->qualifiers.GetLateType(); }
    const QORUnicodeString& GetPersistencyName() const { return GetKey().GetPersistencyName(); }
    const QORUnicodeString& GetPersistencyType() const { return m_record->persistencyType; }
    void SetPersistencyName(const QORUnicodeString& name);
    void SetPersistencyType(const QORUnicodeString& type);
    std::uint32_t GetSerialNumber() const { return m_serialNumber; }

    bool MatchFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role) const;
    /// An empty persistency name matches any where it is meaningless.
    bool MatchKey(const QORTyxLoadableDataUniqueKey& key) const;
    /// Of the format Authoring and the role "EXTENDED": it holds the file of a foreign document.
    bool IsExtended() const;
    /// The identifier that its document has, or would have.
    [[nodiscard]] HRESULT GetDocId(QORRef<QORIDocId>& documentId) const;

    /// Whether any of the flags is set.
    bool HasFlag(std::uint32_t flags) const { return m_flags & flags; }
    void SetFlag(std::uint32_t flags, bool set = true) { m_flags = set ? m_flags | flags : m_flags & ~flags; }
    bool IsGlobalMaster() const { return HasFlag(GlobalMaster); }
    void SetSaveAsIs(bool saveAsIs) { SetFlag(SaveAsIs, saveAsIs); }
    AdditionalStreamState GetAdditionalStreamForLoadState() const;
    void SetAdditionalStreamForLoadState(AdditionalStreamState state);

    /// Made when absent.
    QORTyxStreamDescriptorTmpData& GetPrivateData();
    QORTyxStreamDescriptorTmpData* FindPrivateData() const { return m_privateData.get(); }

    /// Logs an error about this stream, and gives `code`.
    [[nodiscard]] HRESULT LogError(HRESULT code, const char* operation, const char* messageKey, QORErrorType type,
                                   const QORUnicodeString& text = {}) const;

    // The document

    QORDocument* GetDocument() const override { return m_document.Get(); }
    /// E_FAIL for a document whose checkers name another state of the stream. With `previous`, the document is in the
    /// component's link table already.
    [[nodiscard]] HRESULT AttachDocument(QORDocument* document, AttachMode mode,
                                         QORTyxStreamDescriptorObjectImpl* previous = nullptr);
    [[nodiscard]] HRESULT AttachOpenedDocument(QORDocument* document) override
    {
        return AttachDocument(document, AttachMode::New);
    }
    /// S_FALSE without a document. `reset` forgets every change since the stream was stored; without it the document
    /// should be unloaded already.
    [[nodiscard]] HRESULT DetachDocument(bool reset);
    /// S_FALSE without a living document, E_FAIL when the life cycle refuses.
    [[nodiscard]] HRESULT UnloadDocument();

    // Stamps

    const QORTyxSDModificationStatus& GetModificationStatus() const { return m_stamps; }
    void SetModificationStatus(const QORTyxSDModificationStatus& stamps) { m_stamps = stamps; }
    int GetSessionStamp() const override { return m_stamps.session; }
    int GetPreviousSessionStamp() const { return m_previousSessionStamp; }
    void SwapSessionStamp(int& stamp) override { std::swap(stamp, m_stamps.session); }
    /// The stamp that is stored with the stream.
    const int& GetWatermarkStamp() const { return m_watermarkStamp; }
    void SetWatermarkStamp(int stamp) { m_watermarkStamp = stamp; }
    /// The authoring stamp with which the content is in synchro now.
    int GetSynchroStamp() const { return m_synchroStamp; }
    void SetSynchroStamp(int stamp) { m_synchroStamp = stamp; }
    /// The same as of the last save.
    int GetStoredSynchroStamp() const { return m_storedSynchroStamp; }
    void SetStoredSynchroStamp(int stamp) { m_storedSynchroStamp = stamp; }
    /// -1 when it is not known.
    std::int64_t GetStreamSize() const { return m_streamSize; }

    /// The content in session is that of both the last save and the last local save.
    bool IsUnmodified() const;
    bool IsStampInSynchro(QORVrimStampPurpose purpose) const;
    void ResetStampsForDuplicate();
    void ResetStampsForCopy();
    /// Throws when the main authoring stream would change under unsaved collaborative streams. `propagate` marks the
    /// component changed too.
    void MarkSDAsModifiedSinceLastStreamOperation(bool propagate) override;

    /// The session stamp of the stream that this one must follow; S_FALSE, and `stamp` unchanged, when there is none.
    [[nodiscard]] HRESULT RetrieveNextSynchroStamp(int& stamp) const;
    [[nodiscard]] HRESULT RetrieveNextSynchroStamp(const QORTyxComponentStreamsAccess& access, int& stamp) const;
    [[nodiscard]] HRESULT SynchronizeAfterTransaction();
    /// S_OK when in synchro, S_FALSE when not, E_FAIL when a stream that it follows is missing.
    [[nodiscard]] HRESULT IsSynchronized(QORTyxSynchroData& data,
                                         QORTyxSynchroSource source = QORTyxSynchroSource::Session) const;

    // Address and connection

    const QORHovUrl& GetIndexUrl() const { return m_indexUrl; }
    /// The stamp is that of the last stream.
    void GetIndexUrlAndStamp(QORHovUrl& url, int& stamp) const;
    /// E_UNEXPECTED while a new address is pending.
    [[nodiscard]] HRESULT SetIndexUrl(const QORHovUrl& url);

    [[nodiscard]] HRESULT SetCurrentSDStreamAccess(const QORHovURLConnection& connection) override;
    std::unique_ptr<QORHovURLConnection> GetURLConnection() override;
    [[nodiscard]] HRESULT UnPlugURLConnection(bool release = true) override;
    /// S_OK, and nothing given, when none is plugged.
    [[nodiscard]] HRESULT GetURLConnectionAndStamp(std::unique_ptr<QORHovURLConnection>& connection, int& stamp);
    /// The same, but with `open` it first plugs one on the index address.
    [[nodiscard]] HRESULT GetOrOpenURLConnection(std::unique_ptr<QORHovURLConnection>& connection, int& stamp,
                                                 bool open);
    /// Receives the connection of a load or a save. Lent; null when there is none and none is to be made.
    QORRuzHovURLConnectionHolder* GetURLConnectionHolder(bool create);
    /// Null drops it.
    void SetURLConnectionHolder(QORRuzHovURLConnectionHolder* holder);

    // Transactions

    /// Writes the content into the cache, in the stream management context of `transaction`.
    [[nodiscard]] HRESULT StreamToUrlConnection(const QORHovUrl& destination, int watermarkStamp,
                                                const QORUnicodeString& persistencyType, const QORUuid& transaction);
    /// The end of a save to the vault.
    [[nodiscard]] HRESULT Stream(bool success);
    [[nodiscard]] HRESULT LocalSave(bool success);
    [[nodiscard]] HRESULT ExportForCloning(bool success);
    /// The end of the stream into the cache that precedes an unload.
    [[nodiscard]] HRESULT Unload(bool success);
    /// What every transaction ends with. It runs to its end whatever fails, and gives the first failure.
    [[nodiscard]] HRESULT CleanStatusAfterTransaction(bool success);
    /// Tells the containers that the save is over.
    [[nodiscard]] HRESULT RollbackAfterFailedSave(bool success);

    /// Marks the stream to be exported from `component` at the next transaction. With `adjust`, parameters that ask to
    /// synchronise an alternative visualisation ask to declare it.
    void SetExportContext(QORIComponent* component, QORTyxImportExportParameters* parameters, bool adjust);
    /// The content of the session stamp, which `stamp` must be, has been written to `url` by someone else.
    [[nodiscard]] HRESULT SetLocalStorage(const QORHovUrl& url, int stamp);
    /// Binds it to content that has no stamp.
    [[nodiscard]] HRESULT ResetToUrl(const QORHovUrl& url);
    bool NeedsLargeFileCopy(LargeFilePurpose purpose) const;
    /// Whether the stream holds a foreign file that is declared as a large file.
    bool HoldsLargeFile() const;

    /// E_UNEXPECTED for a foreign type, E_INVALIDARG for one that is not declared. The persistency type is emptied.
    [[nodiscard]] HRESULT ChangeLateType(const QORUnicodeString& lateType);
    [[nodiscard]] HRESULT RetypeAfterPLMImport(const QORUnicodeString& lateType, int stamp);
    [[nodiscard]] HRESULT RetypeVisuAfterPLMImport(const QORUnicodeString& lateType);

    // Local storage of an extended stream

    /// False, and `LockedCopy`, when none is set.
    bool GetExtendedKind(ExtendedKind& kind) const;
    void SetExtendedKind(ExtendedKind kind, bool markModified);
    /// S_FALSE when nothing changes, E_INVALIDARG unless the stream is extended.
    [[nodiscard]] HRESULT SetExtendedInfo(bool set, ExtendedKind kind);
    /// Writes the description of the file at `url` to `lockBytes`.
    [[nodiscard]] HRESULT CreateLocalStorage(const QORHovUrl& url, ExtendedKind behavior,
                                             QORILockBytes2& lockBytes) const;
    /// `request` asks with Lock and Unlock, and is answered with Locked and Unlocked. Unlocking needs a context.
    [[nodiscard]] HRESULT LockLocalFile(std::uint8_t& request, const QORHovUrl& toLock, const QORHovUrl& toUnlock,
                                        const QORUuid* context) const;

private:
    friend class varnholt::StreamWriter;

    void Intern(const QORTyxStreamDescriptorDefinitionQualifiers& qualifiers,
                QORTyxStreamDescriptorDefinition& definition, const QORUnicodeString& persistencyType);
    void CheckCoherence(const QORTyxStreamDescriptorObjectQualifiers& objectQualifiers) const;
    void DropDocument();
    [[nodiscard]] HRESULT CheckDocumentBelongs(QORDocument& document) const;
    void TraceModification(bool propagate) const;

    bool IsOwnSynchroReference() const;
    [[nodiscard]] HRESULT IsCollaborativeStreamSynchronized(const QORTyxComponentStreamsAccess& access) const;

    void SetPendingUrl(const QORHovUrl& url, const QORUnicodeString& persistencyType);
    /// Whether the transaction that ends has written the stream. If so, that content becomes the last one streamed.
    [[nodiscard]] bool AcceptStreamedContent(bool success);
    [[nodiscard]] HRESULT AdoptPendingUrl();
    [[nodiscard]] HRESULT PlugHolderConnection();

    bool ManagesLocalFileLocks() const;
    [[nodiscard]] HRESULT OpenWorkingConnection();
    [[nodiscard]] HRESULT UnlockFile(const QORHovUrl& url, const QORUnicodeString& owner, const QORUuid* context) const;
    void NoteLocksToChange();
    [[nodiscard]] HRESULT NoteLockOfDuplicate(const QORHovUrl& copy);
    void UpdateLocksAfterSave();
    void UpdateLocksAfterLocalSave();

    QORRef<QORTyxInternedDefinition> m_record;
    QORComponentId m_component;
    QORRef<QORDocument> m_document;
    std::unique_ptr<QORTyxStreamDescriptorTmpData> m_privateData;
    QORHovUrl m_indexUrl;
    std::unique_ptr<QORHovURLConnection> m_connection;
    QORRef<QORRuzHovURLConnectionHolder> m_holder;
    QORTyxSDModificationStatus m_stamps;
    int m_synchroStamp;
    int m_storedSynchroStamp;
    int m_watermarkStamp;
    int m_previousSessionStamp = 0;
    std::uint32_t m_serialNumber;
    std::int64_t m_streamSize;
    std::uint32_t m_flags = 0;
};

using QORTyxStreamDescriptors = std::vector<QORRef<QORTyxStreamDescriptorObjectImpl>>;
