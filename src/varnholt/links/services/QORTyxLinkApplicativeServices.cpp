/*
 * Collects the objects in session that point at a target, by one of two routes. A target without a
 * virtual object descriptor is searched by its symbolic link and, with a switch on, by the
 * function calls of its delegate. A target with a descriptor goes to
 * FindPointingObjectsInSessionV3, which keeps that route for a linkable object without a component
 * id and otherwise goes through the relations into the descriptor's path.
 * FindPointingObjectsInSessionV2 wraps either route: it searches without a late type, replaces
 * light objects by their components and only then tests the type.
 */
#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

using Services = QORTyxLinkApplicativeServices;

namespace {

using Filter = QORTyxFilterOnInverseLink;
using Objects = QORListValQORBaseUnknown_var;
using Toolbox = QORTyxLinkToolbox;

/// The links whose function call gives the delegate.
[[nodiscard]] HRESULT AppendUsersOfCalls(QORITyxDelegateMigration& delegate, Objects& pointing,
                                         const QORComponentId& path, const Filter& filter)
{
    // Without a provider or a factory there are no calls to follow. S_FALSE is a success code, so
    // SearchByObject goes on and keeps what the symbolic link gave.
    QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    QORITyxFunctionCallFactory_var factory;
    if (!provider || FAILED(provider->GetFunctionCallFactory(delegate.GetFunctionCallFactoryID(), factory)))
        return S_FALSE;

    QORListVal<QORITyxFunctionCall_var> calls;
    // A factory that has none leaves the list empty.
    static_cast<void>(factory->GetExistingFunctionCalls(delegate.GetImpl(), filter.GetFilterFunction().Get(), calls));
    for (const QORITyxFunctionCall_var& call : calls) {
        const QORTyxFCULRTable::Results* results = nullptr;
        // A failing table ends the whole search, and what earlier calls appended stays in the
        // list. A success with null results only means that this call has no links, and the next
        // call is tried.
        if (FAILED(QORLinkResolutionSpace::GetLinkResolutionSpace()->GetFCULRAssociationTable().GetPointingULRsFromFC(
                call.Get(), results)))
            return E_FAIL;
        if (!results)
            continue;
        for (const QORTyxUniversalLinkResultImpl* result : *results)
            result->AppendPointingSources(filter, path, pointing);
    }
    return S_OK;
}

// The path is empty when Search found no descriptor; FindPointingObjectsInSessionV3 passes the
// descriptor's path.
[[nodiscard]] HRESULT SearchByObject(QORILinkableObject& target, Objects& pointing, const QORComponentId& path,
                                     const Filter& filter)
{
    if (QORSymbolicLink* symbolicLink = QORSymbolicLink::Locate(target.GetImpl()))
        static_cast<void>(symbolicLink->GetInverseLinks(pointing, filter, path));  // S_FALSE when none: the list tells
    // The handle stays null when the switch is off or the target does not offer the delegate
    // interface, and the search then ends with the symbolic link's answer.
    if (const QORITyxDelegateMigration_var delegate =
            Toolbox::IsActivated(Toolbox::Proxy_Creation_Activated) ? &target : nullptr)
        QOR_RETURN_IF_FAILED(AppendUsersOfCalls(*delegate, pointing, path, filter));
    // The answer is about the whole list, so objects that the caller had in it before also give
    // S_OK.
    return YesOrNo(!pointing.IsEmpty());
}

/// What a search through the relations into a component looks for.
struct Described {
    // Borrowed from the descriptor, as the target below is from a handle, so a Described must not
    // outlive the call that builds it.
    const QORComponentId& path;
    /// A target that can be linked to, or null.
    const QORILinkableObject* target;
    // Kept apart from the pointer because an object that cannot be linked to leaves the pointer
    // null although there is a target.
    bool hasTarget;
    /// The target is the object of the component at the end of the path.
    bool targetIsComponent;
};

/// Whether a link of a relation into the described component points at what is described. A target that can be linked
/// to is a link's static target; a link without one points at the whole component. Without a target, every link counts.
bool PointsAtDescribed(const QORTyxLinkInterface& link, const QORTyxRelationInterface& relation,
                       const Described& described, const Filter& filter)
{
    if (!filter.GetIncludingVOFilter() && link.GetVOLegacy() != QORTyxVOLegacy::VO_None)
        return false;
    // With no target object at all, every link that passed the test above counts. With one that
    // cannot be linked to, only links without a static target do.
    if (!described.target)
        return !described.hasTarget || link.HasNoStaticTarget();
    if (link.HasNoStaticTarget()) {
        // A link into a component never has a static target, so it is what points at the component's own object. The
        // relations of a component also hold those that merely pass through it.
        const QORComponentId pointed = relation.GetDynamicPointedComponentResolvedInSession();
        // A complex path must equal the pointed path as a whole, while a simple one is compared
        // with its last element. A relation resolved to A/B/C thus matches the simple path C, but
        // not the complex path B/C.
        const QORComponentId& path = described.path;
        return described.targetIsComponent && path == (path.IsComplex() ? pointed : pointed.GetLastPathElement());
    }
    // Only what is bound counts: a search binds nothing.
    const QORBaseUnknown* pointed = link.GetSolver()->GetPointedObject();
    // Implementations are compared because two interface pointers to one object may differ.
    return pointed && pointed->GetImpl() == described.target->GetImpl();
}

// Of the filter, this route reads only whether links of virtual objects count; the late type is
// tested by FindPointingObjectsInSessionV2 on what comes back.
[[nodiscard]] HRESULT SearchByRelations(const Described& described, Objects& pointing, const Filter& filter)
{
    auto visitor = varnholt::MakeRelationIdVisitor([&](const QORRelationId& id) {
        // The cast is unchecked, so each relation visited here must be a QORTyxRelationInterface.
        const auto& relation = static_cast<const QORTyxRelationInterface&>(id.GetRelation());
        for (const QORTyxLinkInterface* link : relation.GetLinkIterator()) {
            // A link without a source is passed over before its pointing object is asked for.
            if (link->GetSource() && PointsAtDescribed(*link, relation, described, filter))
                pointing.Append(link->GetPointingObject());
        }
        return true;
    });
    QOR_RETURN_IF_FAILED(described.path.VisitInverseRelations(visitor));
    return YesOrNo(!pointing.IsEmpty());
}

[[nodiscard]] HRESULT Search(QORILinkableObject* target, Objects& pointing, const Filter& filter)
{
    if (!target)
        return E_INVALIDARG;
    PLMITyxVirtualObjectDescriptor_var descriptor;
    // No descriptor searches by the object.
    static_cast<void>(QORTyxVOServices::GetVODescriptor_FullIfActivated(target, descriptor));
    // The descriptor decides the route: with one the path takes part in the search, without one
    // the target is searched under an empty path.
    return descriptor ? Services::FindPointingObjectsInSessionV3(descriptor, pointing, filter)
                      : SearchByObject(*target, pointing, {}, filter);
}

// A null type matches everything. For a specialized entity that fails the direct test, the name is
// translated to its light form: "WuddSpecPart" and plain "Part" both become "WuddMemPart". A name
// that is already light has had its chance in the direct test and is refused.
bool MatchesLateType(const QORBaseUnknown& object, const char* lateType)
{
    if (!lateType || object.IsAKindOf(lateType))
        return true;

    constexpr std::string_view kSpecialized = "WuddSpec";
    constexpr std::string_view kLight = "WuddMem";
    std::string_view name = lateType;
    if (!object.IsAKindOf("QORWuddPLMSpecializedEntity") || name.starts_with(kLight))
        return false;
    if (name.starts_with(kSpecialized))
        name.remove_prefix(kSpecialized.size());
    return object.IsAKindOf(std::string(kLight).append(name));
}

}  // namespace

QORBaseUnknown_var Services::GetWuddSpecializedEntity(const QORBaseUnknown_var& object)
{
    if (!object || !object->GetImpl()->IsAKindOf("QORWuddMemLightInternalObject"))
        return object;
    QORIComponent_var component;
    // The query leaves the handle null for an object that is not in a component; the result is
    // then null, not the light object.
    if (const QORITyxComponentObject_var inComponent = object)
        static_cast<void>(inComponent->GetComponent(component));  // an object outside any component has none
    return component;
}

HRESULT Services::FindPointingObjectsInSession(QORILinkableObject* target, Objects& pointing, const Filter& filter)
{
    return Toolbox::IsActivated(Toolbox::ApplicativeFilterOnInverseLink)
               ? FindPointingObjectsInSessionV2(target, pointing, filter)
               : Search(target, pointing, filter);
}

HRESULT Services::FindPointingObjectsInSession(QORILinkableObject* target, Objects& pointing, const char* lateType,
                                               bool includingVO)
{
    // The temporary filter lives until the call returns, which is as long as the search needs it.
    return FindPointingObjectsInSession(target, pointing, Filter(lateType, Filter::LinkType::Attribute, includingVO));
}

HRESULT Services::FindPointingObjectsInSessionV2(QORILinkableObject* target, Objects& pointing, const Filter& filter)
{
    // For a snapshot, links of virtual objects are searched even if the caller's filter leaves
    // them out.
    const bool isSnapshot =
        Toolbox::IsActivated(Toolbox::PLO_Absorption) && QORSysDynamicCast<QORTyxVOSnapshot>(target);
    // The late type is withheld here, because a light object may fail a type that its component
    // satisfies. Testing it during the search would lose such objects before they are replaced.
    Filter working(nullptr, filter.GetLinkTypeFilter(), isSnapshot || filter.GetIncludingVOFilter());
    // A list of its own keeps raw hits, and the partial results of a failed search, out of the
    // caller's list.
    Objects found;
    const HRESULT result = Search(target, found, working.SetFilterFunction(filter.GetFilterFunction()));
    if (FAILED(result))
        return result;

    for (const QORBaseUnknown_var& object : found) {
        // A light object without a component gives null and is dropped.
        if (const QORBaseUnknown_var entity = GetWuddSpecializedEntity(object);
            entity && MatchesLateType(*entity->GetImpl(), filter.GetLateTypeFilter()))
            pointing.Append(entity);
    }
    // The type test can reject everything found: three hits and no match, with a caller's list
    // that came in empty, turn S_OK into S_FALSE.
    return result == S_OK && pointing.IsEmpty() ? S_FALSE : result;
}

HRESULT Services::FindPointingObjectsInSessionV3(const PLMITyxVirtualObjectDescriptor_var& target, Objects& pointing,
                                                 const Filter& filter)
{
    if (!target)
        return E_INVALIDARG;
    // The descriptor must be of this implementation class, as its component id and target are read
    // from it directly.
    PLMTyxVirtualObjectDescriptorImpl* const descriptor =
        QORSysDynamicCast<PLMTyxVirtualObjectDescriptorImpl>(target.Get());
    QOR_ASSERT_TEXT(descriptor, "vod");

    const QORComponentId& path = descriptor->GetComponentId();
    QORBaseUnknown_var object;
    static_cast<void>(descriptor->GetTarget(object.Out()));  // no target reads as none
    const QORILinkableObject_var linkable = object;
    QORComponentId own;
    // Having a component id of its own is what tells a component from an object inside one.
    const bool hasOwnId = object && SUCCEEDED(QORComponentId::Get(object.Get(), own));
    // An object inside a component is searched by its symbolic link, with the path passed along to
    // narrow the search to it.
    if (linkable && !hasOwnId)
        return SearchByObject(*linkable, pointing, path, filter);
    // For a path A/B this holds when the object's own id is B. Links without a static target then
    // point at the object itself.
    const bool isComponent = hasOwnId && own == path.GetLastPathElement();
    return SearchByRelations({path, linkable.Get(), static_cast<bool>(object), isComponent}, pointing, filter);
}
