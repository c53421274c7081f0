#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORIxoRelationalDescriptor.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <unordered_map>
#include <vector>

class QORIPLMEngineListener;
class QORIPLMIntegRecordRead;
class QORIPLMRecordRead;
class QORIxoUnloadManager;
class QORPLMOccurrenceWrapper;
class QORPLMPath;
class QORPLMSemanticRelation;
class QORTyxLoadingModeRuleSet;
class QORVrimUndoRedoOperation;

/// A set of loading-mode rules, which only the library can look into.
class QORIPLMSelectiveLoadingRuleSet : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMSelectiveLoadingRuleSet, QORBaseUnknown);
};

QOR_HANDLE(QORIPLMSelectiveLoadingRuleSet);

/// One component of a batch whose streams are to be loaded.
struct QORZogStreamLoadRequest {
    QORComponentId component;
    /// When empty, the rules decide.
    QORUnicodeString mode{};
};

/// All that this layer and a repository ask of the library.
class QORIZogLinkServicesProvider : public QORBaseUnknown {
    QOR_INTERFACE(QORIZogLinkServicesProvider, QORBaseUnknown);

public:
    /// The component in which `object` lies, with a reference.
    [[nodiscard]] virtual HRESULT GetComponentObject(QORBaseUnknown* object, QORBaseUnknown*& component) = 0;
    [[nodiscard]] virtual HRESULT RemoveAssociatedSymbol(QORBaseUnknown* objectOutOfSession) = 0;
    [[nodiscard]] virtual HRESULT LockSave(QORBaseUnknown* document) = 0;
    [[nodiscard]] virtual HRESULT ImportRelationsFromPLMRecord(const QORComponentId& component,
                                                               QORIPLMRecordRead* record) = 0;
    [[nodiscard]] virtual HRESULT ImportRelationsFromIntegRecord(QORIPLMIntegRecordRead* record) = 0;
    [[nodiscard]] virtual HRESULT ImportRelationsFromSRList(const QORComponentId& component,
                                                            const QORListPtr<QORPLMSemanticRelation>& relations) = 0;
    /// The caller deletes the relations.
    [[nodiscard]] virtual HRESULT ExportRelationsToSRList(const QORComponentId& component,
                                                          QORListPtr<QORPLMSemanticRelation>& relations) = 0;
    [[nodiscard]] virtual HRESULT PrepareImportRelationStatus(const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT SetPLMPath(const QORComponentId& component, const std::vector<QORPLMPath>& paths) = 0;
    /// The target is the space in which the operation is recorded.
    [[nodiscard]] virtual HRESULT RecordVrimOperation(QORVrimUndoRedoOperation* operation,
                                                      const QORProxySpace& target) = 0;
    virtual bool IsUndoRedoPlaying() = 0;
    [[nodiscard]] virtual HRESULT ResetClipboard() = 0;
    [[nodiscard]] virtual QORRef<QORIxoBag> CreateRootsBag(QORIxoBagKind kind) = 0;
    [[nodiscard]] virtual HRESULT CreateStreamDescriptorsMediator(const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT BindRuleSet(QORIPLMSelectiveLoadingRuleSet_var& handle,
                                              const QORTyxLoadingModeRuleSet& rules) = 0;
    [[nodiscard]] virtual QORRef<QORIxoRelationalDescriptor>
    CreateRelationsDescriptor(QORIxoRelationDirection direction) = 0;
    [[nodiscard]] virtual HRESULT RetrieveInternalLinks(const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT NotifyTransactionBefore() = 0;
    [[nodiscard]] virtual HRESULT NotifyTransactionAfter() = 0;
    [[nodiscard]] virtual QORRef<QORIxoUnloadManager> CreateUnloadManager() = 0;
    [[nodiscard]] virtual HRESULT GetComponentIdOfOccurrence(QORPLMOccurrenceWrapper* occurrence,
                                                             QORComponentId& component) = 0;
    virtual void ReleaseSnapshotContent(QORBaseUnknown* snapshot) = 0;
    /// `rules`, `downloaded` and `listener` may be null. The components whose loading fails are appended to `failed`.
    [[nodiscard]] virtual HRESULT
    LoadStreamsForSession(std::unordered_map<QORComponentId, QORUnicodeString>& minimumModes,
                          const std::vector<QORZogStreamLoadRequest>& batch, QORIPLMSelectiveLoadingRuleSet* rules,
                          bool useWizard, QORQuvSharable* downloaded, QORIPLMEngineListener* listener,
                          std::vector<QORComponentId>& failed) = 0;
};

QOR_HANDLE(QORIZogLinkServicesProvider);

namespace varnholt {

/// The class registered as "QORTyxLinkServicesProvider"; empty when there is none.
QORIZogLinkServicesProvider_var GetLinkServicesProvider();

}  // namespace varnholt
