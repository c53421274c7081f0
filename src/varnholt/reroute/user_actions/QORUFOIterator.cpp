#include "varnholt/reroute/user_actions/QORUFOIterator.h"

#include "varnholt/integrity/checker/QORTyxIgrContextChecker.h"
#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/links/objects/QORTyxGenericLinkInterface.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/relations/access/QORTyxRelationSnapshot.h"
#include "varnholt/reroute/user_actions/QORUFOIntegrityUnitCollection.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

#include <algorithm>

using enum QORUFOEvent;
using namespace varnholt::ufo;
using Category = QORUFOUserActionCategories;
using Item = QORUFORerouteItem;
using Log = QORUFOLogAccessForReroute;

namespace {

constexpr const char* kQueryFailed = "log query failed";
constexpr const char* kNothingInLog = "log query succeeded; no solution found but reroute is needed";

/// Leaves the item unsolved and tells why.
template <class Message>
[[nodiscard]] HRESULT GiveUp(Item& item, const Message& why, HRESULT result = E_FAIL, QORUFOEvent event = NoSolution)
{
    Emit(event, item, why);
    item.SetState(Item::State::Unsolved);
    return result;
}

[[nodiscard]] HRESULT KeepTarget(Item& item)
{
    item.SetState(Item::State::NoRerouteNeeded);
    item.solution = item.GetRelativePointedComponent();
    Emit(NoRerouteNecessary, item);
    return S_FALSE;
}

/// After a move or a replacement it is the broken relations that must follow; after a cloning, the sound ones.
bool NeedsReroute(const Item& item)
{
    if (item.prefixDepth > 0 && item.GetRelativePointedComponent().IsLoaded())
        return false;
    const bool sound = item.GetStatus() == QORTyxRelationStatus::Solver;
    return sound == (item.GetUserAction().GetCategory() == Category::Clone);
}

/// Null for an empty identifier.
QORComponentId FindBeside(const QORComponentId& neighbour, const QORPLMID& identifier, QORPLMQueryFilter filter)
{
    QORComponentId found;
    if (identifier)
        // Null for none.
        static_cast<void>(neighbour.GetProxySpace().Search_ByPhysicalIdentity(identifier, found, filter));
    return found;
}

/// Asks what has taken the place of a component: in the usage context of the item's action, if that has one.
[[nodiscard]] HRESULT AskForSubstitute(const Item& item, const QORComponentId& component, QORPLMID& target)
{
    if (const auto* const substitution = item.GetUserAction().GetInformationForSubstituteInUsageContext())
        return Log::GetSubstitutionInUsageContext(component.GetProxySpace(), substitution->replacedStructure,
                                                  substitution->substitute, component.GetPLMID(), target);
    QORPLMID context;
    return Log::GetSubstitution(component, context, target);
}

[[nodiscard]] HRESULT CheckIntegrity(Item& item)
{
    const QORTyxOutputRelation& relation = *item.GetRelation();
    if (!relation.IsContextual()) {
        QORComponentId pulledDown;
        QORUnicodeString reason;
        const HRESULT allowed = QORTyxIgrContextChecker::CheckContextForNewTarget(relation, item.solutionContext,
                                                                                  item.solution, pulledDown, reason);
        if (allowed == S_FALSE || FAILED(allowed))
            return GiveUp(item, reason, E_FAIL, AbortContextIntegrityFailure);
    }

    QORUnicodeString role;
    QORUnicodeString category;
    QOR_RETURN_IF_FAILED(relation.GetRoleAndCategory(role, category));
    QORTyxIgrRelationChecker checker(role, category, item.solution, item.GetPointingComponent());
    if (FAILED(checker.IsRelationValid(relation.IsContextual())))
        return GiveUp(item, "PLM Integrity check failed, will send to EditLinks.", E_FAIL, AbortPlmIntegrityFailure);
    return S_OK;
}

/// A solution in another context is told of, but kept.
[[nodiscard]] HRESULT CheckImplicitContext(Item& item)
{
    QORComponentId expected;
    const HRESULT implicit =
        QORTyxIgrContextChecker::HasImplicitContext(*QORMakeRef<QORTyxRelationSnapshot>(*item.GetRelation()), expected);
    if (FAILED(implicit))
        return GiveUp(item, "the implicit context cannot be determined");

    const QORComponentId found = varnholt::OwnerOf(item.solution);
    if (implicit == S_FALSE || found == expected)
        return S_OK;
    Emit(NoSolution, item,
         Joined(kTag, "!!UFO FAILURE!!: solution in log does not match expected implicit context. Implicit context is ",
                expected, "; solution context is ", found));
    return S_FALSE;
}

bool AllLinksAccept(QORTyxOutputRelation& relation, const QORComponentId& target)
{
    using Link = QORTyxGenericLinkInterface;
    QORListPtrQORTyxLinkProperties links;
    if (FAILED(relation.GetLinks(links)))
        return false;
    return std::ranges::all_of(links, [&](const QORTyxLinkProperties* properties) {
        Link* const link = properties->GetLink();
        QOR_ASSERT(link && link->GetGenericLinkType() == Link::GenericLinkType::Single);
        QORRef<QORGenericLinkMemento> memento;
        return link->SimulateSetTarget(target, memento, false) == Link::GenericLinkStatus::Usable;
    });
}

QORUnicodeString FunctionalNameOf(const QORComponentId& port)
{
    QORUnicodeString name;
    static_cast<void>(port.HasFunctionalName(name));  // empty for none
    return name;
}

/// Those of what the last element of a path instantiates or, if allowed, of that element itself.
QORListValQORComponentId PortsAt(const QORComponentId& path, bool mayBeReference)
{
    const QORComponentId last = path.GetLastPathElement();
    QORComponentId reference;
    if (last.IsInstanceOf(reference) == S_FALSE && mayBeReference)
        reference = last;
    QORListValQORComponentId ports;
    static_cast<void>(reference.HasAggregatedComponents(ports, QORPLMAggregationKind::Ports));  // empty for none
    return ports;
}

}  // namespace

HRESULT QORUFOIterator::Run()
{
    _traversalDone = true;
    for (const QORRef<QORUFOIntegrityUnit>& unit : m_units.GetUnits()) {
        for (const QORRef<Item>& item : unit->GetItems())
            item->Renew(m_renewed);
        if (std::ranges::any_of(unit->GetItems(), [&](const QORRef<Item>& item) { return FAILED(VisitItem(*item)); }))
            unit->MarkNotReroutable();
        if (FAILED(unit->PostCheck()))
            Emit(PostCheckFailure);
        QOR_RETURN_IF_FAILED(unit->Analyse(m_request, m_output));
    }
    RenewRequest();
    return YesOrNo(!m_units.GetUnits().empty());
}

void QORUFOIterator::RenewRequest()
{
    QORTyxRerouteRequestImpl& entries = *m_request.GetLetter();
    const QORTyxRerouteRequestImpl former = std::exchange(entries, {});
    for (const auto& [context, to] : former.GetContextTargets())
        entries.AddExplicitReroute(QORUFOSupport::Renew(context, m_renewed), to.target, to.minimalContext);
    for (const auto& [relation, to] : former.GetRelationTargets())
        entries.AddExplicitReroute(QORUFOSupport::Renew(relation, m_renewed), to.target, to.bundleTarget);
}

QORTyxRerouteRequest& QORUFOIterator::GetRequest()
{
    QOR_ASSERT(_traversalDone);
    return m_request;
}

HRESULT QORUFOIterator::VisitItem(Item& item)
{
    Emit(StartRelationAnalysis, item);
    const Category category = item.GetUserAction().GetCategory();
    switch (category) {
    case Category::Move:
    case Category::Clone:
    case Category::Replace:
        if (NeedsReroute(item))
            return category == Category::Replace ? QueryLogForReplace(item) : QueryLogForMove(item);
        item.solutionContext = item.GetRelativePointedComponent();
        return KeepTarget(item);
    case Category::Insert:
        return QueryLogForInsert(item);
    case Category::SubstituteInContext:
        return QueryLogForSubstituteInContext(item);
    case Category::Duplicate:
        return GiveUp(item, "User Action 'Duplicate' not yet supported", E_NOTIMPL);
    case Category::ChangeApplicability:
        return GiveUp(item, "User Action 'ChangeApplicability' not yet supported", E_NOTIMPL);
    }
    return GiveUp(item, "Current User Action not yet supported", E_NOTIMPL);
}

HRESULT QORUFOIterator::QueryLogForMove(Item& item)
{
    QORPLMID context;
    QORPLMID target;
    const HRESULT answer = Log::GetSubstitution(item.GetRelativePointedComponent(), context, target);
    if (answer != S_OK)
        return FAILED(answer) ? GiveUp(item, kQueryFailed, answer) : GiveUp(item, kNothingInLog);

    QOR_RETURN_IF_FAILED(RecordSolution(item, context, target));
    return item.GetRelation() ? CheckIntegrity(item) : S_OK;
}

HRESULT QORUFOIterator::QueryLogForReplace(Item& item)
{
    const QORComponentId pointed = item.GetRelativePointedComponent();
    QORPLMID context;
    QORPLMID target;
    HRESULT answer = Log::GetSubstitution(pointed, context, target);
    if (answer == S_FALSE)
        return GiveUp(item, kNothingInLog);
    if (FAILED(answer) && !TryFunctionalName(item, pointed, target, answer))
        return FAILED(answer) ? answer : E_FAIL;
    return RecordSolution(item, context, target);
}

HRESULT QORUFOIterator::QueryLogForInsert(Item& item)
{
    QORPLMID context;
    QORPLMID target;
    const HRESULT answer = Log::GetCorrectOccurrenceAfterInsert(item.GetRelativePointedComponent(), context, target);
    if (answer != S_OK)
        return FAILED(answer) ? GiveUp(item, kQueryFailed, answer) : KeepTarget(item);

    QOR_RETURN_IF_FAILED(RecordSolution(item, context, target));
    return item.GetRelation() ? CheckImplicitContext(item) : S_OK;
}

HRESULT QORUFOIterator::QueryLogForSubstituteInContext(Item& item)
{
    QORTyxOutputRelation* const relation = item.GetRelation();
    if (!relation)
        return GiveUp(item, "a context cannot follow a substitution in a usage context");
    // A substitution in a usage context tells its details: the log's contract.
    QOR_ASSERT(item.GetUserAction().GetInformationForSubstituteInUsageContext());

    const QORComponentId pointed = item.GetPointedComponent();
    const bool master = varnholt::IsMasterRelation(*QORMakeRef<QORTyxRelationSnapshot>(*relation));
    QORPLMID target;
    HRESULT answer = AskForSubstitute(item, pointed, target);
    const bool found = FAILED(answer) ? TryFunctionalName(item, pointed, target, answer) : answer == S_OK;

    if (!found) {
        item.solutionContext = pointed;
        if (!master)
            return GiveUp(item,
                          Joined(kTag, "no solution found in log for slave relation during substitue in context; "
                                       "relation will be broken after reroute and will need isolation"),
                          S_FALSE);
        if (m_output)
            m_output->DisableEditLinks();
        return GiveUp(item, Joined(kTag, "!!UFO FAILURE!!: no solution found in log for 'Master' relation"), answer);
    }

    QOR_RETURN_IF_FAILED(RecordSolution(item, pointed.GetPLMID(), target));
    if (!master || AllLinksAccept(*relation, item.solution))
        return S_OK;
    Emit(NoSolution, *relation,
         Joined(kTag, "!!UFO FAILURE!!: solution found in log for 'Master' relation cannot be solved. Solution was: ",
                item.solution));
    item.SetState(Item::State::Unsolved);
    return E_FAIL;
}

HRESULT QORUFOIterator::RecordSolution(Item& item, const QORPLMID& context, const QORPLMID& target)
{
    const QORComponentId pointed = item.GetRelativePointedComponent();
    item.solutionContext = FindBeside(pointed, context, QORPLMQueryFilter::All);
    item.solution = FindBeside(pointed, target, QORPLMQueryFilter::Loaded);
    if (!item.solution)
        return GiveUp(item, kNothingInLog);

    if (FAILED(QORUFOSupport::ComputePrefix(item.solutionContext, pointed, item.prefix)))
        item.prefix = {};
    item.SetState(Item::State::Solved);
    Emit(SolutionFound, item, item.solution, item.solutionContext, item.prefix);
    return S_OK;
}

bool QORUFOIterator::TryFunctionalName(Item& item, const QORComponentId& port, QORPLMID& target, HRESULT& answer)
{
    const auto giveUp = [&](const auto& why) { return SUCCEEDED(GiveUp(item, why)); };
    if (QORPLMTypeDescriptor::IsKindOf(port.GetPLMType(), PLMType_CorePort) != S_OK)
        return giveUp(kQueryFailed);

    std::vector<QORComponentId> path = port.GetElementaryPath();
    path.pop_back();
    QORComponentId place = varnholt::OwnerOf(port);
    if (!path.empty())
        static_cast<void>(QORComponentId::GetComplexId_(path, place));  // null for no path, which the log refuses
    answer = AskForSubstitute(item, place, target);
    if (FAILED(answer))
        return giveUp("log query failed for Functional Name shortened path");

    const QORComponentId newPlace = FindBeside(port, target, QORPLMQueryFilter::Loaded);
    const bool inUsageContext = item.GetUserAction().GetCategory() == Category::SubstituteInContext;
    const QORListValQORComponentId ports = PortsAt(newPlace, inUsageContext);
    if (ports.IsEmpty())
        return giveUp(
            "log query succeeded for Functional Name shortened path but last element has no aggregated ports");

    const QORUnicodeString name = FunctionalNameOf(port);
    const auto match = std::ranges::find(ports, name, FunctionalNameOf);
    if (name.IsEmpty() || match == ports.end())
        return giveUp(Joined("no match for Functional Name: ", name));

    QORComponentId solution = *match;
    if (port.IsComplex() && FAILED(QORUFOSupport::ApplyPrefix(solution, *match, newPlace)))
        return giveUp(Joined("no path of the Functional Name match under ", newPlace));
    target = solution.GetPLMID();
    Emit(FunctionalNameSuccess, item, solution);
    return true;
}
