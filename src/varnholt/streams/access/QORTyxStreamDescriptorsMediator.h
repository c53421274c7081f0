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
    HRESULT ElectGlobalMaster();
    bool IsSDUnderDeletion(const QORTyxLoadableDataUniqueKey& key) const;
    /// S_FALSE when there is no data record.
    HRESULT ForgetSDUnderDeletion(const QORTyxLoadableDataUniqueKey& key);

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
    HRESULT SwitchStreamsAccess(RepRefDataAccess kind);
    /// Goes back to the kind that preceded CollaborativeAccessWrite. S_FALSE in any other; E_FAIL without data record.
    HRESULT EndStreamsAccessGeneration();

    /// For the authoring visualisation and the other formats; a save empties it.
    QORTyxStreamGenerationRequests& GetGenerationRequests() { return m_generationRequests; }
    /// The session stamp of the main stream at the last synchronisation of the secondary formats; 0 for none.
    int GetLastSynchronizedStamp() const { return m_lastSynchronizedStamp; }
    void SetLastSynchronizedStamp(int stamp) { m_lastSynchronizedStamp = stamp; }
    /// Whether the stream was last generated with parameters equal to these. Null equals none.
    bool HasSameGenerationParameters(const QORTyxLoadableDataUniqueKey& key,
                                     const QORTyxImportExportParameters* parameters) const;
    void SetGenerationParameters(const QORTyxLoadableDataUniqueKey& key, QORTyxImportExportParameters* parameters);

    HRESULT GetVrimIterator(QORBaseUnknown_var& iterator) override;
    /// S_FALSE when there is neither an authoring nor an archive stream, and nothing to generate.
    HRESULT IsModified(unsigned char& modified) override;
    HRESULT IsModifiedForPurpose(QORVrimStampPurpose purpose, unsigned char& modified) override;
    HRESULT TouchMainAuthoringDocument(bool propagate) override;
    HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) override;
    HRESULT UnloadToPLMMode() override;
    HRESULT RemoveAllSDs() override;
    HRESULT ResetSDStampsForDuplicate() override;
    HRESULT ResetSDStampsForDuplicateOrCopy() override;

    /// Appends to `record`. A record that was read must be applied first.
    HRESULT SerializeRepRef(QORBinary& record) override;
    HRESULT UnserializeRepRef(const QORBinary& record, QORUnicodeString& mode) override;
    HRESULT ApplyRepRef(bool apply) override;

    /// Writes the modified streams, and registers a definition for every stream. For a save or a local save the caller
    /// runs the stream management context and tells the end; any other transaction is run and ended here.
    HRESULT StreamSDs(const QORPLMStreamingContext& context, QORPLMStreamingResult& result) override;
    /// Ends the transaction for every stream, and gives the first failure.
    HRESULT OnTransactionCompleted(QORTyxTransactionType type, bool success);
    HRESULT OnStreamCompleted(bool success) override;
    HRESULT OnLocalSaveCompleted(bool success) override;
    HRESULT OnUnloadCompleted(bool success) override;
    HRESULT OnCloningCompleted(bool success);
    HRESULT OnStreamingCompleted(bool success);

    /// Appends the qualifiers of each definition that can be read.
    static HRESULT AddSDFromStreamDefinition(const Definitions& definitions,
                                             QORQuvArray<QORTyxStreamDescriptorQualifiers>& qualifiers);
    /// Replaces the descriptors whose streams have changed in the repository. E_FAIL when one of them is loaded or
    /// modified, or when the streams are others.
    HRESULT RefreshSDs(const Definitions& definitions, bool dryRun);
    HRESULT CanRefreshSDs(const Definitions& definitions) override;
    /// In place when that can be done; otherwise the representation is unloaded and all descriptors are made anew.
    HRESULT RefreshFromStreamDefinitions(const Definitions& definitions) override;
    HRESULT ReidentifyDocuments() override;

private:
    struct GenerationParameters;

    HRESULT FindModification(std::optional<QORVrimStampPurpose> purpose, bool& modified) const;
    void ProcessDeletionMarks(QORTyxTransactionType type, bool success, QORTyxStreamDescriptors& descriptors) const;
    HRESULT StreamEachSD(const QORPLMStreamingContext& context, QORPLMStreamingResult& result);
    HRESULT StreamIntoCache(const QORPLMStreamingContext& context, QORPLMStreamingResult& result);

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
HRESULT QORTyxTransactionIsCompleted(const QORComponentId& component, QORTyxTransactionType type, bool success);
