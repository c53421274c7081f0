/*
 * Decides whether the path that a relation points at begins in a context that its dictionary
 * constraint allows. `ValidateContext` picks the validator; the explicit one gets its contexts
 * from a path expression, the implicit one from the owner of the pointing component. Both hand a
 * test for a single element to `CutAtContext`, which gives the rest of the path from the first
 * match. That rest goes to the check in progress through `Data::SetReducedPath`, so a successful
 * `IsValid` can change shared state as well as answer.
 */
#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"

#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/dictionary/TrelmIDicSemanticRelation.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

#include <algorithm>
#include <unordered_set>

using varnholt::OwnerOf;
using Data = QORTyxIgrComponentData;

namespace {

/// The path from the first element that lies in a context; null when none does that may begin it.
template <class Predicate>
QORComponentId CutAtContext(const QORComponentId& pointed, Predicate liesInContext)
{
    // For a path A/B/C of which B is the first element in a context, the cut is B/C.
    const std::vector<QORComponentId> path = pointed.GetElementaryPath();
    // Without normalisation only the first element is tried, so the same A/B/C gives null: a match
    // further down does not count.
    const auto end =
        QORTyxRestrictedServicesForPLMIntegrity::IsNormalizationSupported() ? path.end() : path.begin() + 1;
    const auto first = std::find_if(path.begin(), end, liesInContext);
    QORComponentId cut;
    if (first != end)
        static_cast<void>(QORComponentId::GetComplexId_({first, path.end()}, cut));  // null for no path
    return cut;
}

[[nodiscard]] HRESULT NoContext()
{
    return QORTyxIgrError::Refuse(QORTyxIgrContextValidator::IgrContextValidatorErr_002,
                                  QORTyxIgrError::RelationFormatError);
}

/// An implement link may point at a bare reference anywhere.
bool NeedsNoContext(const QORTyxRelationSnapshotSpecification* relation)
{
    if (!relation)
        return false;
    // The relation comes from the check in progress. Without one, the null test above answers
    // false and the refusal stands.
    const QORTyxRelationSnapshot& snapshot = *relation->GetRelationSnapshot();
    QORUnicodeString role;
    QORUnicodeString category;
    static_cast<void>(snapshot.GetRoleAndCategory(role, category));  // always S_OK
    // A path of more than one element has no kind here, and an empty optional equals no kind, so
    // it gets no exemption.
    return role == "PLM_ImplementLink_Target" && category == "Reference3"
           && varnholt::KindOfSoleTarget(snapshot) == QORIAdpPLMIdentificator::Kind::Reference;
}

}  // namespace

QORTyxIgrContextValidator::QORTyxIgrContextValidator(QORComponentId pointed, QORComponentId pointing)
    : m_pointed(std::move(pointed))
    , m_pointing(std::move(pointing))
{
}

QORTyxIgrExplicitContextValidator::QORTyxIgrExplicitContextValidator(QORUnicodeString path, QORComponentId pointed,
                                                                     QORComponentId pointing)
    : QORTyxIgrContextValidator(std::move(pointed), std::move(pointing))
    , m_path(std::move(path))
{
}

QORListValQORComponentId QORTyxIgrExplicitContextValidator::ComputeContexts() const
{
    // An empty list matches no element. A path that cannot be evaluated, or one that gives any
    // code but S_OK, therefore ends in a refusal unless `NeedsNoContext` exempts the relation.
    QORTyxSNLResult result;
    if (QORTyxSNLExpressionForComponent(m_path).ComputeResult(m_pointing, result) != S_OK)
        return {};
    if (varnholt::IsDefined<"IgrCheckContextListConsistency">()
        && FAILED(varnholt::CheckContextListConsistency(result.GetComponents())))
        return {};
    return result.GetComponents();
}

HRESULT QORTyxIgrExplicitContextValidator::IsValid()
{
    if (!m_pointed)
        return E_UNEXPECTED;
    // A constraint without a path restricts nothing, but a null pointed component has already been
    // turned down above.
    if (m_path.IsEmpty())
        return S_OK;

    const QORListValQORComponentId contexts = ComputeContexts();
    const QORComponentId reduced = CutAtContext(m_pointed, [&](const QORComponentId& element) {
        const QORComponentId owner = OwnerOf(element);
        return std::ranges::any_of(contexts, [&](const QORComponentId& context) {
            // A context that has an owner stands for that owner, so the element must share it. A
            // context without one is itself the container: it must own the element, or be the
            // element when that has no owner either.
            const QORComponentId contextOwner = OwnerOf(context);
            return contextOwner ? owner == contextOwner : (owner ? owner : element) == context;
        });
    });
    if (!reduced)
        return NeedsNoContext(Data::GetRelation()) ? S_OK : NoContext();
    // The check in progress is told only of a path that did get shorter.
    if (reduced != m_pointed)
        Data::SetReducedPath(reduced);
    return S_OK;
}

HRESULT QORTyxIgrImplicitContextValidator::IsValid()
{
    using namespace QORPLMCoreBehavior;
    if (!m_pointed)
        return E_UNEXPECTED;

    const bool simple = !m_pointed.IsComplex();
    // A bare reference has no instance path to search. It is accepted only as the owner of the
    // pointing component, or while the switch lifts the check.
    if (simple && m_pointed.IsMatchingCoreBehavior(Reference | RepReference) == S_OK) {
        const bool allowed =
            varnholt::IsDefined<"RelationOnRefOrRepRefNotChecked">() || OwnerOf(m_pointing) == m_pointed;
        return allowed ? S_OK : NoContext();
    }

    // S_FALSE, a pointing component without an owner, is refused here too, since there is no
    // context to compare with.
    QORComponentId context;
    if (varnholt::FindOwningContext(m_pointing, context) != S_OK)
        return QORTyxIgrError::Refuse(QORTyxIgrError::IgrGeneralError_001, QORTyxIgrError::ProductStructureError);

    // The context itself counts as a match only when it is the whole path. In a longer path an
    // element has to be owned by it.
    const QORComponentId reduced = CutAtContext(m_pointed, [&](const QORComponentId& element) {
        return (simple && element == context) || OwnerOf(element) == context;
    });
    if (!reduced)
        return NoContext();
    Data::SetReducedPath(reduced);
    return S_OK;
}

namespace varnholt {

[[nodiscard]] HRESULT ValidateContext(const TrelmIDicSRContextConstraint& constraint, const QORComponentId& pointed,
                                      const QORComponentId& pointing)
{
    using enum TrelmIDicSRContextConstraint::Kind;
    // A constraint of another kind is accepted without a trace and without a look at the pointed
    // path.
    if (constraint.kind == Other)
        return S_OK;

    // A missing explicit path becomes an empty one, which the validator takes as any context.
    const bool isExplicit = constraint.kind == Explicit;
    const HRESULT result =
        isExplicit ? QORTyxIgrExplicitContextValidator(constraint.explicitContextPath.value_or(""), pointed, pointing)
                         .IsValid()
                   : QORTyxIgrImplicitContextValidator(pointed, pointing).IsValid();
    TraceIntegrity(isExplicit ? "ExplicitContext" : "ImplicitContext", pointed, Verdict(result));
    return result;
}

[[nodiscard]] HRESULT FindOwningContext(const QORComponentId& component, QORComponentId& context)
{
    // Only S_FALSE, no owner, leads on to the instances; S_OK and failures are returned as they
    // are.
    const HRESULT owned = component.HasPLMOwner(context);
    if (owned != S_FALSE || QORPLMAttributeAccess::IsOnceInstantiable(component) != S_OK)
        return owned;

    QORListValQORComponentId instances;
    static_cast<void>(component.WhereInstanciated(instances));  // empty for none, which the count refuses
    if (instances.Size() != 1)
        return E_UNEXPECTED;
    // The list counts from 1. An instance without an owner is a failure here, not S_FALSE.
    return instances[1].HasPLMOwner(context) == S_OK ? S_OK : E_FAIL;
}

[[nodiscard]] HRESULT CheckContextListConsistency(const QORListValQORComponentId& contexts)
{
    const std::unordered_set<QORComponentId> listed(contexts.begin(), contexts.end());
    // Walks upwards from the listed components through the owners of their instances. With A and C
    // listed, C instantiated in B and B in A, the walk goes from C to B and then meets A, which
    // gives E_FAIL. `visited` lets an owner enter the frontier only once, so shared parents are
    // not walked again and the loop ends.
    std::unordered_set<QORComponentId> visited;
    std::vector<QORComponentId> frontier(contexts.begin(), contexts.end());

    while (!frontier.empty()) {
        QORListValQORComponentId instances;
        QOR_RETURN_IF_FAILED(frontier.back().WhereInstanciated(instances));
        frontier.pop_back();
        for (const QORComponentId& instance : instances) {
            const QORComponentId owner = OwnerOf(instance);
            if (listed.contains(owner))
                return E_FAIL;
            if (owner && visited.insert(owner).second)
                frontier.push_back(owner);
        }
    }
    return S_OK;
}

std::optional<QORIAdpPLMIdentificator::Kind> KindOfSoleTarget(const QORTyxRelationSnapshot& relation)
{
    const QORPLMID target = relation.GetPointedPath().GetId().GetPLMID();
    // The kind belongs to a single identifier, so a longer path yields no value.
    if (!target.IsSimple())
        return std::nullopt;
    return QORIAdpPLMIdentificator(target).GetKind();
}

}  // namespace varnholt
