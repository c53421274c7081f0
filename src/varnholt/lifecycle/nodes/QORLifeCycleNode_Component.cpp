#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Component.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/nodes/QORITyxLifeCycleEntity.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORIxoEntity.h"
#include "varnholt/platform/components/QORIxoRelation.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

#include <algorithm>
#include <span>

QOR_DEFINE_CLASS(QORTyxLifeCycleEntityAdapter);

namespace {

/// Objects that take care of their children and relations themselves.
constexpr const char* kSelfManagedKinds[] = {"QORUlkReference", "QORUlkInstance", "QORUlkOccurrence",
                                             "QORUlkObject",    "FoskInstance",   "FoskReference"};
/// Objects whose relations hold nothing but representations back.
constexpr const char* kFamilyProxyKinds[] = {"WuddMemQORComponentsFamilyProxyToElement",
                                             "WuddMemQORComponentsFamilyGenericConnection"};

constexpr int kRemovalFailureSeverity = 2;

bool IsAnyKindOf(const QORBaseUnknown& object, std::span<const char* const> kinds)
{
    return std::ranges::any_of(kinds, [&](const char* kind) { return object.GetImpl()->IsAKindOf(kind); });
}

bool HoldsStreams(const QORComponentId& component)
{
    return component.IsMatchingCoreBehavior(QORPLMCoreBehavior::StreamHolder) == S_OK;
}

/// Gathers the prerequisites or the postrequisites of one component.
class Requisites {
public:
    Requisites(QORLifeCycleGraph& graph, const QORComponentId& component, QORLifeCycleListRoom& list)
        : m_graph(graph)
        , m_component(component)
        , m_list(list)
    {
    }

    void Add(const QORComponentId& component)
    {
        if (component)
            m_list.push_back(m_graph.GetEntity(component, true));
    }

    void AddIfLoaded(const QORComponentId& component)
    {
        if (component && component.IsLoaded())
            Add(component);
    }

    QORComponentId Reference() const
    {
        QORComponentId reference;
        static_cast<void>(m_component.IsInstanceOf(reference));  // null for none
        return reference;
    }

    void AddStreamDocuments()
    {
        if (!HoldsStreams(m_component))
            return;
        for (QORDocument* document : QORTyxComponentStreamsAccess(m_component).GetLoadedDocumentsIterator())
            m_list.push_back(m_graph.GetEntity(document, true));
    }

    void AddOwner() { AddIfLoaded(varnholt::OwnerOf(m_component)); }

    void AddOnceInstantiableReference()
    {
        if (varnholt::IsDefined<"PLM_DeactivateMonoinstanciatedRepsLifecycleManagement">())
            return;
        if (const QORComponentId reference = Reference(); QORPLMAttributeAccess::IsOnceInstantiable(reference) == S_OK)
            AddIfLoaded(reference);
    }

    void AddInstances(bool exceptUnloaded)
    {
        auto visitor = varnholt::MakeComponentVisitor([this, exceptUnloaded](const QORComponentId& instance) {
            if (!exceptUnloaded || !IsBeingUnloaded(instance))
                AddIfLoaded(instance);
            return true;
        });
        static_cast<void>(m_component.VisitWhereInstanciated(visitor));  // fails only for the null id
    }

    void AddAggregated(QORPLMAggregationFilter filter)
    {
        QORListValQORComponentId inside;
        // Empty for none.
        static_cast<void>(m_component.HasAggregatedComponents(inside, QORPLMAggregationKind::All, filter));
        for (const QORComponentId& component : inside) {
            if (filter == QORPLMAggregationFilter::SearchDestroyedComponents || component.IsLoaded())
                Add(component);
        }
    }

    void AddCoupled()
    {
        QORListValQORComponentId coupled;
        if (QORIxoLifeCycleCouplingServices::GetAllLifeCycleCouplingComponents(m_component, coupled) != S_OK)
            return;
        for (const QORComponentId& component : coupled)
            AddIfLoaded(component);
    }

    void AddRelationTargets(std::uint32_t states)
    {
        auto visitor = varnholt::MakeRelationIdVisitor([this](const QORRelationId& relation) {
            if (const QORComponentId target = LoadedTargetOf(relation)) {
                for (const QORComponentId& element : target.GetElementaryPath())
                    AddIfLoaded(element);
            }
            return true;
        });
        const QORPLMRelationFilter filter{states};
        static_cast<void>(m_component.VisitRelations(visitor, &filter));  // in memory: fails only for the null id
    }

    void AddPointingComponents()
    {
        auto visitor = varnholt::MakeRelationIdVisitor([this](const QORRelationId& relation) {
            if (HoldsBack(relation))
                AddIfLoaded(relation.GetPointingComponent());
            return true;
        });
        const bool validOnly = QORIxoDevStatus::env().representationsFollowValidRelations && HoldsStreams(m_component);
        const QORPLMRelationFilter filter{QORPLMRelationFilter::Valid
                                          | (validOnly ? 0u : QORPLMRelationFilter::Garbaged)};
        // In memory: fails only for the null id.
        static_cast<void>(m_component.VisitInverseRelations(visitor, &filter));
    }

private:
    static QORComponentId LoadedTargetOf(const QORRelationId& relation)
    {
        QORComponentId target;
        if (FAILED(relation.GetDynamicPointedComponentResolvedInSession(target)))
            static_cast<void>(QORVrimDebugIdFct(QORVrimFailure::Failed));  // a place for a breakpoint
        return target && target.IsLoaded() ? target : QORComponentId();
    }

    bool IsBeingUnloaded(const QORComponentId& component) const
    {
        if (m_graph.GetOperation() != QORLifeCycleOperation::UNLOAD)
            return false;
        const QORLifeCycleEntity* const entity = m_graph.GetEntity(component, false);
        return entity && entity->GetRequest() == QORLifeCycleEntity::Request::Unload;
    }

    bool HoldsBack(const QORRelationId& relation) const
    {
        const QORComponentId target = relation.HasLinks() ? LoadedTargetOf(relation) : QORComponentId();
        if (!target || std::ranges::any_of(target.GetElementaryPath(), [this](const auto& step) {
                return IsBeingUnloaded(step);
            }))
            return false;

        const QORComponentId pointing = relation.GetPointingComponent();
        if (!pointing) {
            static_cast<void>(QORVrimDebugIdFct(QORVrimFailure::InvalidArgument));  // a place for a breakpoint
            return false;
        }
        if (!QORIxoDevStatus::env().inspectPointingObjects)
            return true;

        if (const QORBaseUnknown* const object = pointing.GetObjectInSession(QORPLMQueryFilter::All))
            return HoldsStreams(m_component) || !IsAnyKindOf(*object, kFamilyProxyKinds);
        static_cast<void>(QORVrimDebugIdFct(QORVrimFailure::Failed));  // a place for a breakpoint
        return pointing.GetSimple() && pointing.GetSimple()->IsKeptWithoutObject();
    }

    QORLifeCycleGraph& m_graph;
    const QORComponentId& m_component;
    QORLifeCycleListRoom& m_list;
};

[[nodiscard]] HRESULT RemoveObject(const QORIComponent_var& object)
{
    QORIVrimClientCoreServices* const repository = IxoHandlerQORIVrimClientCoreServicesProvider::Get();
    if (const HRESULT result = repository ? repository->RemoveComponent(object.Get()) : E_FAIL; SUCCEEDED(result))
        return result;

    const QORITyxLifeCycleEntity_var entity(object);
    const HRESULT result = entity ? entity->DoTrelmNavRemove() : E_FAIL;
    if (FAILED(result)) {
        QORQuv::LogError(kRemovalFailureSeverity, "TYXLCN01",
                         std::string("DoTrelmNavRemove failed on a ") + object->GetImpl()->IsA());
    }
    return result;
}

}  // namespace

bool QORLifeCycleNode_Component::IsDeletedInsideOwner(const QORComponentId& component)
{
    const QORIxoEntity* const entity = component.GetSimple();
    if (!entity || !entity->IsBound())
        return false;
    const QORIxoSessionStatus status = entity->GetStatusInSession();
    return (status == QORIxoSessionStatus::Deleted || status == QORIxoSessionStatus::DeletedAndSaved)
           && component.IsMatchingCoreBehavior(QORPLMCoreBehavior::Aggregated) == S_OK;
}

bool QORLifeCycleNode_Component::IsNull() const
{
    const QORIxoEntity* const entity = m_component.GetSimple();
    return !m_component.IsLoaded() && entity && entity->IsBound() && !IsDeletedInsideOwner(m_component);
}

bool QORLifeCycleNode_Component::IsComponentModified() const
{
    const QORCIDStatus status = m_component.GetCIDStatus();
    return status == QORCIDStatus::Deleted || status == QORCIDStatus::Changed || status == QORCIDStatus::New;
}

QORLifeCycleEntity::RequestStatus QORLifeCycleNode_Component::GetLocalStatus()
{
    if (m_localStatus != Undefined)
        return m_localStatus;
    SetLockInfo(LockInfo::Unknown);
    const QORIxoEntity* const entity = m_component.GetSimple();
    QOR_ASSERT_TEXT(entity, "Entity");
    if (entity->IsHeldByStore())
        return Decide(NotAuthorized, LockInfo::VRIM);

    bool onlyInUndoRedoBag = false;
    if (FAILED(QORIxoBag::IsInBag(m_component, &onlyInUndoRedoBag)))
        return Decide(Authorized, LockInfo::NoLock);

    QORLifeCycleTransaction* const transaction = QORLifeCycleTransaction::Find();
    if (!onlyInUndoRedoBag || !transaction || !transaction->GetIgnoreUndoRedoBag())
        return Decide(NotAuthorized, LockInfo::Bag);
    transaction->SetUndoRedoFlush();
    return Decide(Authorized, LockInfo::NoLock);
}

bool QORLifeCycleNode_Component::FollowsRelations() const
{
    const QORIxoEntity* const entity = m_component.GetSimple();
    return !entity || !entity->GetPtrInSession() || !IsAnyKindOf(*entity->GetPtrInSession(), kSelfManagedKinds);
}

void QORLifeCycleNode_Component::ListPrerequisites(Request request, QORLifeCycleListRoom& room)
{
    Requisites list(m_graph, m_component, room);
    if (request == Request::Unload) {
        list.AddInstances(false);
        list.AddAggregated(QORPLMAggregationFilter::LivingComponents);
        list.AddOnceInstantiableReference();
        list.AddCoupled();
        list.AddStreamDocuments();
        Claim(room);
        return;
    }

    list.AddStreamDocuments();
    if (FollowsRelations()) {
        list.AddPointingComponents();
        list.AddInstances(true);
        list.AddOwner();
        list.AddOnceInstantiableReference();
        list.AddAggregated(QORPLMAggregationFilter::LivingComponents);
        if (m_component.GetPLMType().GetName() == "Series Master")
            list.AddIfLoaded(list.Reference());
    }
    Claim(room);
}

void QORLifeCycleNode_Component::ListPostrequisites(Request request, QORLifeCycleListRoom& room)
{
    Requisites list(m_graph, m_component, room);
    if (request == Request::Unload) {
        list.AddRelationTargets(QORPLMRelationFilter::Valid | QORPLMRelationFilter::Garbaged);
        list.AddIfLoaded(list.Reference());
    } else if (FollowsRelations()) {
        list.AddRelationTargets(QORPLMRelationFilter::AnyState);
        list.Add(list.Reference());
    } else {
        return;
    }
    list.AddAggregated(QORPLMAggregationFilter::SearchDestroyedComponents);
    Claim(room);
}

/// So that a modified component can be blamed on the one that brought it in.
void QORLifeCycleNode_Component::Claim(const QORLifeCycleListRoom& list)
{
    for (QORLifeCycleEntity* const entity : list) {
        if (m_graph.CollectsModificationStatus() && !entity->IsRoot())
            entity->DefineRootEntity(this);
    }
}

HRESULT QORLifeCycleNode_Component::DoRemove()
{
    QORIComponent_var object;
    static_cast<void>(m_component.QueryObjectInSession(object));  // null for none
    if (!object)
        return RemoveWithoutObject();
    const HRESULT result = RemoveObject(object);
    if (SUCCEEDED(result) || m_graph.GetOperation() != QORLifeCycleOperation::REMOVE_Forced)
        return result;
    // At the end of the session, a component that no repository serves and that cannot remove itself leaves the
    // product structure all the same, so that its owners and the documents of its streams can go after it.
    const bool nobodyRemoves =
        !IxoHandlerQORIVrimClientCoreServicesProvider::Get() && !QORITyxLifeCycleEntity_var(object);
    return nobodyRemoves ? varnholt::ProductStructure(m_component.GetProxySpace()).Unload(m_component) : result;
}

HRESULT QORLifeCycleNode_Component::RemoveWithoutObject()
{
    QORIxoEntity* const entity = m_component.GetSimple();
    if (!entity)
        return E_FAIL;

    if (entity->GetStatusInSession() != QORIxoSessionStatus::Loaded) {
        if (entity->IsBound() && m_component.IsMatchingCoreBehavior(QORPLMCoreBehavior::Aggregated) == S_OK)
            static_cast<void>(entity->BeforePersistentUnitDesaggregation());  // answers only S_OK or S_FALSE
        return S_FALSE;
    }
    if (entity->IsKeptWithoutObject())
        return S_FALSE;
    if (!entity->IsReserved())
        return E_FAIL;
    QOR_ASSERT_TEXT(!entity->GetPtrInSession(), "!pEntity->GetPtrInSession()");
    return S_FALSE;
}

HRESULT QORLifeCycleNode_Component::DoUnload()
{
    QORIxoEntity* const entity = m_component.GetSimple();
    QOR_ASSERT_TEXT(entity, "Entity");
    QOR_RETURN_IF_FAILED(entity->Untie(QORIxoEntity::UntieMode::Unload));
    const HRESULT result = DoRemove();
    if (SUCCEEDED(result) && !OwnerGoesToo(*entity))
        static_cast<void>(entity->BeforePersistentUnitDesaggregation());  // answers only S_OK or S_FALSE
    return result;
}

bool QORLifeCycleNode_Component::OwnerGoesToo(const QORIxoEntity& entity)
{
    QORComponentId owner;
    static_cast<void>(entity.GetOwner(owner));  // null for none
    const QORLifeCycleEntity* const node =
        owner.GetObjectInSession(QORPLMQueryFilter::All) ? m_graph.GetEntity(owner, false) : nullptr;
    return node && node->GetGlobalStatus() == Authorized;
}

QORUnicodeString QORLifeCycleNode_Component::ToUnicodeString() const
{
    QORUnicodeString alias;
    static_cast<void>(m_component.HasAlias(alias));  // empty for none
    return QORLifeCycleEntity::ToUnicodeString() + " Component Label["
           + QORUnicodeString::FromNumber(m_component.GetVolatileLabel()) + "] Alias[" + alias + "] TypeName["
           + m_component.GetPLMType().GetName() + "]";
}
