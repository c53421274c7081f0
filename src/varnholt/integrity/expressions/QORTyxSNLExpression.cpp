/*
 * Runs a path expression from left to right: each atom starts from the distinct components that
 * the one before it has reached. One loop serves both the bare syntax check and the computation,
 * so both apply the same rules of placement. ComputeResult then lets the derived class wrap the
 * components into a result whose copies share one constant content. Whether the last atom suits
 * the kind of expression is not tested on that way; CheckNatureOfOutput answers it separately.
 */
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"

#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <unordered_set>

using ResultType = QORTyxSNLExpression::ResultType;

namespace {

ResultType TypeOf(const QORTyxSNLAtom& atom)
{
    if (atom.IsOwner())
        return ResultType::Root;
    if (atom.IsRelation())
        return ResultType::Relation;
    // What is none of the others counts as an inverse relation, without being asked.
    return atom.IsComponent() ? ResultType::Component : ResultType::InverseRelation;
}

/// The key of the error when the atom may not stand there, else null. The first atom has nothing before it.
const char* Misplacement(const QORTyxSNLAtom& atom, std::optional<ResultType> before)
{
    if (!before)
        return atom.IsOwner() ? nullptr : QORTyxSNLExpression::IgrSNLExpressionErr_003;
    if (atom.IsOwner())
        return QORTyxSNLExpression::IgrSNLExpressionErr_002;
    if (before == ResultType::Relation && !atom.IsPointedComponentAtom())
        return QORTyxSNLExpression::IgrSNLExpressionErr_004;
    return nullptr;
}

/// Going down and up again reaches a component once for each way, and the ways multiply with every such pair of atoms.
QORListValQORComponentId EachOnce(const QORListValQORComponentId& components)
{
    // The first occurrence keeps its place: A, B, A becomes A, B. With ten parts under the origin,
    // "F_Owns.V_Owner" could otherwise give it ten times, and a second such pair a hundred times.
    std::unordered_set<QORComponentId> seen;
    QORListValQORComponentId distinct;
    for (const QORComponentId& component : components) {
        if (seen.insert(component).second)
            distinct.Append(component);
    }
    return distinct;
}

}  // namespace

QORTyxSNLResult::QORTyxSNLResult(QORTyxSNLInternalResult::Kind kind, QORListValQORComponentId components)
    : m_content(QORMakeRef<QORTyxSNLInternalResult>(kind, std::move(components)))
{
}

const QORListValQORComponentId& QORTyxSNLResult::GetComponents() const
{
    static const QORListValQORComponentId none;
    return m_content ? m_content->components : none;
}

HRESULT QORTyxSNLResult::Get(unsigned position, QORComponentId& component) const
{
    if (position == 0)
        return E_INVALIDARG;
    // Asked before the size, which is 0 for an unfilled result and would turn E_FAIL into
    // E_INVALIDARG.
    if (!m_content)
        return E_FAIL;
    if (position > Size())
        return E_INVALIDARG;
    component = m_content->components[static_cast<int>(position)];
    return S_OK;
}

HRESULT QORTyxSNLResult::Is(QORTyxSNLInternalResult::Kind kind, unsigned char& answer) const
{
    if (!m_content)
        return E_FAIL;
    answer = m_content->kind == kind ? 1 : 0;
    return S_OK;
}

QORTyxSNLExpression::QORTyxSNLExpression(QORUnicodeString text)
    : m_text(std::move(text))
{
}

HRESULT QORTyxSNLExpression::CheckExpression(bool compute, const QORComponentId* origin,
                                             QORListValQORComponentId* output, ResultType* type,
                                             SupportOutput supportRelation) const
{
    // An origin that is given but null counts as missing. `supportRelation` is not tested here;
    // the atom that needs it does so.
    if (compute ? !origin || !*origin || !output || !type : origin || output || type)
        return E_INVALIDARG;

    const std::vector<QORUnicodeString> tokens = QORToken::Split(m_text, ".");
    QORListValQORComponentId reached;
    if (compute)
        reached.Append(*origin);
    std::optional<ResultType> last;
    HRESULT result = E_FAIL;

    for (const QORUnicodeString& token : tokens) {
        const std::unique_ptr<QORTyxSNLAtom> atom = QORTyxSNLAtom::CreateAtom(token);
        if (const char* const key = Misplacement(*atom, last))
            return QORTyxIgrError::Refuse(key, QORTyxIgrError::IncorrectConditionSyntax);
        last = TypeOf(*atom);

        // Only a Relation in last place searches a support. Addresses are compared, not texts, so
        // an equal token earlier in the path does not count as the last; `token` must therefore
        // stay a reference.
        const varnholt::ScopedValue searchesSupport(QORTyxIgrComponentData::_ComputingIntegrityGroups,
                                                    atom->IsRelation() && &token == &tokens.back());
        QORListValQORComponentId next;
        result = compute ? atom->ComputeAtom(reached, next, supportRelation) : atom->CheckExpression(false);
        // S_FALSE is no failure: from the last atom it becomes the answer, from an earlier one it
        // is overwritten.
        QOR_RETURN_IF_FAILED(result);
        reached = EachOnce(next);
    }

    if (compute && last) {
        *output = std::move(reached);
        *type = *last;
    }
    return result;
}

HRESULT QORTyxSNLExpression::ComputeResult(const QORComponentId& origin, QORTyxSNLResult& result,
                                           SupportOutput supportRelation) const
{
    QORListValQORComponentId output;
    ResultType type = ResultType::Root;
    const HRESULT computed = CheckExpression(true, &origin, &output, &type, supportRelation);
    // `computed` is returned rather than the S_OK of CreateResult, so that S_FALSE reaches the
    // caller. After a failure `result` keeps its former content.
    if (SUCCEEDED(computed))
        static_cast<void>(CreateResult(std::move(output), result));  // always S_OK
    return computed;
}

HRESULT QORTyxSNLExpressionForComponent::CheckNatureOfOutput(const QORListValQORComponentId& output,
                                                             ResultType type) const
{
    // An empty output passes, as no component in it is complex.
    return type == ResultType::Component && std::ranges::none_of(output, &QORComponentId::IsComplex) ? S_OK : E_FAIL;
}

HRESULT QORTyxSNLExpressionForComponent::CreateResult(QORListValQORComponentId output, QORTyxSNLResult& result) const
{
    result = {QORTyxSNLInternalResult::Kind::Components, std::move(output)};
    return S_OK;
}

HRESULT QORTyxSNLExpressionForRelation::CheckNatureOfOutput(const QORListValQORComponentId&, ResultType type) const
{
    // The components are not looked at: a support search leaves them empty.
    return type == ResultType::Relation ? S_OK : E_FAIL;
}

HRESULT QORTyxSNLExpressionForRelation::CreateResult(QORListValQORComponentId output, QORTyxSNLResult& result) const
{
    result = {QORTyxSNLInternalResult::Kind::Relation, std::move(output)};
    return S_OK;
}
