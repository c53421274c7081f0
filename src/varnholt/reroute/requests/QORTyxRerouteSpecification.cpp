/*
 * Describes one entry of a launched request and shows it to the assistant. Which of the two
 * pointers are set decides whether the entry is a relation, a context or an input of a context.
 * The elementary request holds no data of its own and reads everything from the specification that
 * contains it.
 */
#include "varnholt/reroute/requests/QORTyxRerouteSpecification.h"

QORTyxRerouteElementaryRequest::Type QORTyxRerouteElementaryRequest::GetType() const
{
    // An input of a context counts as RELATION, since it has a relation of its own.
    return m_specification.IsContext() ? CONTEXT : RELATION;
}

HRESULT QORTyxRerouteElementaryRequest::GetRelation(QORTyxOutputRelation*& relation) const
{
    if (GetType() != RELATION)
        return E_FAIL;
    relation = &m_specification.GetRelation();
    return S_OK;
}

HRESULT QORTyxRerouteElementaryRequest::GetContext(QORTyxRelationContext*& context) const
{
    if (GetType() != CONTEXT)
        return E_FAIL;
    context = &m_specification.GetContext();
    return S_OK;
}

HRESULT QORTyxRerouteElementaryRequest::GetExplicitTarget(QORComponentId& target) const
{
    // Both assisted and unspecified entries answer S_FALSE, and `target` is then left as it was.
    if (m_specification.GetSpecification() != QORTyxRerouteSpecification::EXPLICIT_TARGET)
        return S_FALSE;
    target = m_specification.GetExplicitTarget();
    return S_OK;
}

QORTyxRerouteSpecification::QORTyxRerouteSpecification(QORTyxOutputRelation& relation, QORTyxRelationContext* context)
    : m_descriptor(relation.GetDescriptor())
    , m_relation(&relation)
    , m_context(context)
{
}

// The relation stays null, and that alone makes the nature Context.
QORTyxRerouteSpecification::QORTyxRerouteSpecification(QORTyxRelationContext& context)
    : m_descriptor(context.GetDescriptor())
    , m_context(&context)
{
}

QORTyxRelationContext& QORTyxRerouteSpecification::GetContext() const
{
    // An input of a context passes as well, because it has both pointers.
    QOR_ASSERT_TEXT(m_context, "_Nature != Relation");
    return *m_context;
}

QORTyxOutputRelation& QORTyxRerouteSpecification::GetRelation() const
{
    QOR_ASSERT_TEXT(m_relation, "_Nature != Context");
    return *m_relation;
}

const QORComponentId& QORTyxRerouteSpecification::GetExplicitTarget() const
{
    QOR_ASSERT_TEXT(m_specification == EXPLICIT_TARGET, "_Specification == EXPLICIT_TARGET");
    return m_explicitTarget;
}

void QORTyxRerouteSpecification::SetExplicitTarget(const QORTyxRerouteRequestImpl::ContextTarget& target)
{
    m_specification = EXPLICIT_TARGET;
    m_explicitTarget = target.target;
    // The octet becomes a bool here, so 1 and 2 are the same from now on. Without an explicit
    // context target the flag keeps its default, true.
    m_minimalContext = target.minimalContext;
}

void QORTyxRerouteSpecification::SetExplicitTarget(const QORTyxRerouteRequestImpl::RelationTarget& target)
{
    m_specification = EXPLICIT_TARGET;
    m_explicitTarget = target.target;
    m_bundleTarget = target.bundleTarget;
}

void QORTyxRerouteSpecification::GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests)
{
    // The pointer leads into this object, so the list must not be used after the specification is
    // gone.
    if (m_specification != UNSPECIFIED)
        requests.Append(&m_request);
}
