/*
 * Works out the proposals for a relation that moves alone and for a bundle that moves as a whole.
 * Each computation first checks access, then sets the diagnostic, and then fills proposals with
 * the states to apply and hands them to Offer. An explicit target leads to a single proposal,
 * whereas without one there may be several or none. The bundle also remembers when it refused an
 * explicit target, and reports that through its state.
 */
#include "varnholt/reroute/requests/RelationManagers.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORVrimZerkComponent.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"

#include <algorithm>

using Bundle = QORTyxBundleRerouteManager;
using enum QORTyxRerouteSpecification::Specification;

HRESULT QORTyxRelationRerouteManager::GetRelation(QORTyxOutputRelation*& relation) const
{
    // Relies on there being one specification; front() is undefined for an empty vector.
    relation = &m_specifications.front()->GetRelation();
    return S_OK;
}

HRESULT QORTyxRelationRerouteManager::ComputeProposedTargets(bool)
{
    const QORTyxRerouteSpecification& specification = *m_specifications.front();
    QORTyxOutputRelation& relation = specification.GetRelation();
    if (!relation.CanAccess() || !relation.AreAllLinksVisible())
        return E_ACCESSDENIED;

    QORListValQORComponentId candidates;
    Proposal::Strategy strategy = Proposal::Strategy_UseSpecifiedTarget;
    // A named target is the only candidate, and no equivalents are looked up. Otherwise the
    // diagnostic depends on whether the present links are in order.
    if (specification.GetSpecification() == EXPLICIT_TARGET) {
        m_diagnostic = Diagnostic::UseTarget;
        candidates.Append(specification.GetExplicitTarget());
    } else {
        m_diagnostic = AreAllInOrder(true) ? Diagnostic::FindAlternative : Diagnostic::Repair;
        QOR_RETURN_IF_FAILED(QORTyxEquivalentFactory::GetRelationCandidates(relation, candidates, strategy));
    }

    // One proposal is made for each candidate. With no candidates nothing is offered, and the
    // answer is still S_OK.
    for (const QORComponentId& candidate : candidates) {
        auto proposal = std::make_unique<Proposal>(candidate, *this, strategy);
        proposal->AddTargetStates(relation, candidate, false);
        Offer(std::move(proposal));
    }
    return S_OK;
}

Bundle::State Bundle::GetState() const
{
    // A refusal hides whatever state the base class would report.
    return m_explicitTargetRefused ? State::ExplicitTargetRefused : QORTyxEntityRerouteManager::GetState();
}

HRESULT Bundle::GetRelations(QORListPtrQORTyxOutputRelation& relations) const
{
    for (const auto& specification : m_specifications)
        relations.Append(&specification->GetRelation());
    return S_OK;
}

bool Bundle::GetUnrequestedRelations(QORListPtrQORTyxOutputRelation& relations) const
{
    // The caller's list may already have content, so only growth counts. If it comes with 2
    // entries and one relation is unrequested, it ends with 3 and the answer is false; true means
    // that all were asked for.
    const int before = relations.Size();
    for (const auto& specification : m_specifications) {
        if (specification->GetSpecification() == UNSPECIFIED)
            relations.Append(&specification->GetRelation());
    }
    return relations.Size() == before;
}

HRESULT Bundle::ComputeProposedTargets(bool forDrafting)
{
    const bool drafting = forDrafting || QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Drw_Reroute_Links_ToRef);
    QORComponentId firstTarget;
    // Outside drafting, one explicit target marked for bundles is enough for all of them. With two
    // targets whose octets are 0 and 1, the second makes `allowed` true and both are applied.
    bool allowed = drafting;
    for (const auto& specification : m_specifications) {
        // The caller vouches only for the relations that it has named.
        if (QORTyxOutputRelation& relation = specification->GetRelation();
            !relation.CanAccess() || !relation.AreAllLinksVisible())
            return E_ACCESSDENIED;
        if (specification->GetSpecification() != EXPLICIT_TARGET)
            continue;
        allowed = allowed || specification->IsBundleTarget();
        // The first explicit target, in the order of the specifications, later decides the owner
        // that the proposal is made for.
        if (!firstTarget)
            firstTarget = specification->GetExplicitTarget();
    }
    m_diagnostic = AreAllInOrder(true) ? Diagnostic::FindAlternative : Diagnostic::Repair;

    if (!firstTarget)
        return ProposeEquivalentOwners();
    // A refusal is not an error: the result is S_OK without a proposal, and GetState tells the
    // caller why.
    m_explicitTargetRefused = !allowed;
    if (allowed)
        ProposeExplicitTargets(firstTarget, drafting);
    return S_OK;
}

void Bundle::ProposeExplicitTargets(const QORComponentId& firstTarget, bool unsetStrangers)
{
    const QORComponentId owner = varnholt::OwnerOrSelf(firstTarget);
    auto proposal = std::make_unique<Proposal>(owner, *this, Proposal::Strategy_UseSpecifiedTarget);
    for (const auto& specification : m_specifications) {
        QORTyxOutputRelation& relation = specification->GetRelation();
        const QORComponentId current = relation.GetPointedComponent();
        if (specification->GetSpecification() != EXPLICIT_TARGET) {
            // A relation without a target of its own normally keeps the component it points at. In
            // drafting it is unset if that component has another owner: when the first target
            // belongs to P, a relation that points into Q loses its target.
            if (unsetStrangers && varnholt::OwnerOrSelf(current) != owner)
                proposal->AddUnsetStates(relation);
            else
                proposal->AddTargetStates(relation, current, true);
        } else if (specification->GetExplicitTarget() == current) {
            // The relation already points at the target asked for, so no state is added for it;
            // the flag records the case.
            m_selfReroute = true;
        } else {
            proposal->AddTargetStates(relation, specification->GetExplicitTarget(), false);
        }
    }
    Offer(std::move(proposal));
}

HRESULT Bundle::ProposeEquivalentOwners()
{
    QORListValQORComponentId targets;
    // Every relation contributes its present target, requested or not, because the new owner has
    // to serve the whole bundle.
    for (const auto& specification : m_specifications)
        targets.Append(specification->GetRelation().GetPointedComponent());

    std::unique_ptr<QORVrimSolutionProvider> solutions;
    QOR_RETURN_IF_FAILED(QORVrimZerkComponent::FindLogicalEquivalenceByOwner(targets, solutions));
    if (solutions) {
        for (const QORVrimEquivalenceSolution& solution : *solutions)
            ProposeSolution(solution);
    }
    return S_OK;
}

void Bundle::ProposeSolution(const QORVrimEquivalenceSolution& solution)
{
    auto proposal = std::make_unique<Proposal>(solution.owner, *this, Proposal::Strategy_ChangeBundleOwner);
    for (const auto& specification : m_specifications) {
        QORTyxOutputRelation& relation = specification->GetRelation();
        const QORComponentId current = relation.GetPointedComponent();
        // Candidates are looked up by the present target, so a solution must have an entry for
        // each target that was passed in.
        const std::vector<QORComponentId>& candidates = solution.candidates.at(current);
        // A single candidate is taken. With several, an unrequested relation keeps its present
        // target if that is among them, while a requested one is unset rather than given an
        // arbitrary choice. For a present target X and candidates X and Y, the unrequested
        // relation stays at X and an assisted one is unset. No candidates also means unset.
        if (candidates.size() == 1)
            proposal->AddTargetStates(relation, candidates.front(), true);
        else if (specification->GetSpecification() == UNSPECIFIED && std::ranges::count(candidates, current))
            proposal->AddTargetStates(relation, current, true);
        else
            proposal->AddUnsetStates(relation);
    }
    Offer(std::move(proposal));
}

void Bundle::OnTargetBreakingLinks(Proposal& proposal) const
{
    QORListPtrQORTyxOutputRelation affected;
    static_cast<void>(proposal.GetAffectedRelations(affected));  // always S_OK
    const auto isWeak = [](const QORTyxOutputRelation* relation) {
        return relation->GetRelationI()->GetRelationMetaData().IsWeak();
    };
    // One affected relation that is not weak is enough to bar the proposal. If none is affected,
    // all_of is true and the proposal stays selectable.
    if (!std::ranges::all_of(affected, isWeak))
        proposal.MarkNotSelectable();
}
