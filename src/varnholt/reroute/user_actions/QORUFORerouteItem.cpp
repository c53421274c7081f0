/*
 * Implements the two kinds of reroute item, one over a relation and one over a relation context.
 * Neither copies its ends or status: each call reads them through a plain pointer to the
 * descriptor, and Renew exchanges that pointer. The base class adds the handling of paths and
 * states on top of these reads.
 */
#include "varnholt/reroute/user_actions/QORUFORerouteItem.h"

#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/relations/access/QORTyxRelationContext.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

using varnholt::ufo::Emit;

QORComponentId QORUFORerouteItem::GetRelativePointedComponent() const
{
    QORComponentId pointed = GetPointedComponent();
    if (prefixDepth > 0) {
        const std::vector<QORComponentId> path = pointed.GetElementaryPath();
        // At least one element must remain after the cut. With a depth of 2 the path A-B-C-D
        // becomes C-D; a depth of 4 would leave nothing to point at.
        QOR_ASSERT(prefixDepth < std::ssize(path));
        // Null for no path.
        static_cast<void>(QORComponentId::GetComplexId_({path.begin() + prefixDepth, path.end()}, pointed));
    }
    return pointed;
}

HRESULT QORUFORerouteItem::GetBaseReference(QORComponentId& reference) const
{
    QOR_ASSERT(solution);
    return solution.HasPLMOwner(reference);
}

void QORUFORerouteItem::SetState(State state)
{
    // Once an item is excluded, a later Solved is ignored, so IsSolved stays false even if a
    // solution has been stored.
    if (m_state != State::Excluded)
        m_state = state;
}

QORUFORelationRerouteItem::QORUFORelationRerouteItem(QORUFOUserActionInformation& action,
                                                     QORTyxOutputRelation& relation)
    : QORUFORerouteItem(action)
    , m_relation(&relation)
{
    // Emitted in the body, after m_relation is set, because the text of the item is read through
    // that pointer.
    Emit(QORUFOEvent::CreateRelationItem, *this);
}

QORTyxRelationStatus QORUFORelationRerouteItem::GetStatus() const
{
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    static_cast<void>(m_relation->GetStatus(status, false));  // a relation that cannot be read has no status
    return status;
}

QORComponentId QORUFORelationRerouteItem::GetPointedComponent() const
{
    return m_relation->GetPointedComponent();
}

QORComponentId QORUFORelationRerouteItem::GetPointingComponent() const
{
    return m_relation->GetPointingComponent();
}

void QORUFORelationRerouteItem::Renew(varnholt::HeldDescriptors& held)
{
    m_relation = QORUFOSupport::Renew(m_relation, held);
}

QORUFOContextRerouteItem::QORUFOContextRerouteItem(QORUFOUserActionInformation& action, QORTyxRelationContext& context)
    : QORUFORerouteItem(action)
    , m_context(&context)
{
    QOR_ASSERT(context.GetPointingComponent());
    Emit(QORUFOEvent::CreateContextItem, context.GetPointingComponent(), context.GetPointedComponent());
}

QORTyxRelationStatus QORUFOContextRerouteItem::GetStatus() const
{
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    static_cast<void>(m_context->GetStatus(status));  // a context that cannot be read has no status
    return status;
}

QORComponentId QORUFOContextRerouteItem::GetPointedComponent() const
{
    return m_context->GetPointedComponent();
}

QORComponentId QORUFOContextRerouteItem::GetPointingComponent() const
{
    return m_context->GetPointingComponent();
}

void QORUFOContextRerouteItem::Renew(varnholt::HeldDescriptors& held)
{
    // Status and both ends are read through m_context, so they follow the renewed descriptor from
    // here on.
    m_context = QORUFOSupport::Renew(m_context, held);
}
