/*
 * Turns logged user actions into units of reroute items, lets a QORUFOIterator ask the log where
 * their targets have gone, and works on with the request it builds. One way in starts from given
 * actions, looks up the relations they touch and executes the reroute itself. The other starts
 * from a caller's request, looks up the last action on each target and only merges the answers
 * back. Both fill the unit collection completely before the traversal runs, and read the
 * traversal's request only after that.
 */
#include "varnholt/reroute/user_actions/QORUFOReroute.h"

#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/reroute/requests/QORTyxRelationalEditServices.h"
#include "varnholt/reroute/user_actions/QORUFOIntegrityUnitCollection.h"
#include "varnholt/reroute/user_actions/QORUFOIterator.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

using enum QORUFOEvent;
using varnholt::ufo::Emit;
using Category = QORUFOUserActionCategories;

namespace {

// A miss counts as a broken precondition, not as an error to hand back, so callers use the result
// without a test of their own.
QORComponentId FindKnown(const QORProxySpace& space, const QORPLMID& identifier)
{
    QORComponentId found;
    static_cast<void>(space.Search_ByPhysicalIdentity(identifier, found, QORPLMQueryFilter::All));  // null for none
    QOR_ASSERT(found);  // each action is on a component of the space: the caller's contract
    return found;
}

// Each refusal emits its own event, so callers can skip the component without reporting it again.
// Frozen is tested first: a component that is frozen and also not editable is reported once, as
// SkipComponent.
bool MayBeChanged(const QORComponentId& component)
{
    if (component.IsFrozen())
        Emit(SkipComponent);
    else if (component.GetEditability() != QORCIDEditability::Editable)
        Emit(ReadOnly);
    else
        return true;
    return false;
}

/// None for a component that may not be changed.
QORListPtrQORTyxOutputRelation ChangeableRelationsOf(const QORComponentId& component,
                                                     QORUFOIntegrityUnitCollection& units)
{
    if (!MayBeChanged(component))
        return {};
    // An empty result thus has two causes, which only the events tell apart: the component may not
    // be changed, or it may be but holds no relations (NoImpact).
    QORListPtrQORTyxOutputRelation relations = units.GetRelationsFrom(component);
    if (relations.IsEmpty())
        Emit(NoImpact);
    return relations;
}

/// Leaves `action` null when the log has none on any element of the path.
[[nodiscard]] HRESULT FindLastActionOn(const QORComponentId& pointed, QORRef<QORUFOUserActionInformation>& action)
{
    QORPLMID identifier;
    QOR_RETURN_IF_FAILED(pointed.GetPLMID(identifier));
    QORUFOUserActions actions;
    QOR_RETURN_IF_FAILED(
        QORUFOLogAccessForReroute::GetImpactingOperationsTypes(pointed.GetProxySpace(), identifier, actions));
    // Assigned even when the log has nothing, because the caller reuses one reference through both
    // of its loops. Without the reset, the action found for one relation would be applied to the
    // next. Of three logged actions the third is taken.
    action = actions.empty() ? nullptr : actions.back();
    return S_OK;
}

}  // namespace

HRESULT QORUFOReroute::RelationalRerouteOnUserAction(const QORProxySpace& space,
                                                     std::span<const QORRef<Action>> actions,
                                                     QORUFOServiceOutput*& output)
{
    Emit(BeginReroute, actions.size());
    // Done before anything can fail, so the caller has an output on each return path, including
    // that of an unsupported action.
    if (!output)
        output = QORUFOServiceOutput::Create();
    const QORRef<QORUFOServiceOutput> held(output);

    // The result is kept rather than returned at once, because the output must be refreshed and
    // its descriptors checked after a failure too.
    const HRESULT result = RerouteAfter(space, actions, *held);
    held->Refresh();
    held->CheckDescriptors();
    return result;
}

HRESULT QORUFOReroute::RerouteAfter(const QORProxySpace& space, std::span<const QORRef<Action>> actions,
                                    QORUFOServiceOutput& output)
{
    // Units of all actions are gathered before the first is solved. If a Move is followed by an
    // unsupported category, the items already made for the Move are dropped with this local
    // collection and no reroute starts.
    Units units;
    for (const QORRef<Action>& action : actions) {
        QOR_ASSERT(action);  // the caller's contract
        const QORComponentId impacted = FindKnown(space, action->GetImpactedComponent());
        Emit(ImpactOn, impacted, QORUFODumpCategory(action->GetCategory()));
        if (!CreateRerouteItems(impacted, *action, units)) {
            Emit(AbortNoSupport, "User Action type not yet supported.");
            return E_NOTIMPL;
        }
    }

    QORUFOIterator traversal(units, &output);
    // Compared with S_OK and not tested for failure: S_FALSE, which means no unit, is a success
    // code and would otherwise run on into the check for an empty request.
    if (const HRESULT traversed = traversal.Run(); traversed != S_OK)
        return traversed;

    if (traversal.GetRequest().IsEmpty()) {
        Emit(Failure, "Reroute request was empty even though there are relations to reroute.");
        return S_FALSE;
    }
    // Asked only once there is something to reroute, and before the edit starts, so this failure
    // leaves the relations as they were.
    if (!output.IsEditLinksAvailable()) {
        Emit(Failure, "Failed Reroute for PENDREL, cannot fall back on EditLinks.");
        return E_FAIL;
    }
    const HRESULT result =
        QORTyxPrivateRelationalEditServices::Reroute(traversal.GetRequest(),
                                                     /*ufoPreProcessing=*/false, /*forDrafting=*/true);
    Emit(EndReroute, result);
    return result;
}

HRESULT QORUFOReroute::RelationalRerouteRequestProcessing(QORTyxRerouteRequest& request)
{
    Emit(BeginReroute, "N/A");
    Units units;
    QORRef<Action> action;
    for (const QORTyxRelationContext* context : request.GetLetter()->GetAssistedContexts()) {
        QOR_RETURN_IF_FAILED(FindLastActionOn(context->GetPointedComponent(), action));
        if (action)
            units.FindContextUnit(context->GetPointingComponent(), *action);
    }
    // A contextual relation goes to the context unit of its pointing component, as the contexts
    // above do. Only a relation without context gets a unit of its own. Those without a logged
    // action add nothing.
    for (QORTyxOutputRelation* relation : request.GetLetter()->GetAssistedRelations()) {
        QOR_RETURN_IF_FAILED(FindLastActionOn(relation->GetPointedComponent(), action));
        if (action && relation->IsContextual())
            units.FindContextUnit(relation->GetPointingComponent(), *action);
        else if (action)
            units.AddRelationUnit(*relation, *action);
    }

    // What the log cannot solve stays in the request as the caller has put it.
    QORUFOIterator traversal(units, nullptr);
    // Unlike in RerouteAfter, S_FALSE passes here: with no unit at all the merge still takes
    // place, and its result is what the caller gets.
    QOR_RETURN_IF_FAILED(traversal.Run());
    Emit(EndRequestProcessing);
    return request.GetLetter()->Merge(traversal.GetRequest());
}

bool QORUFOReroute::CreateRerouteItems(const QORComponentId& impacted, Action& action, Units& units)
{
    // True means that the category is supported, not that a unit was made: a handler that finds no
    // relation to treat still ends in true. False makes RerouteAfter give up the whole run.
    switch (action.GetCategory()) {
    case Category::Move:
    case Category::Clone:
        CreateRerouteItemsForMove(impacted, action, units);
        return true;
    case Category::Insert:
        CreateRerouteItemsForInsert(impacted, action, units);
        return true;
    case Category::SubstituteInContext:
        CreateRerouteItemsForSubstitutionInContext(impacted, action, units);
        return true;
    case Category::Replace:
        CreateRerouteItemsForReplace(impacted, action, units);
        return true;
    default:
        return false;
    }
}

void QORUFOReroute::CreateRerouteItemsForReplace(const QORComponentId& impacted, Action& action, Units& units)
{
    QOR_ASSERT(action.GetSubKind() != Action::SubKind::None);  // a replacement says what it did: the log's contract
    // The action is handed on unchanged, so its category is still Replace further down.
    // CreateRerouteItemsForSubstitution relies on that to tell a replacement from a move.
    if (action.GetSubKind() == Action::SubKind::Removed)
        CreateRerouteItemsForMove(impacted, action, units);
    else
        CreateRerouteItemsForInsert(impacted, action, units);
}

void QORUFOReroute::CreateRerouteItemsForMove(const QORComponentId& impacted, Action& action, Units& units)
{
    const QORListPtrQORTyxOutputRelation relations = units.GetRelationsTo(impacted);
    if (relations.IsEmpty())
        Emit(NoImpact);
    // Also called with an empty list, which makes its loop do nothing. The callee gets only a
    // span, so the list has to stay in a local until the call returns.
    CreateRerouteItemsForSubstitution(relations.Items(), action, units);
}

void QORUFOReroute::CreateRerouteItemsForSubstitution(std::span<QORTyxOutputRelation* const> relations, Action& action,
                                                      Units& units)
{
    for (QORTyxOutputRelation* relation : relations) {
        const QORComponentId pointing = relation->GetPointingComponent();
        // The right to change is asked of the pointing component, since it holds the relation. The
        // impacted one may be read-only without stopping the reroute.
        if (!MayBeChanged(pointing))
            continue;
        if (!relation->IsContextual()) {
            units.AddRelationUnit(*relation, action);
            continue;
        }

        QORUFOIntegrityUnit& unit = units.FindContextUnit(pointing, action);
        // Contextual relations share a unit, so one hit spoils all of it: if a connection has five
        // items there and a Move touches one, none of the five is rerouted. A Replace is exempt.
        // The match is compared with S_OK because S_FALSE would also pass a test for success.
        if (action.GetCategory() != Category::Replace
            && pointing.IsMatchingCoreBehavior(QORPLMCoreBehavior::Connection) == S_OK) {
            unit.MarkNotReroutable();
            Emit(SkipRelation, pointing, relation->GetPointedComponent(),
                 "contextual and pting compo is PLMConnection(MCX). NB: ENTIRE IU WILL BE MARKED NOT REROUTABLE !");
        }
    }
}

void QORUFOReroute::CreateRerouteItemsForInsert(const QORComponentId& impacted, Action& action, Units& units)
{
    const QORListPtrQORTyxOutputRelation relations = ChangeableRelationsOf(impacted, units);
    if (relations.IsEmpty())
        return;
    QORTyxRelationContext* const context = QORUFOSupport::FindRelationContext(relations);
    if (!context)
        return Emit(SkipComponent, impacted, "no context on component for Insert.");

    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    static_cast<void>(context->GetStatus(status));  // a status that cannot be read is not broken
    // Only the two broken states go on. Any other, including the Undefined that remains after a
    // failed read, ends here with an event and no unit.
    if (status != QORTyxRelationStatus::BrokenSession && status != QORTyxRelationStatus::BrokenRemote)
        return Emit(SkipComponent, impacted, "context not broken for Insert.");

    // The context and the whole list of relations go into one unit, so they are treated together
    // and not relation by relation.
    units.AddContextUnit(*context, relations, action);
    Emit(ImpactSize, relations.Size());
}

void QORUFOReroute::CreateRerouteItemsForSubstitutionInContext(const QORComponentId& impacted, Action& action,
                                                               Units& units)
{
    const Action::Substitution* const substitution = action.GetInformationForSubstituteInUsageContext();
    QOR_ASSERT(substitution);
    const QORComponentId replaced = FindKnown(impacted.GetProxySpace(), substitution->replacedStructure);

    // The loop keeps the returned list alive until its end. It is empty when the component may not
    // be changed, and then nothing is added.
    for (QORTyxOutputRelation* relation : ChangeableRelationsOf(impacted, units)) {
        const QORComponentId pointed = relation->GetPointedComponent();
        if (relation->IsContextual()) {
            Emit(SkipRelation, impacted, pointed, "contextual relation not supported for PENDREL ReplaceDAG");
            continue;
        }

        QORComponentId root;
        // The root tells whether the target lies in the replaced structure. It is the owner of the
        // first path element, or that element itself if it has no owner: for a path A-B-C with A
        // owned by P the root is P, and without an owner it is A.
        if (pointed.HasPLMOwner(root) == S_FALSE)
            root = pointed.GetElementaryPath().front();
        if (root == replaced) {
            // A unit of this kind takes every item.
            static_cast<void>(units.FindSubstitutionUnit(substitution->usageContext)
                                  .AddItem(QORMakeRef<QORUFORelationRerouteItem>(action, *relation)));
        } else {
            Emit(NoRerouteOutsideDag, pointed, root, replaced);
        }
    }
}
