/*
 * Decides whether a relation may be given a new target by comparing the target's context with
 * those that the dictionary allows. Explicit contexts are asked first, and their answer is final
 * if they can be computed or allow anything; the implicit context is consulted otherwise. Both the
 * full target path and its shortened form are tried, and a match of either is enough. To evaluate
 * an explicit constraint, the shared check state is set for the time of the call and then
 * restored.
 */
#include "varnholt/integrity/checker/QORTyxIgrContextChecker.h"

#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/access/QORTyxNavigationTools.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

using Data = QORTyxIgrComponentData;

namespace {

QORTyxIgrRelationChecker CheckerOf(const QORTyxRelationSnapshot& relation)
{
    QORUnicodeString role;
    QORUnicodeString category;
    static_cast<void>(relation.GetRoleAndCategory(role, category));  // always S_OK
    return {role, category, relation.GetPointedPath().GetId(), relation.GetPointingComponentId()};
}

}  // namespace

HRESULT QORTyxIgrContextChecker::CheckContextForNewTarget(const QORTyxOutputRelation& relation,
                                                          const QORComponentId& source, const QORComponentId& target,
                                                          QORComponentId& pulledDown, QORUnicodeString& reason)
{
    const auto snapshot = QORMakeRef<QORTyxRelationSnapshot>(relation);
    // A failure to shorten does not end the check, because the full path may still match. It only
    // selects the reason given at the end.
    const bool pulled = SUCCEEDED(ContextPullDown(relation.GetPointedComponent(), source, target, pulledDown));
    const QORComponentId targetContext = GetSolutionContext(target);
    const QORComponentId pulledContext = GetSolutionContext(pulledDown);
    const auto refuse = [&](const char* why) {
        reason = why;
        return S_FALSE;
    };

    QORListValQORComponentId contexts;
    const HRESULT explicitAnswer = HasExplicitContext(*snapshot, contexts);
    if (explicitAnswer == kAnyContext)
        return S_OK;
    if (explicitAnswer == S_OK) {
        const bool listed = contexts.Contains(targetContext) || contexts.Contains(pulledContext);
        return listed ? S_OK : refuse("Explicit context(s) present, no match.");
    }
    // Not final yet, as the implicit context may still allow the target. This reason stays for the
    // caller if there is no implicit constraint, and is overwritten if the implicit context does
    // not match.
    if (explicitAnswer == kContextsNotLoaded)
        reason = "Explicit context(s) present, none loaded.";

    QORComponentId context;
    const HRESULT implicitAnswer = HasImplicitContext(*snapshot, context);
    QOR_RETURN_IF_FAILED(implicitAnswer);
    // Without an implicit constraint, contexts that could not be computed leave the question open,
    // which is not a refusal.
    if (implicitAnswer == S_FALSE)
        return explicitAnswer == kContextsNotLoaded ? kContextsNotLoaded : refuse("No explicit or implicit context.");
    if (context == targetContext || context == pulledContext)
        return S_OK;
    return refuse(pulled ? "Original path and shortened path fails context check."
                         : "Failed to shorten solution path.");
}

HRESULT QORTyxIgrContextChecker::ContextPullDown(const QORComponentId& pointed, const QORComponentId& source,
                                                 const QORComponentId& target, QORComponentId& pulledDown)
{
    pulledDown = {};
    if (!pointed || !source || !target)
        return E_FAIL;

    const QORComponentId formerBeginning = pointed.GetElementaryPath().front();
    const std::vector<QORComponentId> from = source.GetElementaryPath();
    const std::vector<QORComponentId> to = target.GetElementaryPath();
    std::size_t cut = 0;
    // Walks down the old path until the element with which the relation began, or until the target
    // departs from it. With a relation that began at C and the source A/B/C/D, the target A/B/C/E
    // gives C/E, and A/X/E gives X/E. Running past the end of the target does not stop the walk,
    // so that a source without C is still recognised below.
    while (cut < from.size() && from[cut] != formerBeginning && (cut >= to.size() || to[cut] == from[cut]))
        ++cut;
    // The source never reached the former beginning nor departed from the target, so nothing is
    // cut and the whole target is used.
    if (cut == from.size())
        cut = 0;
    // A target that ends above the cut has nothing left: with the source A/B/C and the beginning
    // C, the target A fails.
    return cut < to.size() ? QORComponentId::GetComplexId_({to.begin() + cut, to.end()}, pulledDown) : E_FAIL;
}

HRESULT QORTyxIgrContextChecker::HasExplicitContext(QORTyxRelationSnapshot& relation,
                                                    QORListValQORComponentId& contexts)
{
    contexts.RemoveAll();
    QORTyxIgrRelationChecker checker = CheckerOf(relation);
    // Spares most relations the snapshots of all their siblings.
    if (!checker.DeclaresExplicitContext())
        return S_FALSE;

    const QORComponentId& pointing = checker.GetPointingComponent();
    const auto siblings = QORTyxNavigationTools::GetRelationSnapshotSpecifications(pointing.GetObjectInSession());
    QORRef<QORTyxRelationSnapshotSpecification> specification;
    QOR_RETURN_IF_FAILED(
        QORTyxRestrictedServicesForPLMIntegrity::GetSpecificationForIntegrity(&relation, specification.Out()));
    // Lets the evaluation reach the sibling relations. `siblings` is declared earlier and so is
    // destroyed only after the former iterator is back in place.
    const varnholt::ScopedValue iterator(Data::_Iterator, siblings.get());

    QORUnicodeString path;
    if (checker.HasExplicitContext(path, true, specification.Get()) == S_FALSE)
        return S_FALSE;
    // The constraint exists but has an empty path, which differs from the S_FALSE above, where
    // there is no constraint.
    if (path.IsEmpty())
        return kAnyContext;

    const varnholt::ScopedValue current(Data::_CurrentRelation, specification.Get());
    QORTyxSNLResult reached;
    // A failed computation becomes a success code, so callers that test only with FAILED would
    // take the empty list for an answer.
    if (FAILED(QORTyxSNLExpressionForComponent(path).ComputeResult(pointing, reached)))
        return kContextsNotLoaded;
    // Checked before the assignment, so `contexts` stays empty when the list is inconsistent.
    QOR_RETURN_IF_FAILED(varnholt::CheckContextListConsistency(reached.GetComponents()));
    contexts = reached.GetComponents();
    return S_OK;
}

HRESULT QORTyxIgrContextChecker::HasImplicitContext(const QORTyxRelationSnapshot& relation, QORComponentId& context)
{
    using Kind = QORIAdpPLMIdentificator::Kind;
    if (context)
        return E_INVALIDARG;
    // When there is no sole target, the kind counts as Other and the check goes on; only a sole
    // target of another kind is turned away.
    if (!relation.GetPointedPath().GetId() || varnholt::KindOfSoleTarget(relation).value_or(Kind::Other) != Kind::Other)
        return S_FALSE;

    const HRESULT declared = CheckerOf(relation).HasImplicitContext();
    return declared == S_OK ? GetContextFromPointing(relation.GetPointingComponentId(), context) : declared;
}

HRESULT QORTyxIgrContextChecker::GetContextFromPointing(const QORComponentId& pointing, QORComponentId& context)
{
    const HRESULT owned = varnholt::FindOwningContext(pointing, context);
    QOR_RETURN_IF_FAILED(owned);
    // A pointing component that no context owns serves as the context itself.
    if (owned == S_FALSE)
        context = pointing;
    return S_OK;
}

QORComponentId QORTyxIgrContextChecker::GetSolutionContext(const QORComponentId& path)
{
    return varnholt::OwnerOf(path);
}
