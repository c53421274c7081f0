/*
 * Collects what a caller asks to have rerouted, checks it, and merges one request into another.
 * The public request only forwards its calls to the letter it owns, which stores relations and
 * contexts as raw pointers beside the descriptors that own them. Assisted entries carry no target
 * and explicit ones do, so the checks and the merge treat them apart. Merging takes over explicit
 * targets only.
 */
#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"

#include <algorithm>

using Letter = QORTyxRerouteRequestImpl;

namespace {

bool CanBeRerouted(QORTyxOutputRelation* relation)
{
    return relation->CanAccess() && relation->AreAllLinksVisible();
}

bool AcceptsTarget(const Letter::RelationTargets::value_type& entry)
{
    // A target that ends in the pointing component itself is accepted only for a relation with
    // synchronisation domains. That question is asked last, and only in this case: any other
    // non-null target passes on the inequality alone.
    const auto& [relation, wanted] = entry;
    const QORComponentId pointing = relation->GetPointingComponent();
    if (!CanBeRerouted(relation) || !pointing || !wanted.target)
        return false;
    QORTyxSynchroAttributes types;
    return wanted.target.GetLastPathElement() != pointing || relation->GetSynchronizationDomainTypes(types) != S_FALSE;
}

bool AcceptsContext(const Letter::ContextTargets::value_type& entry)
{
    const auto& [context, wanted] = entry;
    const QORComponentId& pointing = context->GetPointingComponent();
    // Unlike a relation, a context has no exception for a target that ends in its own pointing
    // component; such a target is refused.
    return context->CanAccess() && pointing && wanted.target && wanted.target.GetLastPathElement() != pointing;
}

}  // namespace

void Letter::AddAssistedReroute(QORTyxOutputRelation* relation)
{
    QOR_ASSERT_TEXT(relation, "ipRelation");  // the caller's contract
    // The set below holds a bare pointer, so the descriptor must be kept for as long as the entry
    // is.
    m_descriptors.Insert(relation->GetDescriptor());
    m_assistedRelations.Insert(relation);
}

void Letter::AddAssistedReroute(QORTyxRelationContext* context)
{
    QOR_ASSERT_TEXT(context, "ipContext");  // the caller's contract
    m_descriptors.Insert(context->GetDescriptor());
    m_assistedContexts.Insert(context);
}

void Letter::AddExplicitReroute(QORTyxOutputRelation* relation, const QORComponentId& target,
                                unsigned char bundleTarget)
{
    QOR_ASSERT_TEXT(relation, "ipRelation");  // the caller's contract
    m_descriptors.Insert(relation->GetDescriptor());
    m_relationTargets.Insert(relation, {target, bundleTarget});
}

void Letter::AddExplicitReroute(QORTyxRelationContext* context, const QORComponentId& target,
                                unsigned char minimalContext)
{
    QOR_ASSERT_TEXT(context, "ipContext");  // the caller's contract
    m_descriptors.Insert(context->GetDescriptor());
    m_contextTargets.Insert(context, {target, minimalContext});
}

bool Letter::IsEmpty() const
{
    return m_assistedRelations.IsEmpty() && m_assistedContexts.IsEmpty() && m_relationTargets.IsEmpty()
           && m_contextTargets.IsEmpty();
}

bool Letter::CheckConsistency() const
{
    // Assisted entries have no target yet, so only their access is checked. An empty request
    // passes, because all_of is true for an empty range; callers that need content ask IsEmpty.
    return std::ranges::all_of(m_relationTargets, AcceptsTarget)
           && std::ranges::all_of(m_assistedRelations, CanBeRerouted)
           && std::ranges::all_of(m_contextTargets, AcceptsContext)
           && std::ranges::all_of(m_assistedContexts, &QORTyxRelationContext::CanAccess);
}

HRESULT Letter::Merge(const QORTyxRerouteRequest& other)
{
    const Letter& theirs = *other.GetLetter();
    // The pointers taken over below belong to the other request's descriptors, so those are held
    // here too and the entries outlive the other request.
    m_descriptors.InsertAll(theirs.m_descriptors);
    // A conflict answers S_FALSE, which is a success code, so the loop goes on with the next
    // context. E_UNEXPECTED ends the merge, and the contexts merged before it stay.
    for (const auto& [context, target] : theirs.m_contextTargets)
        QOR_RETURN_IF_FAILED(MergeContext(*context, target, theirs.m_relationTargets));
    for (const auto& [relation, target] : theirs.m_relationTargets) {
        // Inputs of a context are left out here, since they come only through MergeContext;
        // otherwise an input could arrive although its context was refused. Own targets win: with
        // A to X here, and A to Y and B to Z there, the result is A to X and B to Z.
        if (!relation->IsContextual())
            m_relationTargets.Insert(relation, target);
    }
    return S_OK;
}

HRESULT Letter::MergeContext(QORTyxRelationContext& context, const ContextTarget& target, const RelationTargets& inputs)
{
    // The comparison includes the octet: the same target with minimalContext 1 here and 2 there is
    // a conflict, although both mean true.
    if (const ContextTarget* const own = m_contextTargets.Locate(&context); own && *own != target)
        return S_FALSE;

    QORListPtrQORTyxOutputRelation relations;
    context.GetContextualRelations(relations);
    // This pass only checks. Nothing is written until every input has a target and none conflicts,
    // which is what keeps a context and its inputs together.
    for (QORTyxOutputRelation* const relation : relations) {
        const RelationTarget* const input = inputs.Locate(relation);
        if (!input)
            return E_UNEXPECTED;
        if (const RelationTarget* const own = m_relationTargets.Locate(relation); own && *own != *input)
            return S_FALSE;
    }

    // Whatever is already stored under these keys has been found equal, so Set cannot replace a
    // different target.
    m_contextTargets.Set(&context, target);
    for (QORTyxOutputRelation* const relation : relations)
        m_relationTargets.Set(relation, *inputs.Locate(relation));
    return S_OK;
}

QORTyxRerouteRequest& QORTyxRerouteRequest::AddAssistedReroute(const QORListPtrQORTyxOutputRelation& relations)
{
    for (QORTyxOutputRelation* const relation : relations)
        m_letter.AddAssistedReroute(relation);
    return *this;
}

QORTyxRerouteRequest& QORTyxRerouteRequest::AddAssistedReroute(QORTyxOutputRelation* relation)
{
    m_letter.AddAssistedReroute(relation);
    return *this;
}

QORTyxRerouteRequest& QORTyxRerouteRequest::AddAssistedReroute(QORTyxRelationContext* context)
{
    m_letter.AddAssistedReroute(context);
    return *this;
}

QORTyxRerouteRequest& QORTyxRerouteRequest::AddExplicitReroute(QORTyxOutputRelation* relation,
                                                               const QORComponentId& target)
{
    // The octet stays 0, so this target alone does not allow a bundle to be rerouted outside
    // drafting.
    m_letter.AddExplicitReroute(relation, target, false);
    return *this;
}

QORTyxRerouteRequest& QORTyxRerouteRequest::AddExplicitReroute(QORTyxRelationContext* context,
                                                               const QORComponentId& target,
                                                               unsigned char minimalContext)
{
    m_letter.AddExplicitReroute(context, target, minimalContext);
    return *this;
}
