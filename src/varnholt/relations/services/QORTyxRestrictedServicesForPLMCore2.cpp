/*
 * Answers queries about a component, or a virtual object, from the relations and mediators that
 * components hold. The ComputeScopesFromComponentId overloads are layered: the list one fills a
 * temporary table through the table one, and the entity one reduces that list to outermost owners.
 * The optimised scope and the impacted objects work instead on the single elements of each pointed
 * path, and select them by object type and role. The service for virtual objects turns an object
 * into a component path by one of two strategies, chosen by a toolbox switch.
 */
#include "varnholt/relations/services/QORTyxRestrictedServicesForPLMCore2.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

#include <algorithm>
#include <span>

using Services = QORTyxRestrictedServicesForPLMCore2;
using Toolbox = QORTyxLinkToolbox;

namespace {

// These count only when the holder is a port or a connection and the element is itself a relation.
constexpr std::string_view kConfigurationRoles[] = {
    "PLMCfgFilterableObject",
    "PLMConfiguredInstance",
    "CFG_FilterableObject",
    "CFG_ConfiguredInstance",
};
// A role from this list makes the pointed element impacted whatever its type.
constexpr std::string_view kViewRoles[] = {"DFT_ViewDefinition", "DFT_Result", "DFT_ViewProjectedObject"};

bool IsAmong(std::span<const std::string_view> roles, const QORUnicodeString& role)
{
    return std::ranges::count(roles, role.View()) > 0;
}

// Splits the path that a relation points at, because the callers judge type, role and state
// element by element. ComputeScopesFromComponentId collects the path whole instead.
std::vector<QORComponentId> PointedElements(const QORTyxRelationInterface& relation)
{
    return relation.GetDynamicPointedComponentResolvedInSession().GetElementaryPath();
}

// The type of the holder decides first, then that of the element together with the role. With a
// representation reference as holder, an element that has a to-do status and is a plain reference
// passes under "PMRToRepositionable" but not under "ToOverloadingRep"; for an element that is a
// representation reference it is the other way round.
bool IsInOptimisedScope(Toolbox::ObjectType holder, const QORUnicodeString& role, const QORComponentId& element)
{
    const Toolbox::ObjectType type = Toolbox::GetObjectType(element);
    if (holder == Toolbox::Port || holder == Toolbox::Connection)
        return Toolbox::IsRelationType(type) && IsAmong(kConfigurationRoles, role);
    // The to-do status matters only from here on: ports and connections have had their answer
    // above, whatever the status of the element.
    if (holder != Toolbox::Entity_RepReference || element.GetTodoStatus() == QORCIDTodoStatus::None)
        return false;
    if (type == Toolbox::Entity_RepReference)
        return role == "ToOverloadingRep";
    return (type == Toolbox::Entity_Reference || Toolbox::IsRelationType(type))
           && (role == QORIxoKey::Get().PositionedInstanceRole.View() || role == "PMRToRepositionable");
}

// The cases are not exclusive, and the table keeps an element that meets several of them once. A
// port with relations of its own, pointed at under "DFT_Result", is inserted by the port case and
// offered again by the view case.
void InsertImpacted(const QORUnicodeString& role, const QORComponentId& element, QORComponentIdHashTable& impacted)
{
    // The table leaves out a null id and one met already.
    const auto insert = [&impacted](const QORComponentId& component) { static_cast<void>(impacted.Insert(component)); };
    const Toolbox::ObjectType type = Toolbox::GetObjectType(element);
    if (type == Toolbox::Entity_RepReference && role == "Import")
        insert(element);

    // The port goes in from within the loop, so this case leaves out a port that has no relation.
    // The search goes one level deep: a port found behind this one is inserted but not followed.
    if (type == Toolbox::Port) {
        for (const QORTyxRelationInterface* exposed : QORTyxRelationAccess::GetRelations(element)) {
            insert(element);
            for (const QORComponentId& behind : PointedElements(*exposed))
                insert(behind);
        }
    }

    if (IsAmong(kViewRoles, role)) {
        insert(element);
        if (QORComponentId representation;
            type == Toolbox::Relation_RepInstance && element.IsInstanceOf(representation) == S_OK)
            insert(representation);
    }
}

/// The climb ends too where it comes back to where it started.
QORComponentId OutermostOwner(const QORComponentId& start)
{
    // HasPLMOwner must return exactly S_OK for the climb to go on. If A is owned by B and B by C,
    // the answer is C; a component without owner is its own answer.
    QORComponentId component = start;
    for (QORComponentId owner; component.HasPLMOwner(owner) == S_OK && owner != start;)
        component = owner;
    return component;
}

// Serves while PLO_Absorption is on: the objects behind the virtual object are listed, and the
// component path is looked up from that list.
[[nodiscard]] HRESULT FindPathOfObjects(QORIVO& object, QORComponentId& path)
{
    QORListValQORBaseUnknown_var held;
    QOR_RETURN_IF_FAILED(QORPrivateServicesForVO::GetListForVOWithStaticTarget(&object, held));

    // The list counts from 1, so the last of three objects is held[3], and an empty list must not
    // be indexed at all. A last object that yields a component is replaced by it before the
    // lookup; any other stays as it is.
    QORIComponent_var component;
    if (const QORITyxComponentObject_var last = held.IsEmpty() ? nullptr : held[held.Size()];
        last && last->GetComponent(component) == S_OK)
        held[held.Size()] = component;

    // These pointers are borrowed from `held`, which must stay alive until the lookup has
    // returned.
    std::vector<QORBaseUnknown*> objects;
    std::ranges::transform(held, std::back_inserter(objects), &QORBaseUnknown_var::Get);
    return QORComponentId::FindFromObjects(objects, path);
}

// Serves while PLO_Absorption is off: the complete name of the object yields a PLMID, and the
// proxy space of that PLMID yields the path.
[[nodiscard]] HRESULT FindPathOfName(QORIVO& object, QORComponentId& path)
{
    const QORILinkableObject_var linkable = object.GetImpl();
    if (!linkable)
        return E_UNEXPECTED;

    const _SEQUENCE_octet name = linkable->GetName_B(QORNameKind::Complete);
    QORPLMID identifier;
    // S_FALSE counts as no answer too. It is passed on unchanged, and the path stays null as the
    // caller of this function set it.
    if (const HRESULT read = QORLinkNameCData().InitFromLinkName(QORLinkSequenceName(name), QORLinkNameCData::PLMIDOnly,
                                                                 nullptr, identifier);
        read != S_OK)
        return read;

    QORProxySpace space;
    // Once there is a space, the search alone decides the result, and whatever it returns besides
    // S_OK becomes E_UNEXPECTED. Without a space the first result stands, and is reported only if
    // it is a failure.
    HRESULT result = QORProxySpace::GetProxySpaceByPLMID(identifier, space);
    if (space)
        result =
            space.Search_ByPhysicalIdentity(identifier, path, QORPLMQueryFilter::All) == S_OK ? S_OK : E_UNEXPECTED;
    if (FAILED(result))
        varnholt::ReportMustFix("Cannot retrieve ComponentId from PLMId (Vrimsing problem) !!!", "SUCCEEDED(RC)",
                                identifier);
    return result;
}

}  // namespace

HRESULT Services::ComputeScopesFromComponentId(const QORComponentId& component, QORIComponentIdSimpleHashTable* scope,
                                               bool withSynchronizedLinks)
{
    if (!component || !scope)
        return E_INVALIDARG;
    for (const QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(component)) {
        if (const QORComponentId pointed = relation->GetDynamicPointedComponentResolvedInSession();
            pointed.IsLoaded()) {
            // Checked only when a loaded path turns up, so a component without one passes with
            // either value of the flag.
            QOR_ASSERT_TEXT(withSynchronizedLinks, "iWithSynchronizedLinks");
            static_cast<void>(scope->Insert(pointed));  // S_FALSE for one met already
        }
    }
    return S_OK;
}

HRESULT Services::ComputeScopesFromComponentId(const QORComponentId& component, QORListValQORComponentId& scope)
{
    // The table removes duplicates within this call only: the list is appended to and keeps what
    // it held. For a null component the table stays empty, so nothing is appended.
    const auto table = QORPLMCreateComponentIdHashTable();
    const HRESULT result = ComputeScopesFromComponentId(component, table.Get(), true);
    scope.AppendAll(*table);
    return result;
}

HRESULT Services::ComputeScopesFromComponentId(const QORComponentId& component,
                                               QORListPtr<QORIPLMScopeBaseEntity>& scope)
{
    QORListValQORComponentId pointed;
    HRESULT result = ComputeScopesFromComponentId(component, pointed);

    // Different paths can end at the same owner, and the table makes sure that such an owner
    // yields one entity.
    QORComponentIdHashTable roots;
    for (const QORComponentId& path : pointed)
        static_cast<void>(roots.Insert(OutermostOwner(path)));  // a null id and one met already are left out
    for (const QORComponentId& root : roots) {
        QORIPLMScopeBaseEntity_var entity;
        result = root.QueryObjectInSession(entity);
        // Detach gives the reference up without releasing it, so it passes to whoever takes over
        // the list.
        if (entity)
            scope.Append(entity.Detach());
    }
    return result;
}

HRESULT Services::ComputeOptimisedScopesFromComponentId(const QORComponentId& component,
                                                        QORIComponentIdSimpleHashTable* scope)
{
    if (!component || !scope)
        return E_INVALIDARG;

    const Toolbox::ObjectType holder = Toolbox::GetObjectType(component);
    // Relations that are not valid take part as well, unlike in ComputeScopesFromComponentId,
    // which passes no filter.
    const QORPLMRelationFilter anyState{QORPLMRelationFilter::AnyState};
    for (const QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(component, &anyState)) {
        for (const QORComponentId& element : PointedElements(*relation)) {
            if (IsInOptimisedScope(holder, relation->GetRole(), element))
                static_cast<void>(scope->Insert(element));  // S_FALSE for one met already
        }
    }
    return S_OK;
}

HRESULT Services::GetImpactedObjectsInScope(const QORComponentId& component, QORIComponentIdSimpleHashTable* impacted)
{
    if (!component || !impacted)
        return E_INVALIDARG;
    const std::vector<QORTyxRelationInterface*> relations = QORTyxRelationAccess::GetRelations(component);
    // This test comes before the one on the type: a port without relations gives E_FAIL, while a
    // port with some gives S_OK and an untouched table.
    if (relations.empty())
        return E_FAIL;
    if (Toolbox::GetObjectType(component) != Toolbox::Entity_RepReference)
        return S_OK;

    for (const QORTyxRelationInterface* relation : relations) {
        for (const QORComponentId& element : PointedElements(*relation)) {
            // Only the elements pointed at directly must be loaded; those that InsertImpacted
            // finds behind a port are not tested.
            if (element.IsLoaded())
                InsertImpacted(relation->GetRole(), element, *impacted);
        }
    }
    return S_OK;
}

HRESULT Services::GetPLMPathFromComponentId(const QORComponentId& component, std::vector<QORPLMPath>& paths)
{
    if (!component)
        return E_INVALIDARG;
    // With `false` the query creates no mediator. A component that has none gets an empty vector
    // and S_OK.
    const QORTyxComponentTablesMediator* const mediator = QORTyxComponentTablesMediator::Get(component, false);
    paths = mediator ? mediator->GetPLMPaths() : std::vector<QORPLMPath>();
    return S_OK;
}

HRESULT Services::GetPointedComponentsFromRelationId(const QORComponentId& component, std::uint32_t relationId,
                                                     QORComponentId& pointed)
{
    // 0 is what GetRelationIdFromPLMLink gives for a link without relation, so it is refused
    // before any lookup.
    if (!component || relationId == 0)
        return E_INVALIDARG;
    const QORIxoRelationalMediator* const mediator = QORIxoRelationalMediator::Search(component);
    const QORIxoRelation* const relation = mediator ? mediator->FindRelation(relationId) : nullptr;
    // No mediator, an unknown id and a relation in another state all count as not found, and
    // `pointed` is then overwritten with null. It keeps its old value only on E_INVALIDARG.
    const bool isValid = relation && relation->GetLifeCycleState() == QORIxoRelation::Valid;
    pointed = isValid ? relation->GetDynamicPointedComponentResolvedInSession() : QORComponentId();
    return YesOrNo(isValid);
}

HRESULT Services::GetRelationIdFromPLMLink(const QORTyxLink& link, std::uint32_t& relationId)
{
    const QORTyxRelationInterface* const relation = link.GetLinkInterface().GetRelation();
    relationId = relation ? relation->GetRelationId() : 0;
    return YesOrNo(relation);
}

HRESULT QORTyxRestrictedServicesForVO::RetrievesOrReservesAnEquivalentComponentId(QORIVO* object, QORComponentId& path)
{
    // Cleared before the argument is tested, so that the early returns here and in the helpers
    // leave a null path.
    path = {};
    if (!object)
        return E_INVALIDARG;
    return Toolbox::IsActivated(Toolbox::PLO_Absorption) ? FindPathOfObjects(*object, path)
                                                         : FindPathOfName(*object, path);
}
