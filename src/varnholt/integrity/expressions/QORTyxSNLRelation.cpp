/*
 * Computes the steps along relations. A Relation atom either leads from the origins to the loaded
 * targets of their relations, or searches a support for the current relation among the candidates
 * of an iterator; a flag in QORTyxIgrComponentData decides which. That class also holds the
 * current relation and the iterator, which must be set before a search, and "ThisRelation" reads
 * the same relation. The inverse atom goes the other way, to the components that point to the
 * origins. Each atom reads its text again before it computes.
 */
#include "varnholt/integrity/expressions/QORTyxSNLRelation.h"

#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/expressions/Syntax.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoRelation.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/relations/access/QORTyxNavigationTools.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"
#include "varnholt/relations/access/QORTyxRelationsFilter.h"

using namespace varnholt::syntax;
using Components = QORListValQORComponentId;
using Data = QORTyxIgrComponentData;
using Specification = QORTyxRelationSnapshotSpecification;

namespace {

/// Reads "name(Role,Category)". `kept` may be null.
[[nodiscard]] HRESULT ReadRoleAndCategory(std::string_view text, std::string_view name,
                                          QORSemanticRelationMetaData* kept)
{
    const std::optional<Call> call = ReadCall(text);
    const std::string_view arguments = call && call->name == name ? call->argument.value_or("") : "";
    const std::size_t comma = arguments.find(',');
    const std::string_view role = arguments.substr(0, comma);
    // Without a comma this is npos + 1, which wraps to 0, so `substr` stays in range and the test
    // below refuses the text. In "Role,Category" the comma is at 4, the role is the first 4
    // characters and the category begins at 5.
    const std::string_view category = arguments.substr(comma + 1);
    if (comma == kNowhere || role.empty() || !IsName(role) || !IsName(category))
        return QORTyxIgrError::Refuse(QORTyxIgrError::IgrGeneralError_002, QORTyxIgrError::IncorrectConditionSyntax);
    if (kept)
        *kept = {"", role, category};
    return S_OK;
}

[[nodiscard]] HRESULT NoRelation()
{
    return QORTyxIgrError::Refuse(QORTyxSNLRelation::IgrSNLRelationErr_001, QORTyxIgrError::FailingValidityCondition);
}

const QORComponentId& CurrentTargetOf(const Specification& relation)
{
    return relation.GetRelationSnapshot()->GetPointedPath().GetId();
}

/// The proposed target, else the current one. Null unless all of it is loaded.
QORComponentId LoadedTargetOf(const Specification& relation)
{
    QORComponentId target;
    static_cast<void>(Data::GetPointedComponent(relation, target));  // no target reads as none
    return target && target.IsLoaded() ? target : QORComponentId();
}

bool Begins(const QORComponentId& beginning, const QORComponentId& path)
{
    return SUCCEEDED(QORTyxSNLRelation::CompareBegin(beginning, path.GetElementaryPath()));
}

/// S_OK when the relation still begins with its support once both have their proposed targets, else S_FALSE.
[[nodiscard]] HRESULT CompareProposals(const Specification& support, const Specification& relation)
{
    if (!support.HasTargets() && !relation.HasTargets())
        return S_OK;
    QORComponentId beginning;
    QORComponentId path;
    if (FAILED(Data::GetPointedComponent(support, beginning)) || FAILED(Data::GetPointedComponent(relation, path)))
        return E_UNEXPECTED;
    return YesOrNo(Begins(beginning, path));
}

}  // namespace

HRESULT QORTyxSNLRelation::CheckExpression(bool keep)
{
    return ReadRoleAndCategory(m_text, _Relation, keep ? &m_metaData : nullptr);
}

HRESULT QORTyxSNLRelation::ComputeAtom(const Components& origins, Components& output, SupportOutput supportRelation)
{
    if (origins.IsEmpty())
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckExpression(true));
    if (!Data::ComputeIntegrityGroups())
        return Navigate(origins, output);

    // A search needs exactly one origin and an output pointer that is still null, so a support
    // already found is not replaced. `output` stays empty in this mode.
    if (!Data::GetRelation() || !Data::_Iterator || origins.Size() != 1 || !supportRelation || *supportRelation)
        return E_INVALIDARG;
    const HRESULT found = FindSupport(*supportRelation);
    // A failed search, whatever its code, reads as no relation; S_FALSE goes through with the
    // support set.
    return FAILED(found) ? NoRelation() : found;
}

HRESULT QORTyxSNLRelation::Navigate(const Components& origins, Components& output) const
{
    // Narrows by role alone; the category is settled by the comparison of the meta data in the
    // loop.
    const QORTyxRelationsFilter filter(QORTyxRelationsFilter::Role, m_metaData.GetRole());
    for (const QORComponentId& origin : origins) {
        QORBaseUnknown* const object = origin.GetObjectInSession();
        if (!object)
            break;
        const auto relations = QORTyxNavigationTools::GetRelationSnapshotSpecifications(object, &filter);
        for (const QORRef<Specification>& relation : relations->GetSpecifications()) {
            const QORComponentId target = LoadedTargetOf(*relation);
            if (!target)
                break;
            if (relation->GetRelationSnapshot()->GetSemanticRelationMetaData() == m_metaData)
                output.Append(target);
        }
    }
    // Tells whether this step has found something only if `output` came in empty, as it does from
    // QORTyxSNLExpression.
    return output.IsEmpty() ? NoRelation() : S_OK;
}

HRESULT QORTyxSNLRelation::FindSupport(Specification*& support) const
{
    // When set, a candidate whose current target does not begin the path is still tried, and the
    // search goes on until one gives S_OK. When not set, the first candidate that has the right
    // meta data and begins the path decides alone.
    const bool triesEveryCandidate = QORIxoDevStatus::env().supportRelationSearch;
    const Specification& relation = *Data::GetRelation();
    const Components path = CurrentTargetOf(relation).GetElementaryPath();

    HRESULT result = E_FAIL;
    for (const QORRef<Specification>& candidate : Data::GetIterator()) {
        if (candidate->GetRelationSnapshot()->GetSemanticRelationMetaData() != m_metaData)
            continue;
        if (FAILED(CompareBegin(CurrentTargetOf(*candidate), path)) && !triesEveryCandidate)
            continue;

        result = CompareProposals(*candidate, relation);
        // S_FALSE counts too: the support is handed out although the proposed targets no longer
        // fit together.
        if (SUCCEEDED(result))
            support = candidate.Get();
        if (result == S_OK || !triesEveryCandidate)
            break;
    }
    // The rest of a condition goes on from the support.
    if (support && Data::CheckValidityCondition())
        Data::SetRelation(support);
    return result;
}

HRESULT QORTyxSNLRelation::CompareBegin(const QORComponentId& beginning, const Components& path)
{
    if (QORIxoSessionTraceManager::GetDumper()) {
        QORComponentId compared;
        static_cast<void>(QORComponentId::GetComplexId(path, compared));  // traces are best effort
        varnholt::TraceIntegrity("CompareBegin", beginning, QORIxoDumpServices::ConvertExternalIDForDump(compared));
    }

    // Raised before each use, as the list counts from 1. A/B against A/B/C matches at 1 and 2 and
    // gives S_OK; A/B/C against A/B fails at 3, where the size test keeps the index in range.
    int position = 0;
    bool alike = true;
    auto compare = varnholt::MakeComponentVisitor([&](const QORComponentId& element) {
        ++position;
        return alike = position <= path.Size() && path[position] == element;
    });
    return SUCCEEDED(beginning.VisitElementaryPath(compare)) && alike ? S_OK : E_FAIL;
}

HRESULT QORTyxSNLInverseRelation::CheckExpression(bool keep)
{
    return ReadRoleAndCategory(m_text, _InverseRelation, keep ? &m_metaData : nullptr);
}

HRESULT QORTyxSNLInverseRelation::ComputeAtom(const Components& origins, Components& output, SupportOutput)
{
    if (origins.IsEmpty())
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckExpression(true));

    // Role and category both go into the query, so what it finds needs no further comparison.
    const QORPLMRelationFilter filter{.role = m_metaData.GetRole(), .category = m_metaData.GetCategory()};
    auto collect = varnholt::MakeComponentVisitor([&](const QORComponentId& pointing) {
        output.Append(pointing);
        return true;
    });
    for (const QORComponentId& origin : origins) {
        // One failing visit refuses the whole step. A visit that succeeds without finding anything
        // is no error, unlike in a Relation atom.
        if (FAILED(origin.VisitPointingComponents(collect, &filter)))
            return NoRelation();
    }
    return S_OK;
}

HRESULT QORTyxSNLThisRelation::CheckExpression(bool)
{
    // CreateAtom never makes this atom; such a token becomes a component atom there.
    return m_text == "ThisRelation" ? S_OK : E_FAIL;
}

HRESULT QORTyxSNLThisRelation::ComputeAtom(const Components&, Components& output, SupportOutput)
{
    if (SUCCEEDED(CheckExpression(true))) {
        // No current relation at all is told apart from one whose target is not loaded, which ends
        // in the refusal below.
        if (!Data::GetRelation())
            return E_UNEXPECTED;
        if (const QORComponentId target = LoadedTargetOf(*Data::GetRelation())) {
            output.Append(target);
            return S_OK;
        }
    }
    return QORTyxIgrError::Refuse(IgrSNLThisRelationErr_001, QORTyxIgrError::FailingValidityCondition);
}
