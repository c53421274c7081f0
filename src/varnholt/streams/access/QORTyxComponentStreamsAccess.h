#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"
#include "varnholt/streams/access/QORTyxSD.h"
#include "varnholt/streams/access/QORTyxSDList.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxSDSyncStatus.h"

#include <cstdint>
#include <memory>

class QORDocument;
class QORHovUrl;
class QORIxoStreamDescriptorsMediator;
class QORRuzBepUrlUsageCtx;
class QORTyxLoadingModeTransitionRequest;
class QORTyxStreamDescriptorQualifiers;
class QORTyxStreamDescriptorsMediator;
struct QORTyxNoVRIMModeData;
struct QORTyxPendingSwitchSDs;

/// The bits of the options of a synchronous switch. Each turns one option of the switch engine from its default.
namespace QORTyxSwitchOption {
inline constexpr unsigned UnloadModifiedData = 0x1;
inline constexpr unsigned AcceptMigrationMode = 0x2;
inline constexpr unsigned SkipStreamInMemory = 0x4;
inline constexpr unsigned AcceptGubINZilMode = 0x8;
inline constexpr unsigned NoSwitchExits = 0x10;
inline constexpr unsigned AcceptCollaborativeEditMode = 0x20;
}  // namespace QORTyxSwitchOption

/// The way to the stream descriptors (SDs) and the loading mode of one component, usually a representation reference.
///
/// Make one on the stack for an operation: it costs no allocation and owns nothing, so `const` says nothing about the
/// component. The SDs that it gives belong to the component's mediator. Without a mediator every lookup finds nothing.
class QORTyxComponentStreamsAccess {
public:
    using SD = QORTyxStreamDescriptorObjectImpl;
    using Key = QORTyxLoadableDataUniqueKey;
    using SDIterator = QORQuvIter<SD*>;

    QORTyxComponentStreamsAccess() = default;
    explicit QORTyxComponentStreamsAccess(const QORComponentId& component);
    QORTyxComponentStreamsAccess(const QORComponentId& component, const QORBaseUnknown* object);
    /// From a representation reference, or an entity that one owns.
    explicit QORTyxComponentStreamsAccess(const QORBaseUnknown* object);
    explicit QORTyxComponentStreamsAccess(const QORIxoStreamDescriptorsMediator* mediator);

    /// Makes an empty access serve a component that is known only by its identifier, with a mediator that the access
    /// and its copies share.
    [[nodiscard]] HRESULT InitNoVRIMMode(const QORPLMID& identifier, QORPLMCompletionLevel level);
    bool IsInNoVRIMMode() const { return m_noVRIMModeData != nullptr; }

    // Identity

    const QORComponentId& GetComponentId() const;
    [[nodiscard]] HRESULT GetPLMID(QORPLMID& identifier) const;
    QORPLMCompletionLevel GetCompletionLevel() const;
    /// The component's object in session, lent; null when there is none.
    QORBaseUnknown* GetRepRef() const;
    bool IsRepRefNull() const;
    static bool IsFoskRepRef(const QORBaseUnknown* object);
    /// Whether the type is that of a document of another CAD system.
    static bool IsOlvixLateType(const QORUnicodeString& lateType);
    bool IsOlvixRepRef() const;
    bool IsArchiveRepRef() const;

    // The mediator

    QORTyxStreamDescriptorsMediator* FindMediator() const;
    /// The component must have one.
    QORTyxStreamDescriptorsMediator* GetMediator() const;
    QORTyxStreamDescriptorsMediator* FindOrCreateMediator() const;
    /// The component must have none yet. E_INVALIDARG without a component.
    [[nodiscard]] HRESULT CreateMediator() const;
    bool IsUsable() const { return FindMediator() != nullptr; }

    // Lookups

    /// The mediator's own list: walk `GetSDIterator` instead when SDs may come or go meanwhile.
    const QORTyxSDList& GetSDs() const;
    SDIterator GetSDIterator() const;
    QORQuvIter<QORDocument*> GetLoadedDocumentsIterator() const;
    /// An empty persistency name matches any, for the formats and roles in which that name has no meaning.
    SD* GetSDByKey(const Key& key) const;
    /// The same among the SDs that are deleted and wait for the next save.
    SD* FindRemovedSD(const Key& key) const;
    SD* GetSDByFormatAndRole(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role) const;
    /// In collaborative access a secondary format is served by the stream derived from the collaborative one.
    QORDocument* GetDocumentByKey(const Key& key) const;
    SD* GetGlobalMasterSD() const;
    SD* GetMainAuthoringSD(bool acceptZYREXGub = true) const;
    [[nodiscard]] HRESULT GetMainSDLateType(QORUnicodeString& lateType) const;
    /// The valid collaborative SD, or else the invalid one.
    SD* GetCollaborativeSD() const;
    SD* GetDerivedFromCollaborativeSD() const;
    /// The collaborative SD, then those derived from it: authoring, visualisation, second visualisation.
    SDIterator GetCollaborativeSDs() const;
    /// Whether both the derived authoring stream and the derived visualisation exist.
    bool HasCollaborativeSDs() const;
    /// Whether the streams access kind is one of the two collaborative ones; false without a mediator.
    bool IsInCollaborativeAccess() const;
    /// The same for the kind that only reads.
    bool IsInCollaborativeReadAccess() const;
    SDIterator GetSDFamily(QORTyxSD::Family family) const;
    /// Computes the given records, or one for each SD when none is given.
    [[nodiscard]] HRESULT GetSDsSyncStatus(QORQuvArray<QORTyxSDSyncStatus>& records) const;

    // Older-generation data; these need a mediator

    bool IsGubInZilSaveAllowed() const;
    void SetGubInZilSaveAllowed(bool allowed) const;
    QORTyxGubINZilCertification GetGubINZilCertificationStatus() const;
    /// A value that has no name is ignored.
    void SetGubINZilCertificationStatus(QORTyxGubINZilCertification status) const;

    // Adding and deleting

    /// Adds an SD unless it would make the component's set incoherent. The component must have a mediator.
    [[nodiscard]] HRESULT PrivAddStreamDescriptor(const QORTyxStreamDescriptorQualifiers& qualifiers,
                                                  QORRef<SD>& added) const;
    /// Gives a foreign stream the late type of its family and keeps its extension as persistency type. S_FALSE when the
    /// extension had to be declared for that.
    [[nodiscard]] HRESULT CheckSDMetaTyping(QORTyxStreamDescriptorQualifiers& qualifiers) const;
    /// E_FAIL when the key is taken, E_INVALIDARG for a document that is not the clipboard's or has an SD.
    [[nodiscard]] HRESULT AttachClipboardDocument(const Key& key, QORDocument& document) const;
    /// Unloads the SD and keeps it among the removed ones until the next save. Without `force` only optional streams
    /// may go. E_UNEXPECTED for a modified SD, and during a save, an open or a switch.
    [[nodiscard]] HRESULT DeleteSD(const Key& key, bool force = false) const;

    // Development checks, which only log

    void CheckTypedRepRefRules() const;
    static void CheckModeAllowedForType(const QORUnicodeString& mode, const QORUnicodeString& lateType);
    void CheckSDsAfterOperation() const;

    // Loading modes

    /// E_TYX_ModeNotInitialized, with the name all the same, in the middle of a switch.
    [[nodiscard]] HRESULT GetCurrentLoadingMode(QORUnicodeString& mode) const;
    /// Follows a transition without loading or unloading anything. The first mode must be "PLM_Mode".
    [[nodiscard]] HRESULT SetCurrentLoadingMode(const QORUnicodeString& mode) const;
    QORTyxLoadingModeTransitionRequest* GetCurrentTransitionRequest() const;
    void SetCurrentTransitionRequest(QORTyxLoadingModeTransitionRequest* request) const;
    QORUnicodeString GetTransitionTargetModeName() const;
    /// `flags` are bits of QORTyxTransitionOption. S_OK also for a component that has no mode.
    [[nodiscard]] HRESULT CheckTransitionToMode(const QORUnicodeString& mode, unsigned flags) const;

    /// Gives a new component its mediator, its first mode and, unless the late type is empty, its authoring document:
    /// the one that the context or the address gives, or a new one.
    [[nodiscard]] HRESULT InitForCreation(const Key& key, const QORUnicodeString& lateType,
                                          const QORUnicodeString& persistencyType, const QORHovUrl& url,
                                          QORRuzBepUrlUsageCtx* usage) const;
    [[nodiscard]] HRESULT InitForCreation(const Key& key, const QORUnicodeString& lateType, const QORHovUrl& url,
                                          QORRuzBepUrlUsageCtx* usage) const;
    [[nodiscard]] HRESULT InitForCreation(const QORUnicodeString& lateType, const QORHovUrl& url,
                                          QORRuzBepUrlUsageCtx* usage) const;
    /// Ends in "AuthoringFullEdit_Mode", or in "PLM_Mode" when it fails.
    [[nodiscard]] HRESULT InitAuthoringDocument(const QORHovUrl& url, QORRuzBepUrlUsageCtx* usage) const;

    /// Runs the switch engine on this component alone. `options` are bits of QORTyxSwitchOption.
    [[nodiscard]] HRESULT SwitchToLoadingMode(const QORUnicodeString& mode, unsigned options = 0) const;
    /// For a mode whose SDs are picked. E_ACCESSDENIED inside another such switch of the component.
    [[nodiscard]] HRESULT SwitchToLoadingModeWithSDs(const QORUnicodeString& mode, unsigned options,
                                                     const QORTyxSDList& toLoad, const QORTyxSDList& toUnload) const;
    /// Copies the lists, or drops them for null. The component must have a mediator.
    void SetPendingSwitchSDs(const QORTyxPendingSwitchSDs* lists) const;
    [[nodiscard]] HRESULT SwitchToAlternativeVisu(const QORUnicodeString& persistencyName) const;

    // The local storage of an extended authoring SD; E_TYX_BadSDKey for any other key

    [[nodiscard]] HRESULT ExportSD(const Key& key, QORUnicodeString& path) const;
    [[nodiscard]] HRESULT ImportSD(const Key& key, const QORUnicodeString& path) const;
    [[nodiscard]] bool ReadLocalRepresentation(const Key& key, FD::FileDescriptionBehavior& behavior) const;
    /// S_FALSE when it was so already.
    [[nodiscard]] HRESULT ModifyLocalRepresentation(const Key& key, bool isLocalStorage) const;

private:
    mutable QORComponentId m_CID;
    QORBaseUnknown_var m_input;
    mutable QORBaseUnknown_var m_repRef;
    std::shared_ptr<QORTyxNoVRIMModeData> m_noVRIMModeData;
};

[[nodiscard]] HRESULT __TESTONLY_QORTyxAttachClipboardDocument(const QORComponentId& component,
                                                               const QORTyxLoadableDataUniqueKey& key,
                                                               QORDocument& document);
