/*
 * Collects the relations of a component by sending a visitor through the component's entity and
 * keeping those that match the filter, in the order in which they are shown. The iterator is made
 * from that finished list, so both entry points find the same relations and differ only when there
 * are none: one gives an empty vector, the other null.
 */
#include "varnholt/relations/model/QORTyxRelationIterator.h"

#include "varnholt/relations/model/QORTyxRelationInterface.h"

bool QORTyxRelationFilteringVisitor::Visit(QORIxoRelation& visited)
{
    auto& relation = static_cast<QORTyxRelationInterface&>(visited);
    if (relation.MatchesFilter(m_filter))
        m_relations.push_back(&relation);
    return true;
}

std::vector<QORTyxRelationInterface*> QORTyxRelationAccess::GetRelations(const QORComponentId& component,
                                                                         const QORPLMRelationFilter* filter,
                                                                         QORIxoRelationKind kind)
{
    std::vector<QORTyxRelationInterface*> relations;
    // A null component is allowed and has no relations, so `GetRelationIterator` answers null for
    // it.
    if (component) {
        QOR_ASSERT_TEXT(component.GetSimple(), "entity");  // a component, not a path: the caller's contract
        QORTyxRelationFilteringVisitor visitor(filter, relations);
        const HRESULT RC = component.GetSimple()->VisitRelations(kind, visitor, filter);
        QOR_ASSERT(SUCCEEDED(RC));
    }
    return relations;
}

std::unique_ptr<QORTyxRelationIterator> QORTyxRelationAccess::GetRelationIterator(const QORComponentId& component,
                                                                                  const QORPLMRelationFilter* filter,
                                                                                  QORIxoRelationKind kind)
{
    std::vector<QORTyxRelationInterface*> relations = GetRelations(component, filter, kind);
    return relations.empty() ? nullptr : std::make_unique<QORTyxRelationIterator>(std::move(relations));
}
