#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/transactions/QORIxoUnloadManagerImpl.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/loading/services/QORPLMSelectiveLoadingRuleSetImpl.h"
#include "varnholt/loading/services/QORTyxIxoVRIMRecorder.h"
#include "varnholt/loading/services/QORTyxRelationalImportFormat_PLMRecord.h"
#include "varnholt/loading/services/SessionStreamLoader.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/services/QORTyxLinkSessionListenerProvider.h"
#include "varnholt/naming/solvers/QORTyxLinkEventsDescriber.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIPLMRecord.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/relations/formats/QORTyxRelationalRecordFormat.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

namespace {

using When = QORTyxLinkEventsDescriber::When;

QORTyxComponentLinkTable& RequireLinkTable(const QORComponentId& component)
{
    QORTyxComponentLinkTable* const CLT = QORTyxComponentLinkTable::GetLinkTable(component, true);
    QOR_ASSERT(CLT);
    return *CLT;
}

[[nodiscard]] HRESULT ImportRelations(const QORComponentId& component, QORTyxRelationalImportFormat&& reader)
{
    if (!component)
        return E_UNEXPECTED;
    if (const HRESULT hr = reader.Init(component.GetPLMType().GetName()); !QOR_CHECK(SUCCEEDED(hr)))
        return hr;

    const bool isEmpty = !reader.GetSRList() || reader.GetSRList()->IsEmpty();
    if (isEmpty && !QORTyxComponentLinkTable::GetLinkTable(component, false))
        return S_FALSE;
    return RequireLinkTable(component).ImportRelations(reader);
}

[[nodiscard]] HRESULT NotifyLinkListeners(When when)
{
    QORQuvArray<QORITyxLinkSessionListener*> listeners;
    static_cast<void>(QORTyxLinkSessionListenerProvider::Get(listeners));  // none registered leaves the list empty
    for (QORITyxLinkSessionListener* listener : listeners) {
        if (listener)
            // A notification answers nobody.
            static_cast<void>(listener->OnEvent({when, QORTyxLinkEventsDescriber::Type::ComponentTransaction}));
    }
    return S_OK;
}

/// Extends a path that ends with an instance of a representation by that representation.
/// The complex id of a path of instances that ends in an instance of representation, and the join's own result; E_FAIL,
/// with the out value unchanged, when the path does not end in that instance.
[[nodiscard]] HRESULT AppendRepresentation(QORBaseUnknown& instance, const QORComponentId& path,
                                           QORComponentId& component)
{
    QORComponentId instanceId;
    QORComponentId representation;
    if (FAILED(QORComponentId::Get(&instance, instanceId)) || path.GetLastPathElement() != instanceId
        || instanceId.IsInstanceOf(representation) != S_OK)
        return E_FAIL;

    std::vector<QORComponentId> elements = path.GetElementaryPath();
    elements.push_back(representation);
    return QORComponentId::GetComplexId_(elements, component);
}

}  // namespace

/// Passes each request of the component layer on to the floor that owns the data. It has no state.
class QORTyxLinkServicesProviderImpl : public QORIZogLinkServicesProvider {
    QOR_CLASS(QORTyxLinkServicesProviderImpl, QORIZogLinkServicesProvider);

public:
    [[nodiscard]] HRESULT GetComponentObject(QORBaseUnknown* object, QORBaseUnknown*& component) override
    {
        component = nullptr;
        QORITyxComponentObject_var inComponent = object;
        if (const QORILinkableObject_var linkable = object; linkable && !inComponent)
            inComponent = linkable->GetDocument();

        QORIComponent_var found;
        if (!inComponent || FAILED(inComponent->GetComponent(found)) || !found)
            return E_FAIL;
        component = QORAddRefed(found->GetImpl());
        return S_OK;
    }

    [[nodiscard]] HRESULT RemoveAssociatedSymbol(QORBaseUnknown* iObjectOutOfSession) override
    {
        QOR_ASSERT_TEXT(iObjectOutOfSession, "iObjectOutOfSession != NULL");  // the caller's contract
        return QORSymbolicLink::RemoveAssociatedSymbol(iObjectOutOfSession);
    }

    [[nodiscard]] HRESULT LockSave(QORBaseUnknown* object) override
    {
        QORDocument* const document = QORSysDynamicCast<QORDocument>(object);
        if (!document || document->IsNull())
            return E_FAIL;
        document->LockSave();
        return S_OK;
    }

    [[nodiscard]] HRESULT ImportRelationsFromPLMRecord(const QORComponentId& component,
                                                       QORIPLMRecordRead* record) override
    {
        return record ? ImportRelations(component, QORTyxRelationalImportFormat_QORIPLMRecordRead(*record))
                      : E_INVALIDARG;
    }

    [[nodiscard]] HRESULT ImportRelationsFromIntegRecord(QORIPLMIntegRecordRead* record) override
    {
        return record ? ImportRelations(record->GetComponentId(), QORTyxRelationalImportFormat_PLMRecord(*record))
                      : E_INVALIDARG;
    }

    [[nodiscard]] HRESULT ImportRelationsFromSRList(const QORComponentId& component,
                                                    const QORListPtrQORPLMSemanticRelation& relations) override
    {
        return ImportRelations(component, QORTyxRelationalImportFormat_SRList(relations));
    }

    [[nodiscard]] HRESULT ExportRelationsToSRList(const QORComponentId& component,
                                                  QORListPtrQORPLMSemanticRelation& relations) override
    {
        QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(component, false);
        QORTyxRelationalExportFormat_SRList writer(relations);
        return table ? table->ExportRelations(writer) : S_FALSE;
    }

    [[nodiscard]] HRESULT PrepareImportRelationStatus(const QORComponentId& component) override
    {
        return RequireLinkTable(component).PreprareImportRelationStatus();
    }

    [[nodiscard]] HRESULT SetPLMPath(const QORComponentId& component, const std::vector<QORPLMPath>& paths) override
    {
        if (!component)
            return E_INVALIDARG;
        QORTyxComponentTablesMediator* const pMediator = QORTyxComponentTablesMediator::Get(component, !paths.empty());
        QOR_ASSERT_TEXT(pMediator || paths.empty(), "pMediator");
        if (pMediator)
            pMediator->SetPLMPaths(paths);
        return S_OK;
    }

    [[nodiscard]] HRESULT RecordVrimOperation(QORVrimUndoRedoOperation* operation, const QORProxySpace& target) override
    {
        if (!target)
            return E_INVALIDARG;
        QORTyxIxoVRIMRecorder recorder(target, operation ? operation->GetComponent().GetObjectInSession() : nullptr);
        QORTyxMementoId id;
        return recorder.RecordMemento(QORQuVUndoRedoMementoFactory(operation), id);
    }

    bool IsUndoRedoPlaying() override
    {
        return QORTyxUndoRedoObserverServices::GetUndoRedoManagerMode() == TyxUndoRedoMode::TYX_UNR_PLAY;
    }

    [[nodiscard]] HRESULT ResetClipboard() override
    {
        QOROpenClipboard();
        QORCloseClipboard();
        return S_OK;
    }

    QORRef<QORIxoBag> CreateRootsBag(QORIxoBagKind kind) override
    {
        return QORTyxLifeCycleRootsBag::CreateImpl(kind, nullptr);
    }

    [[nodiscard]] HRESULT CreateStreamDescriptorsMediator(const QORComponentId& component) override
    {
        return QORTyxComponentStreamsAccess(component).CreateMediator();
    }

    [[nodiscard]] HRESULT BindRuleSet(QORIPLMSelectiveLoadingRuleSet_var& handle,
                                      const QORTyxLoadingModeRuleSet& rules) override
    {
        handle = QORMakeRef<QORPLMSelectiveLoadingRuleSetImpl>(rules);
        return S_OK;
    }

    QORRef<QORIxoRelationalDescriptor> CreateRelationsDescriptor(QORIxoRelationDirection direction) override
    {
        return varnholt::CreateRelationsDescriptor(direction);
    }

    [[nodiscard]] HRESULT RetrieveInternalLinks(const QORComponentId& component) override
    {
        return QORTyxComponentLinkTable::RetrieveInternalLinks(component);
    }

    [[nodiscard]] HRESULT NotifyTransactionBefore() override { return NotifyLinkListeners(When::Before); }
    [[nodiscard]] HRESULT NotifyTransactionAfter() override { return NotifyLinkListeners(When::After); }

    QORRef<QORIxoUnloadManager> CreateUnloadManager() override { return QORMakeRef<QORIxoUnloadManagerImpl>(); }

    [[nodiscard]] HRESULT GetComponentIdOfOccurrence(QORPLMOccurrenceWrapper* occurrence,
                                                     QORComponentId& component) override
    {
        if (!occurrence)
            return E_INVALIDARG;
        QORBaseUnknown_var descriptor;
        if (FAILED(occurrence->GetVODescriptor(descriptor.Out())) || !descriptor)
            return E_FAIL;
        auto* const pVODImpl = QORSysDynamicCast<PLMTyxVirtualObjectDescriptorImpl>(descriptor.Get());
        QOR_ASSERT(pVODImpl);

        const QORComponentId path = pVODImpl->GetComponentId();
        QORRef<QORIPLMComponent> instance;
        if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM)) {
            // No instance gives the path itself.
            static_cast<void>(pVODImpl->GetInstanceOfRepresentation(instance.Out()));
        }
        if (instance)
            return AppendRepresentation(*instance, path, component);
        component = path;
        return S_OK;
    }

    void ReleaseSnapshotContent(QORBaseUnknown* snapshot) override
    {
        if (!snapshot)
            return;
        auto* const pSnap = QORSysDynamicCast<QORTyxVOSnapshot>(snapshot);
        QOR_ASSERT(!!pSnap);
        pSnap->ResetVODescriptor();
    }

    [[nodiscard]] HRESULT LoadStreamsForSession(std::unordered_map<QORComponentId, QORUnicodeString>& minimumModes,
                                                const std::vector<QORZogStreamLoadRequest>& batch,
                                                QORIPLMSelectiveLoadingRuleSet* rules, bool useWizard,
                                                QORQuvSharable* downloaded, QORIPLMEngineListener* listener,
                                                std::vector<QORComponentId>& failed) override
    {
        varnholt::SessionStreamLoader loader({rules, useWizard, downloaded, listener});
        for (const QORZogStreamLoadRequest& request : batch)
            loader.Add(request, minimumModes[request.component]);
        loader.Load(failed);
        return S_OK;
    }
};

QOR_DEFINE_CLASS(QORTyxLinkServicesProviderImpl);
QOR_ANSWERS(QORTyxLinkServicesProviderImpl, QORIZogLinkServicesProvider);
QOR_CREATABLE_AS(QORTyxLinkServicesProviderImpl, "QORTyxLinkServicesProvider");

QOR_DEFINE_CLASS(QORPLMSelectiveLoadingRuleSetImpl);
QOR_ANSWERS(QORPLMSelectiveLoadingRuleSetImpl, QORIPLMSelectiveLoadingRuleSet);
