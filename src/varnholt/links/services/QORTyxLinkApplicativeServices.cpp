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
HRESULT AppendUsersOfCalls(QORITyxDelegateMigration& delegate, Objects& pointing, const QORComponentId& path,
                           const Filter& filter)
{
    QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
    QORITyxFunctionCallFactory_var factory;
    if (!provider || FAILED(provider->GetFunctionCallFactory(delegate.GetFunctionCallFactoryID(), factory)))
        return S_FALSE;

    QORListVal<QORITyxFunctionCall_var> calls;
    factory->GetExistingFunctionCalls(delegate.GetImpl(), filter.GetFilterFunction().Get(), calls);
    for (const QORITyxFunctionCall_var& call : calls) {
        const QORTyxFCULRTable::Results* results = nullptr;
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

HRESULT SearchByObject(QORILinkableObject& target, Objects& pointing, const QORComponentId& path, const Filter& filter)
{
    if (QORSymbolicLink* symbolicLink = QORSymbolicLink::Locate(target.GetImpl()))
        symbolicLink->GetInverseLinks(pointing, filter, path);
    if (const QORITyxDelegateMigration_var delegate =
            Toolbox::IsActivated(Toolbox::Proxy_Creation_Activated) ? &target : nullptr)
        QOR_RETURN_IF_FAILED(AppendUsersOfCalls(*delegate, pointing, path, filter));
    return YesOrNo(!pointing.IsEmpty());
}

HRESULT SearchByRelations(const QORComponentId& path, Objects& pointing, const Filter& filter)
{
    auto visitor = varnholt::MakeRelationIdVisitor([&](const QORRelationId& id) {
        const auto& relation = static_cast<const QORTyxRelationInterface&>(id.GetRelation());
        // An inverse table also holds the relations that merely pass through its component.
        const QORComponentId pointed = relation.GetDynamicPointedComponentResolvedInSession();
        if (path != (path.IsComplex() ? pointed : pointed.GetLastPathElement()))
            return true;
        for (const QORTyxLinkInterface* link : relation.GetLinkIterator()) {
            if (link->GetSource() && link->HasNoStaticTarget()
                && (filter.GetIncludingVOFilter() || link->GetVOLegacy() == QORTyxVOLegacy::VO_None))
                pointing.Append(link->GetPointingObject());
        }
        return true;
    });
    QOR_RETURN_IF_FAILED(path.GetLastPathElement().VisitInverseRelations(visitor));
    return YesOrNo(!pointing.IsEmpty());
}

HRESULT Search(QORILinkableObject* target, Objects& pointing, const Filter& filter)
{
    if (!target)
        return E_INVALIDARG;
    PLMITyxVirtualObjectDescriptor_var descriptor;
    QORTyxVOServices::GetVODescriptor_FullIfActivated(target, descriptor);
    return descriptor ? Services::FindPointingObjectsInSessionV3(descriptor, pointing, filter)
                      : SearchByObject(*target, pointing, {}, filter);
}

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
    if (const QORITyxComponentObject_var inComponent = object)
        inComponent->GetComponent(component);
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
    return FindPointingObjectsInSession(target, pointing, Filter(lateType, Filter::LinkType::Attribute, includingVO));
}

HRESULT Services::FindPointingObjectsInSessionV2(QORILinkableObject* target, Objects& pointing, const Filter& filter)
{
    const bool isSnapshot =
        Toolbox::IsActivated(Toolbox::PLO_Absorption) && QORSysDynamicCast<QORTyxVOSnapshot>(target);
    Filter working(nullptr, filter.GetLinkTypeFilter(), isSnapshot || filter.GetIncludingVOFilter());
    Objects found;
    QOR_RETURN_IF_FAILED(Search(target, found, working.SetFilterFunction(filter.GetFilterFunction())));

    for (const QORBaseUnknown_var& object : found) {
        if (const QORBaseUnknown_var entity = GetWuddSpecializedEntity(object);
            entity && MatchesLateType(*entity->GetImpl(), filter.GetLateTypeFilter()))
            pointing.Append(entity);
    }
    return YesOrNo(!pointing.IsEmpty());
}

HRESULT Services::FindPointingObjectsInSessionV3(const PLMITyxVirtualObjectDescriptor_var& target, Objects& pointing,
                                                 const Filter& filter)
{
    PLMTyxVirtualObjectDescriptorImpl* const descriptor = PLMTyxVirtualObjectDescriptorImpl::Of(target);
    if (!descriptor)
        return E_INVALIDARG;

    QORBaseUnknown_var object;
    descriptor->GetTarget(object.Out());
    if (QORComponentId own; !object || SUCCEEDED(QORComponentId::Get(object.Get(), own)))
        return SearchByRelations(descriptor->GetComponentId(), pointing, filter);
    const QORILinkableObject_var linkable(object);
    return linkable ? SearchByObject(*linkable, pointing, descriptor->GetComponentId(), filter)
                    : YesOrNo(!pointing.IsEmpty());
}
