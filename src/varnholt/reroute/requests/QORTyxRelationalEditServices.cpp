/*
 * Turns snapshots of relations into reroute requests and carries them out without a user.
 * Snapshots alone lead to assisted entries, for which targets are looked up; specifications lead
 * to explicit entries with their own targets, after build specifications that can follow the
 * session have been synchronized. Both ways end in the private reroute, which launches the
 * request, settles each assistant and commits. A preparation step can be run on the specifications
 * beforehand: it sets the context target and the reroute statuses that the later reroute reads
 * from the same iterator.
 */
#include "varnholt/reroute/requests/QORTyxRelationalEditServices.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"
#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"

#include <algorithm>
#include <unordered_set>

namespace {

using Descriptor = QORTyxLinksAndRelationsDescriptorImpl;
using Proposal = QORTyxProposedRerouteTarget;
using Specification = QORTyxRelationSnapshotSpecification;
using Specifications = QORTyxRelationSnapshotSpecificationIterator;

/// S_OK when a proposal is selected, S_FALSE when things stay as they are.
[[nodiscard]] HRESULT Choose(QORTyxRerouteAssistant& assistant)
{
    // With nothing to reroute, the proposals are not even asked for and the current target is
    // kept.
    if (assistant.GetState() != QORTyxRerouteAssistant::State::NothingToReroute) {
        std::unique_ptr<QORTyxProposedRerouteTargetIterator> proposals;
        QOR_RETURN_IF_FAILED(assistant.GetProposedTargetIterator(proposals));
        Proposal* last = nullptr;
        int count = 0;
        // The first selectable proposal that is not Overloadable wins at once. The others are
        // merely counted, and the last one is remembered for the case that it is alone.
        for (; Proposal* const proposal = proposals->Next(); last = proposal, ++count) {
            if (proposal->GetCommonPathIndicator() != Proposal::CommonPath::Overloadable && proposal->CanBeSelected())
                return proposal->Select();
        }
        // A lone proposal is tried even if it is Overloadable. Two Overloadable ones give a count
        // of 2 and fail, as does an empty list with a count of 0.
        if (count != 1)
            return E_FAIL;
        // When the lone proposal refuses to be selected, this is no failure: control falls through
        // to keeping the current target.
        if (SUCCEEDED(last->Select()))
            return S_OK;
    }
    static_cast<void>(assistant.KeepCurrent());  // S_FALSE says that nothing else was selected
    return S_FALSE;
}

/// How the context of an input can follow the minor versions in session.
struct ContextStrategy {
    /// Null when the input has none.
    QORTyxRelationInterface* contextRelation = nullptr;
    /// One bit of a mask of reroute strategies, or none.
    unsigned strategy = 0;
};

ContextStrategy GetContextRerouteStrategy(const QORTyxRelationContextSnapshot& context,
                                          const QORTyxRelationInterface& input)
{
    // Just the first context relation is looked at. An input without one gives a null relation,
    // which the callers turn into E_FAIL.
    const std::unique_ptr<QORTyxRelationIterator> contexts = input.GetContextRelations();
    QORTyxRelationInterface* const relation = contexts ? contexts->Next() : nullptr;
    if (!relation)
        return {};

    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    QORTyxRelationSynchroStatus synchro = QORTyxRelationSynchroStatus::Undefined;
    static_cast<void>(context.GetRelationContextStatus(status, synchro));  // always S_OK
    const bool sensitive = relation->GetRelationMetaData().GetMinorSensitivity()
                           == QORTyxPLMRelationshipSemantics::TyxSRMinorSensitivity::Sensitive;
    // The status and the minor sensitivity must fit together. NotOpened with a sensitive relation
    // takes the version in session, Solver with an insensitive one synchronizes, and a mixed pair
    // such as Solver with a sensitive one gets strategy 0.
    if (status == QORTyxRelationStatus::NotOpened && sensitive)
        return {relation, Specification::kUseVersionInSession};
    if (status == QORTyxRelationStatus::Solver && !sensitive)
        return {relation, Specification::kSynchronizeBuildSpec};
    return {relation, 0};
}

[[nodiscard]] HRESULT PrepareContext(Specifications& specifications, unsigned char& changed)
{
    // The first specification with a context snapshot stands for the whole iterator. Without such
    // a one there is no context to prepare, and that is a success that leaves `changed` alone.
    const auto& all = specifications.GetSpecifications();
    const auto first = std::ranges::find_if(all, [](const QORRef<Specification>& specification) {
        return specification->GetRelationSnapshot()->GetContextSnapshot() != nullptr;
    });
    if (first == all.end())
        return S_OK;

    const QORTyxRelationSnapshot& snapshot = *(*first)->GetRelationSnapshot();
    const QORTyxRelationInterface* const input = snapshot.GetRelationI();
    if (!input)
        return E_UNEXPECTED;
    const auto [context, strategy] = GetContextRerouteStrategy(*snapshot.GetContextSnapshot(), *input);
    if (!context)
        return E_FAIL;

    if (strategy == Specification::kSynchronizeBuildSpec) {
        // Nothing is synchronized here. The flag tells that it can be done, and the reroute does
        // it later.
        changed = context->IsBuildSpecSynchronizable() ? 1 : 0;
    } else if (strategy == Specification::kUseVersionInSession) {
        QORComponentId loaded;
        QOR_RETURN_IF_FAILED(
            snapshot.GetContextSnapshot()->GetPath().GetMinorInSession(input->GetProxySpace(), loaded));
        // The target goes to the iterator itself and not to one specification, so it names the new
        // context for all its contextual relations. Only S_OK counts as a change.
        changed = specifications.SetTargetId(loaded) == S_OK ? 1 : 0;
    }
    return S_OK;
}

// Spreads the reroute to whole bundles. If A has a status, and B in the same bundle has none, B
// receives one here and `changed` becomes 1; otherwise the flag keeps what the context step has
// set.
void PrepareBundles(const Specifications& specifications, unsigned char& changed)
{
    std::vector<QORTyxRelationInterface*> moving;
    for (const QORRef<Specification>& specification : specifications.GetSpecifications()) {
        QORTyxRelationInterface* const relation = specification->GetRelationSnapshot()->GetRelationI();
        if (relation && specification->GetRerouteStatus() != 0)
            moving.push_back(relation);
    }
    moving = varnholt::WithBundledRelations(moving);
    // Holds untyped addresses because a snapshot is looked up by its key, without going through
    // its relation.
    const std::unordered_set<const void*> impacted(moving.begin(), moving.end());

    for (const QORRef<Specification>& specification : specifications.GetSpecifications()) {
        unsigned strategies = Specification::kAnyStrategy;
        // A status that is already set is left as it is. The strategies are asked for last, and
        // just for relations that a moving bundle touches.
        if (specification->GetRerouteStatus() == 0 && impacted.contains(specification->GetRelationSnapshot()->GetKey())
            && specification->GetRerouteStrategies(strategies) == S_OK) {
            specification->SetRerouteStatus(strategies);
            changed = 1;
        }
    }
}

// Null when there is no descriptor, when the snapshot has no relation, or when the descriptor does
// not know the relation; the callers answer each with E_UNEXPECTED.
QORTyxOutputRelation* OutputRelationOf(const Descriptor::Ref& descriptor, const QORTyxRelationSnapshot& snapshot)
{
    const QORTyxRelationInterface* const relation = snapshot.GetRelationI();
    return descriptor && relation ? descriptor->GetOutputRelation(*relation) : nullptr;
}

/// Builds on the minor versions in session what is to follow them without a reroute. S_FALSE when the context is such
/// a thing, has nothing to follow, and was given no other target.
[[nodiscard]] HRESULT SynchronizeBuildSpecs(const Specifications& specifications, bool& synchronized)
{
    bool contextSeen = false;
    for (const QORRef<Specification>& specification : specifications.GetSpecifications()) {
        const QORTyxRelationSnapshot& snapshot = *specification->GetRelationSnapshot();
        QORTyxRelationInterface* const relation = snapshot.GetRelationI();
        if (!relation)
            return E_UNEXPECTED;

        // The exchange is reached only for a snapshot with a context, so the first such snapshot
        // is handled and later ones are passed over. This keeps the shared context from being
        // synchronized once for each input.
        if (snapshot.GetContextSnapshot() && !std::exchange(contextSeen, true)) {
            const auto [context, strategy] = GetContextRerouteStrategy(*snapshot.GetContextSnapshot(), *relation);
            if (!context)
                return E_FAIL;
            if (strategy == Specification::kSynchronizeBuildSpec && context->IsBuildSpecSynchronizable()) {
                QOR_RETURN_IF_FAILED(context->SynchronizeBuildSpec());
                synchronized = true;
            } else if (strategy == Specification::kSynchronizeBuildSpec && !specifications.HasTargets()) {
                // Stops the whole reroute, since the caller passes on whatever is not S_OK.
                return S_FALSE;
            }
        }
        // Compares the whole status, not one bit: a status that allows further strategies as well
        // does not synchronize here.
        if (specification->GetRerouteStatus() == Specification::kSynchronizeBuildSpec) {
            QOR_RETURN_IF_FAILED(relation->SynchronizeBuildSpec());
            synchronized = true;
        }
    }
    return S_OK;
}

// Translates the specifications into explicit entries and changes no link. It reads the descriptor
// afresh at each call, which is why it can be run again after a synchronization.
[[nodiscard]] HRESULT FillRequest(const Specifications& specifications, QORTyxRerouteRequest& request)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(specifications.GetOwnerId());
    QORComponentId newContext;
    if (!descriptor || FAILED(specifications.GetTargetId(newContext)))
        return E_UNEXPECTED;
    const bool minimalContext = !QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionUnchecked);

    for (const QORRef<Specification>& specification : specifications.GetSpecifications()) {
        QORTyxOutputRelation* const relation = OutputRelationOf(descriptor, *specification->GetRelationSnapshot());
        QORComponentId target;
        if (!relation || FAILED(specification->GetTargetId(target)))
            return E_UNEXPECTED;

        // A null new context means that the context stays, and then the inputs are entered alone.
        if (newContext && relation->IsContextual()) {
            QORTyxRelationContext* context = nullptr;
            if (relation->GetContext(context) != S_OK)
                return E_UNEXPECTED;
            // An input without a target passes this test, because it merely follows its context.
            // One with a target must have the same owner as the new context.
            if (target && varnholt::OwnerOf(target) != varnholt::OwnerOf(newContext))
                return E_INVALIDARG;
            request.AddExplicitReroute(context, newContext, minimalContext);
        }
        // The last argument is true for a relation that carries a reroute status, whether given by
        // the caller or through its bundle.
        if (target)
            request.GetLetter()->AddExplicitReroute(relation, target, specification->GetRerouteStatus() != 0);
    }
    return S_OK;
}

[[nodiscard]] HRESULT PrivateReroute(Specifications& specifications, bool forDrafting)
{
    specifications.Reset();
    // Nothing is changed for a request that cannot be made.
    std::optional<QORTyxRerouteRequest> request(std::in_place);
    // This first request also serves as a check: if it fails, the function returns before any
    // build specification is synchronized.
    QOR_RETURN_IF_FAILED(FillRequest(specifications, *request));

    bool synchronized = false;
    if (const HRESULT result = SynchronizeBuildSpecs(specifications, synchronized); result != S_OK)
        return result;
    // That has ended the descriptor from which the request was made.
    if (synchronized)
        QOR_RETURN_IF_FAILED(FillRequest(specifications, request.emplace()));

    const HRESULT result = QORTyxPrivateRelationalEditServices::Reroute(*request, false, forDrafting);
    // A synchronization is itself a change. If the reroute then finds nothing to do and returns
    // S_FALSE, the caller still gets S_OK; failures pass through unchanged.
    return synchronized && SUCCEEDED(result) ? S_OK : result;
}

}  // namespace

HRESULT QORTyxPrivateRelationalEditServices::Reroute(QORTyxRerouteRequest& request, bool ufoPreProcessing,
                                                     bool forDrafting)
{
    std::unique_ptr<QORTyxRerouteAssistantManagerAccess> launched;
    QOR_RETURN_IF_FAILED(QORTyxRerouteAssistantManagerAccess::LaunchRerouteOperation(request, launched, nullptr,
                                                                                     ufoPreProcessing, forDrafting));
    bool selected = false;
    while (QORTyxRerouteAssistant* const assistant = ++*launched) {
        const HRESULT choice = Choose(*assistant);
        // Leaving here drops the launched operation before its commit, so choices already made for
        // earlier assistants have no effect on the links.
        QOR_RETURN_IF_FAILED(choice);
        selected = selected || choice == S_OK;
    }
    // Any failure of the commit is reported as E_UNEXPECTED, so its own code does not reach the
    // caller. Otherwise one selected proposal among all the assistants is enough for a yes.
    return FAILED(launched->Commit()) ? E_UNEXPECTED : YesOrNo(selected);
}

HRESULT QORTyxRelationalEditServices::Reroute(QORTyxRelationSnapshotIterator& snapshots)
{
    QORTyxRerouteRequest request;
    while (const QORRef<QORTyxRelationSnapshot> snapshot = snapshots.Next()) {
        // The descriptor is fetched for each snapshot from its own pointing component, so the
        // snapshots may belong to different components.
        const QORTyxRelationInterface* const own = snapshot->GetRelationI();
        QORTyxOutputRelation* const relation =
            own ? OutputRelationOf(Descriptor::GetLinksAndRelationsDescriptorImpl(own->GetPointingComponent()),
                                   *snapshot)
                : nullptr;
        if (!relation)
            return E_UNEXPECTED;
        // A contextual relation brings its context into the request too, entered ahead of the
        // relation itself.
        if (relation->IsContextual()) {
            QORTyxRelationContext* context = nullptr;
            if (relation->GetContext(context) != S_OK)
                return E_UNEXPECTED;
            request.AddAssistedReroute(context);
        }
        request.AddAssistedReroute(relation);
    }
    // This path turns on the preprocessing by user actions, unlike the one with specifications,
    // whose targets are already given.
    return QORTyxPrivateRelationalEditServices::Reroute(request, true, false);
}

HRESULT QORTyxRelationalEditServices::Reroute(Specifications& specifications)
{
    return PrivateReroute(specifications, false);
}

HRESULT QORTyxRelationalEditServices::RerouteForDrafting(Specifications& specifications)
{
    return PrivateReroute(specifications, true);
}

HRESULT QORTyxRelationalEditServices::PrepareForReroute(Specifications& specifications, unsigned char& changed)
{
    changed = 0;
    specifications.Reset();
    // The result is kept and not returned at once, so the bundles are prepared even when the
    // context fails. The caller then gets the failure of the context, with `changed` covering both
    // steps.
    const HRESULT result = PrepareContext(specifications, changed);
    PrepareBundles(specifications, changed);
    return result;
}
