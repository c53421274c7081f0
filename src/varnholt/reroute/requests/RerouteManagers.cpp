/*
 * Turns a request into managers, one for each group of relations that has to move together, and
 * finds the manager of a given relation. Each entry is resolved to a specification, and its
 * manager is built on first need together with specifications for the rest of the group. The
 * managers own the specifications, while the maps by key, pointing component and entity hash only
 * point at them. Everything that is added goes through Add, which keeps those maps in step.
 */
#include "varnholt/reroute/requests/RerouteManagers.h"

#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/reroute/requests/QORTyxContextRerouteManager.h"
#include "varnholt/reroute/requests/RelationManagers.h"

#include <algorithm>

namespace varnholt {
namespace {

/// An inverse descriptor shows only a part of a bundle or of a context; this one shows all that must move together.
QORTyxLinksAndRelationsDescriptorImpl::Ref OwnDescriptorOf(const QORComponentId& pointing)
{
    return QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(pointing);
}

// Specifications are allocated one by one, so their addresses stay valid when the vector or its
// manager is moved; the maps depend on that.
RerouteManagers::Manager::Specifications Specify(const QORListPtrQORTyxOutputRelation& relations,
                                                 QORTyxRelationContext* context = nullptr)
{
    RerouteManagers::Manager::Specifications specifications;
    for (QORTyxOutputRelation* const relation : relations)
        specifications.push_back(std::make_unique<QORTyxRerouteSpecification>(*relation, context));
    return specifications;
}

QORTyxRerouteAssistant::Type ProbeTypeOf(const QORTyxRelationInterface& relation)
{
    using Type = QORTyxRerouteAssistant::Type;
    // Context is tested before bundle: a contextual relation with bundle id 5 is still of type
    // Context, just as contextual relations are left out when a bundle is built.
    if (relation.GetContextualType() != QORTyxRelationInterface::NotContextual)
        return Type::Context;
    return relation.GetBundleId() != 0 ? Type::Bundle : Type::Relation;
}

}  // namespace

// A probe serves only as a key for Find. The type can be given, so that the same relation can be
// looked up as something other than what its bundle id suggests.
ProbeRerouteManager::ProbeRerouteManager(QORTyxRelationInterface& relation, Type type)
    : QORTyxEntityRerouteManager(relation)
    , m_relation(&relation)
    , m_type(type)
{
}

ProbeRerouteManager::ProbeRerouteManager(QORTyxRelationInterface& relation)
    : ProbeRerouteManager(relation, ProbeTypeOf(relation))
{
}

HRESULT RerouteManagers::BuildManagers(const QORTyxRerouteRequest& request)
{
    // Without a target the entry becomes assisted, with one it becomes explicit. The specification
    // may exist already, as part of a group built for an earlier entry, and is then only updated.
    const auto specify = [this](auto* entity, const auto&... target) {
        QORTyxRerouteSpecification* const specification = SpecificationOf(*entity);
        if (!specification)
            return E_UNEXPECTED;
        if constexpr (sizeof...(target) == 0)
            specification->SetAssisted();
        else
            specification->SetExplicitTarget(target...);
        return S_OK;
    };

    const QORTyxRerouteRequestImpl& letter = *request.GetLetter();
    // Assisted entries come before explicit ones of the same kind, so an entry given both ways
    // ends up with its explicit target.
    for (QORTyxRelationContext* const context : letter.GetAssistedContexts())
        QOR_RETURN_IF_FAILED(specify(context));
    for (const auto& [context, target] : letter.GetContextTargets())
        QOR_RETURN_IF_FAILED(specify(context, target));
    for (QORTyxOutputRelation* const relation : letter.GetAssistedRelations())
        QOR_RETURN_IF_FAILED(specify(relation));
    for (const auto& [relation, target] : letter.GetRelationTargets())
        QOR_RETURN_IF_FAILED(specify(relation, target));
    return S_OK;
}

QORTyxRerouteSpecification* RerouteManagers::SpecificationOf(const QORTyxRelationContext& context)
{
    AddContextManager(context.GetPointingComponent());
    const auto found = m_contexts.find(context.GetPointingComponent());
    // Null when no manager could be built, because the context was not found or has no inputs.
    // BuildManagers turns that into E_UNEXPECTED.
    return found == m_contexts.end() ? nullptr : found->second;
}

QORTyxRerouteSpecification* RerouteManagers::SpecificationOf(QORTyxOutputRelation& relation)
{
    // Asking for one input brings in its whole context. The context and the other inputs stay
    // UNSPECIFIED unless the request names them too.
    if (relation.IsContextual())
        AddContextManager(relation.GetPointingComponent());
    else
        AddRelationManager(relation);
    const auto found = m_relations.find(relation.GetKey());
    return found == m_relations.end() ? nullptr : found->second;
}

void RerouteManagers::AddRelationManager(QORTyxOutputRelation& relation)
{
    // For a bundle of A, B and C, a request for A builds one manager with three specifications. A
    // later request for B finds its key here and adds nothing, and C stays UNSPECIFIED.
    if (m_relations.contains(relation.GetKey()))
        return;
    const auto descriptor = OwnDescriptorOf(relation.GetPointingComponent());
    // The same relation has to be found again in the full descriptor, as the one passed in may see
    // only a part of its bundle.
    const QORTyxOutputRelation* const own = descriptor ? descriptor->GetRelationInCurrentDescriptor(relation) : nullptr;
    if (!own)
        return;

    QORListPtrQORTyxOutputRelation impacted;
    own->GetImpactedRelations(impacted);
    // The inputs of a context move with that context alone.
    std::erase_if(impacted.Items(), [](const QORTyxOutputRelation* other) { return other->IsContextual(); });
    // Counted after the contextual relations are gone: a relation impacted only together with an
    // input of a context gets a manager of its own. The specifications hold the descriptors, so
    // the relations outlive the local `descriptor`.
    if (impacted.Size() > 1)
        Add(std::make_unique<QORTyxBundleRerouteManager>(Specify(impacted)));
    else
        Add(std::make_unique<QORTyxRelationRerouteManager>(Specify({&relation})));
}

void RerouteManagers::AddContextManager(const QORComponentId& pointing)
{
    if (m_contexts.contains(pointing))
        return;
    const auto descriptor = OwnDescriptorOf(pointing);
    QORTyxRelationContext* const context = descriptor ? descriptor->GetRelationContext(pointing) : nullptr;
    QORListPtrQORTyxOutputRelation inputs;
    if (context)
        context->GetContextualRelations(inputs);
    // Also covers a context that was not found, since the list is then still empty.
    if (inputs.IsEmpty())
        return;

    auto specification = std::make_unique<QORTyxRerouteSpecification>(*context);
    // The pointer is taken before the move below; moving a unique_ptr leaves the object where it
    // is, so the entry stays valid.
    m_contexts.emplace(pointing, specification.get());
    Add(std::make_unique<QORTyxContextRerouteManager>(std::move(specification), Specify(inputs, context)));
}

void RerouteManagers::Add(std::unique_ptr<Manager> manager)
{
    // The maps must be filled before the manager is moved away in the last step. They hold plain
    // pointers, which remain valid because m_managers takes over the ownership.
    for (const auto& specification : manager->GetSpecifications())
        m_relations.emplace(specification->GetRelation().GetKey(), specification.get());
    m_entities.emplace(manager->GetEntityHash(), manager.get());
    m_managers.push_back(std::move(manager));
}

void RerouteManagers::Adopt(RerouteManagers other)
{
    // Entries for a pointing component known here are not replaced. Only the contexts are merged,
    // because Add enters the relations and entities again.
    m_contexts.merge(other.m_contexts);
    for (auto& manager : other.m_managers)
        Add(std::move(manager));
}

RerouteManagers::Manager* RerouteManagers::Find(const Manager& probe) const
{
    // Different entities may share a hash, so each entry with that hash is compared in full.
    const auto [first, last] = m_entities.equal_range(probe.GetEntityHash());
    const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second->IsSameEntity(probe); });
    return found == last ? nullptr : found->second;
}

RerouteManagers::Manager* RerouteManagers::FindManagerOf(QORTyxRelationInterface& relation) const
{
    const ProbeRerouteManager probe(relation);
    Manager* const manager = Find(probe);
    // A relation that is alone in its bundle moves with a manager of its own.
    if (!manager && probe.GetType() == Manager::Type::Bundle)
        return Find(ProbeRerouteManager(relation, Manager::Type::Relation));
    return manager;
}

}  // namespace varnholt
