/*
 * Implements the rules that a dictionary pattern can set for a pointed path: the type of its
 * instances, of its last element, or the support relation it begins with. The type rules split the
 * path with `InstancesOf` and put single elements to `Test`. The rules for a beginning and for the
 * remaining instances work as a pair: the first must be run before the second, which reads from it
 * how many instances are already accounted for.
 */
#include "varnholt/integrity/checker/QORTyxIgrPatternCondition.h"

#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

using Data = QORTyxIgrComponentData;

namespace {

/// S_OK for a component that complies, S_FALSE for one that does not.
[[nodiscard]] HRESULT Test(const QORUnicodeString& type, const QORComponentId& component)
{
    bool compliant = false;
    bool throughSubtype = false;
    QOR_RETURN_IF_FAILED(QORTyxIgrType(type).IsCompliant(component, compliant, throughSubtype));
    // Compliance through a subtype marks the type's scope as valid. No pattern name is known at
    // this point, hence the placeholder.
    if (throughSubtype)
        static_cast<void>(Data::ValidateScope(type, "unknown"));  // a type without a scope has none to mark
    return YesOrNo(compliant);
}

}  // namespace

std::vector<QORComponentId> varnholt::InstancesOf(const QORComponentId& pointed)
{
    // A path A/B/C gives A and B. A path of one element gives an empty list, so a rule about all
    // instances then holds without a test.
    std::vector<QORComponentId> path = pointed.GetElementaryPath();
    if (!path.empty())
        path.pop_back();
    return path;
}

QORTyxIgrAllInstancesValidator::QORTyxIgrAllInstancesValidator(const QORComponentId& pointed,
                                                               const QORComponentId& pointing, QORUnicodeString type)
    : QORTyxIgrPatternCondition(pointed, pointing)
    , m_type(std::move(type))
{
}

HRESULT QORTyxIgrAllInstancesValidator::IsValid()
{
    if (!m_pointed)
        return E_UNEXPECTED;
    for (const QORComponentId& instance : varnholt::InstancesOf(m_pointed)) {
        // A test that fails outright is refused just like an element of the wrong type.
        if (Test(m_type, instance) != S_OK)
            return QORTyxIgrError::RefuseType(IgrAllInstancesValidatorErr_001, instance);
    }
    return S_OK;
}

QORTyxIgrPathBeginsWithValidator::QORTyxIgrPathBeginsWithValidator(const QORComponentId& pointed,
                                                                   const QORComponentId& pointing,
                                                                   QORUnicodeString path)
    : QORTyxIgrPatternCondition(pointed, pointing)
    , m_path(std::move(path))
{
}

HRESULT QORTyxIgrPathBeginsWithValidator::IsValid()
{
    // The expression is evaluated once. A repeated call answers S_FALSE and leaves `m_result`
    // alone, so the count stays available under the first verdict.
    if (std::exchange(m_evaluated, true))
        return S_FALSE;
    return m_result = Evaluate();
}

HRESULT QORTyxIgrPathBeginsWithValidator::Evaluate()
{
    QORTyxSNLResult reached;
    QORTyxRelationSnapshotSpecification* support = nullptr;
    // Success codes other than S_OK are kept and returned at the end, so the caller can tell them
    // apart.
    const HRESULT result = QORTyxSNLExpressionForRelation(m_path).ComputeResult(m_pointing, reached, &support);
    QOR_RETURN_IF_FAILED(result);
    // The dictionary's expression does not end with a relation.
    if (!support)
        return E_FAIL;

    // While a validity condition is being checked, the support is not reported from here.
    if (!Data::CheckValidityCondition())
        Data::SetSupportRelation(support);
    // The last element is the target and not an instance: a support path of depth 3 has 2
    // instances. An empty path gives -1, which the next line turns into a failure, so no negative
    // count is handed out with a success code.
    m_instancesTreated = support->GetRelationSnapshot()->GetPointedPath().GetId().GetElementaryPathDepth() - 1;
    return m_instancesTreated < 0 ? E_FAIL : result;
}

HRESULT QORTyxIgrPathBeginsWithValidator::GetNumberOfInstancesTreated(int& count) const
{
    // Before evaluation `count` stays untouched, and the initial E_FAIL in `m_result` tells the
    // caller not to use it.
    if (m_evaluated)
        count = m_instancesTreated;
    return m_result;
}

QORTyxIgrAllRemainingInstancesValidator::QORTyxIgrAllRemainingInstancesValidator(
    const QORComponentId& pointed, const QORComponentId& pointing, QORUnicodeString type,
    const QORTyxIgrPathBeginsWithValidator& beginning)
    : QORTyxIgrPatternCondition(pointed, pointing)
    , m_type(std::move(type))
    , m_beginning(beginning)
{
}

HRESULT QORTyxIgrAllRemainingInstancesValidator::IsValid()
{
    int treated = 0;
    QOR_RETURN_IF_FAILED(m_beginning.GetNumberOfInstancesTreated(treated));
    if (!m_pointed)
        return E_UNEXPECTED;

    const std::vector<QORComponentId> instances = varnholt::InstancesOf(m_pointed);
    // With 2 instances treated out of 4, those at indexes 2 and 3 are tested. If the support
    // covers them all, nothing is left to test and the rule holds.
    for (std::size_t i = treated; i < instances.size(); ++i) {
        if (Test(m_type, instances[i]) != S_OK)
            return QORTyxIgrError::Refuse(IgrAllRemainingInstancesValidatorErr_001,
                                          QORTyxIgrError::FailingValidityCondition);
    }
    return S_OK;
}

QORTyxIgrInstanceValidator::QORTyxIgrInstanceValidator(const QORComponentId& pointed, const QORComponentId& pointing,
                                                       int position, QORUnicodeString type)
    : QORTyxIgrPatternCondition(pointed, pointing)
    , m_position(position)
    , m_type(std::move(type))
{
}

HRESULT QORTyxIgrInstanceValidator::IsValid()
{
    if (!m_pointed)
        return E_UNEXPECTED;
    // The list type counts from 1, as the position does. For a path A/B/C, position 2 is B, and
    // position 3 is refused because C is not an instance.
    const QORListValQORComponentId instances = varnholt::InstancesOf(m_pointed);
    if (m_position < 1 || m_position > instances.Size())
        return QORTyxIgrError::Refuse(IgrInstanceValidatorErr_001, QORTyxIgrError::ProductStructureError);

    const HRESULT result = Test(m_type, instances[m_position]);
    // Only a wrong type becomes a refusal that names the rule; a failure of the test itself is
    // passed on unchanged.
    return result == S_FALSE ? QORTyxIgrError::RefuseType(IgrInstanceValidatorErr_002, instances[m_position]) : result;
}

QORTyxIgrLastComponentValidator::QORTyxIgrLastComponentValidator(const QORComponentId& pointed,
                                                                 const QORComponentId& pointing, QORUnicodeString type)
    : QORTyxIgrPatternCondition(pointed, pointing)
    , m_type(std::move(type))
{
}

HRESULT QORTyxIgrLastComponentValidator::IsValid()
{
    if (!m_pointed)
        return E_UNEXPECTED;
    // Tests the target, the one element that `InstancesOf` leaves out.
    const HRESULT result = Test(m_type, m_pointed.GetLastPathElement());
    return result == S_FALSE
               ? QORTyxIgrError::Refuse(IgrLastComponentValidatorErr_001, QORTyxIgrError::ProductStructureError)
               : result;
}
