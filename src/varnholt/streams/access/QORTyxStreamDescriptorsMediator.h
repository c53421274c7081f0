#pragma once

#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/streams/access/QORTyxSD.h"
#include "varnholt/streams/access/RepRefDataAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QORTyxComponentStreamsAccess;
class QORTyxLoadingMode;
class QORTyxLoadingModeTransitionRequest;
class QORTyxRepRefSerializer;

enum class QORTyxTransactionType { Save = 0, LocalSave = 1, OtherStreaming = 2, Unload = 3, Cloning = 4 };

/// A request to generate one secondary stream.
struct QORTyxStreamGenerationRequest {
    enum Flag : std::uint8_t {
        /// The authoring visualisation, whose extension follows from the main late type.
        DerivedFromMainType = 0x1,
        MainUnchanged = 0x2,
        Declaration = 0x4,
        Regeneration = 0x8,
        /// The extension may replace the late type of the stream.
        OwnExtension = 0x10,
    };

    QORTyxStreamGenerationRequest(QORTyxLoadableDataUniqueKey key, QORUnicodeString extension, std::uint8_t flags,
                                  QORTyxImportExportParameters* parameters, QORIComponent* component);
    QORTyxStreamGenerationRequest(const QORTyxStreamGenerationRequest&);
    QORTyxStreamGenerationRequest& operator=(const QORTyxStreamGenerationRequest&);
    ~QORTyxStreamGenerationRequest();

    QORTyxLoadableDataUniqueKey key;
    QORUnicodeString extension;
    std::uint8_t flags;
    /// Both may be null. Without a component, the stream is exported from the representation itself.
    QORRef<QORTyxImportExportParameters> parameters;
    QORRef<QORIComponent> component;
};
using QORTyxStreamGenerationRequests = std::vector<QORTyxStreamGenerationRequest>;

/// The streams that a switch is told to load and to unload, in place of those that its modes give.
struct QORTyxPendingSwitchSDs {
    QORTyxStreamDescriptors toLoad;
    QORTyxStreamDescriptors toUnload;
};

/// What only some mediators need.
struct QORTyxStreamDescriptorsMediatorData {
    using Certification = QORTyxGubINZilCertification;

    QORTyxStreamDescriptorsMediatorData();
    ~QORTyxStreamDescriptorsMediatorData();

    /// Deleted, until a save makes that final.
    QORTyxStreamDescriptors sdsUnderDeletion;
    /// For extended visualisations.
    QORTyxStreamGenerationRequests delayedGenerationRequests;
    /// For the streams that follow every change: alternative, older-generation and web formats.
    QORTyxStreamGenerationRequests synchronizedGenerationRequests;
    /// Never null.
    std::unique_ptr<QORTyxRepRefSerializer> repRefRecord;
    std::optional<QORTyxPendingSwitchSDs> pendingSwitchSDs;
    RepRefDataAccess streamsAccess = RepRefDataAccess::AuthoringAccess;
    RepRefDataAccess previousStreamsAccess = RepRefDataAccess::AuthoringAccess;
    /// Lasts until the end of the next transaction.
    bool gubInZilSaveAllowed = false;
    Certification gubInZilCertification = Certification::NoVerdict;
    /// The deletion of a collaborative stream leaves those derived from it.
    bool deletionCascadeSuppressed = false;
};

/// Holds the stream descriptors and the loading mode of one component, and answers the repository for them. The
/// library reaches it through QORTyxComponentStreamsAccess.
class QORTyxStreamDescriptorsMediator final : public QORIxoStreamDescriptorsMediator {
public:
    explicit QORTyxStreamDescriptorsMediator(const QORComponentId& owner);
    ~QORTyxStreamDescriptorsMediator() override;

    /// In the order in which they were added.
    QORTyxStreamDescriptors& GetSDs() { return m_descriptors; }
    const QORTyxStreamDescriptors& GetSDs() const { return m_descriptors; }
    /// Marks the stream that stands for the representation. Run it after each addition and deletion.
    [[nodiscard]] HRESULT ElectGlobalMaster();
    bool IsSDUnderDeletion(const QORTyxLoadableDataUniqueKey& key) const;
    /// S_FALSE when there is no data record.
    [[nodiscard]] HRESULT ForgetSDUnderDeletion(const QORTyxLoadableDataUniqueKey& key);

    /// Made when absent.
    QORTyxStreamDescriptorsMediatorData& GetData();
    QORTyxStreamDescriptorsMediatorData* FindData() const { return m_data.get(); }

    /// Null until the loading status is initialised.
    QORTyxLoadingMode* GetCurrentMode() const { return m_currentMode.Get(); }
    void SetCurrentMode(QORTyxLoadingMode* mode);
    /// Null unless a switch is under way.
    QORTyxLoadingModeTransitionRequest* GetCurrentTransitionRequest() const { return m_transitionRequest.Get(); }
    void SetCurrentTransitionRequest(QORTyxLoadingModeTransitionRequest* request);
    /// False from the first load or unload of a switch until its end.
    bool IsModeInitialized() const { return m_modeInitialized; }
    void SetModeInitialized(bool initialized) { m_modeInitialized = initialized; }
    const QORTyxPendingSwitchSDs* GetPendingSwitchSDs() const;

    RepRefDataAccess GetStreamsAccess() const;
    [[nodiscard]] HRESULT SwitchStreamsAccess(RepRefDataAccess kind);
    /// Goes back to the kind that preceded CollaborativeAccessWrite. S_FALSE in any other; E_FAIL without data record.
    [[nodiscard]] HRESULT EndStreamsAccessGeneration();

    /// For the authoring visualisation and the other formats; a save empties it.
    QORTyxStreamGenerationRequests& GetGenerationRequests() { return m_generationRequests; }
    /// The session stamp of the main stream at the last synchronisation of the secondary formats; 0 for none.
    int GetLastSynchronizedStamp() const { return m_lastSynchronizedStamp; }
    void SetLastSynchronizedStamp(int stamp) { m_lastSynchronizedStamp = stamp; }
    /// Whether the stream was last generated with parameters equal to these. Null equals none.
    bool HasSameGenerationParameters(const QORTyxLoadableDataUniqueKey& key,
                                     const QORTyxImportExportParameters* parameters) const;
    void SetGenerationParameters(const QORTyxLoadableDataUniqueKey& key, QORTyxImportExportParameters* parameters);

    [[nodiscard]] HRESULT GetVrimIterator(QORBaseUnknown_var& iterator) override;
    /// S_FALSE when there is neither an authoring nor an archive stream, and nothing to generate.
    [[nodiscard]] HRESULT IsModified(unsigned char& modified) override;
    [[nodiscard]] HRESULT IsModifiedForPurpose(QORVrimStampPurpose purpose, unsigned char& modified) override;
    [[nodiscard]] HRESULT TouchMainAuthoringDocument(bool propagate) override;
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) override;
    [[nodiscard]] HRESULT UnloadToPLMMode() override;
    [[nodiscard]] HRESULT RemoveAllSDs() override;
    [[nodiscard]] HRESULT ResetSDStampsForDuplicate() override;
    [[nodiscard]] HRESULT ResetSDStampsForDuplicateOrCopy() override;

    /// Appends to `record`. A record that was read must be applied first.
    [[nodiscard]] HRESULT SerializeRepRef(QORBinary& record) override;
    [[nodiscard]] HRESULT UnserializeRepRef(const QORBinary& record, QORUnicodeString& mode) override;
    [[nodiscard]] HRESULT ApplyRepRef(bool apply) override;

    /// Writes the modified streams, and registers a definition for every stream. For a save or a local save the caller
    /// runs the stream management context and tells the end; any other transaction is run and ended here.
    [[nodiscard]] HRESULT StreamSDs(const QORPLMStreamingContext& context, QORPLMStreamingResult& result) override;
    /// Ends the transaction for every stream, and gives the first failure.
    [[nodiscard]] HRESULT OnTransactionCompleted(QORTyxTransactionType type, bool success);
    [[nodiscard]] HRESULT OnStreamCompleted(bool success) override;
    [[nodiscard]] HRESULT OnLocalSaveCompleted(bool success) override;
    [[nodiscard]] HRESULT OnUnloadCompleted(bool success) override;
    [[nodiscard]] HRESULT OnCloningCompleted(bool success);
    [[nodiscard]] HRESULT OnStreamingCompleted(bool success);

    /// Appends the qualifiers of each definition that can be read.
    [[nodiscard]] static HRESULT AddSDFromStreamDefinition(const Definitions& definitions,
                                                           QORQuvArray<QORTyxStreamDescriptorQualifiers>& qualifiers);
    /// Replaces the descriptors whose streams have changed in the repository. E_FAIL when one of them is loaded or
    /// modified, or when the streams are others.
    [[nodiscard]] HRESULT RefreshSDs(const Definitions& definitions, bool dryRun);
    [[nodiscard]] HRESULT CanRefreshSDs(const Definitions& definitions) override;
    /// In place when that can be done; otherwise the representation is unloaded and all descriptors are made anew.
    [[nodiscard]] HRESULT RefreshFromStreamDefinitions(const Definitions& definitions) override;
    [[nodiscard]] HRESULT ReidentifyDocuments() override;

private:
    struct GenerationParameters;

    [[nodiscard]] HRESULT FindModification(std::optional<QORVrimStampPurpose> purpose, bool& modified) const;
    void ProcessDeletionMarks(QORTyxTransactionType type, bool success, QORTyxStreamDescriptors& descriptors) const;
    [[nodiscard]] HRESULT StreamEachSD(const QORPLMStreamingContext& context, QORPLMStreamingResult& result);
    [[nodiscard]] HRESULT StreamIntoCache(const QORPLMStreamingContext& context, QORPLMStreamingResult& result);

    QORTyxStreamDescriptors m_descriptors;
    QORRef<QORTyxLoadingMode> m_currentMode;
    QORRef<QORTyxLoadingModeTransitionRequest> m_transitionRequest;
    QORTyxStreamGenerationRequests m_generationRequests;
    std::unique_ptr<QORTyxStreamDescriptorsMediatorData> m_data;
    std::unique_ptr<GenerationParameters> m_generationParameters;
    int m_lastSynchronizedStamp = 0;
    bool m_modeInitialized = true;
};

/// The streams of the component that the next save is to delete.
QORQuvIter<QORRef<QORTyxStreamDescriptorObjectImpl>> QORTyxGetSDsUnderDeletion(const QORComponentId& component);
/// Marks a descriptor for the end of the running save, and tells whether the repository may delete its stream.
bool QORTyxPrepareStreamDeletion(QORBaseUnknown* streamDescriptor);
/// The component must have a mediator.
[[nodiscard]] HRESULT QORTyxTransactionIsCompleted(const QORComponentId& component, QORTyxTransactionType type,
                                                   bool success);
