/*
 * Holds the state of one scope: a type under a validity condition, and the pattern that has
 * accepted the relation for it.
 */
#include "varnholt/integrity/checker/QORTyxIgrScope.h"

#include "varnholt/integrity/checker/QORTyxIgrError.h"

QORTyxIgrScope::QORTyxIgrScope(QORUnicodeString type, QORUnicodeString package, QORUnicodeString validityExpression)
    : m_type(std::move(type))
    , m_package(std::move(package))
    , m_validityExpression(std::move(validityExpression))
    , m_mergeable(true)
{
}

QORTyxIgrScope::QORTyxIgrScope(QORUnicodeString type, QORUnicodeString validityExpression)
    : QORTyxIgrScope(std::move(type), {}, std::move(validityExpression))
{
}

void QORTyxIgrScope::SetValidPattern(const QORString& name)
{
    m_patternValid = true;
    m_validPattern = name;
}

HRESULT QORTyxIgrScope::Merge(const QORRef<QORTyxIgrScope>& other)
{
    if (!other)
        return E_INVALIDARG;
    // Only a default-constructed scope that has not merged yet is unmergeable.
    if (m_patternValid || !other->m_mergeable)
        return S_FALSE;

    m_type = other->m_type;
    m_validityExpression = other->m_validityExpression;
    m_contextChecking = other->m_contextChecking;
    m_patternValid = other->m_patternValid;
    m_mergeable = true;
    // The type, expression and flags are already taken over here, so an inconsistency is reported
    // with the other scope's expression and type, and this scope keeps them.
    if (m_inheritance == other->m_inheritance)
        return S_OK;

    QORTyxIgrError error(QORTyxIgrError::IgrGeneralError_GNR, QORTyxIgrError::InheritanceInconsistencyCondition);
    error.SetNLSParameters({m_validityExpression, m_type});
    return error.GetReturn();
}
