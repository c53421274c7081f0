/*
 * Finds the inverse relation table of a component or object through its mediator, and shows the
 * relations in it to a visitor. Both visits share one loop: the one for minor-unsensitive
 * relations wraps the caller's visitor and hands the wrapper to the plain visit.
 */
#include "varnholt/relations/tables/QORTyxComponentInverseRelationTable.h"

#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

using InverseTable = QORTyxComponentInverseRelationTable;

InverseTable* InverseTable::GetInverseRelationTable(const QORComponentId& component, bool create)
{
    // The null id never reaches the mediator. `create` governs both steps, the mediator and then
    // its table.
    auto* const mediator = component ? QORTyxComponentTablesMediator::Get(component, create) : nullptr;
    return mediator ? mediator->GetInverseRelationTable(create) : nullptr;
}

InverseTable* InverseTable::GetInverseRelationTable(QORBaseUnknown* object, bool create)
{
    auto* const mediator = QORTyxComponentTablesMediator::Get(object, create);
    return mediator ? mediator->GetInverseRelationTable(create) : nullptr;
}

const QORComponentId& InverseTable::ComponentId() const
{
    return m_mediator.GetOwner();
}

HRESULT InverseTable::VisitLocalRelations(QORIxoRelationVisitor& visitor, const QORPLMRelationFilter* filter) const
{
    for (QORTyxRelationInterface* relation : m_relations.ToVector()) {
        if (relation->MatchesFilter(filter))
            visitor.Visit(*relation);
    }
    return S_OK;
}

HRESULT InverseTable::VisitLocalMinorUnsensitiveRelations(QORIxoRelationVisitor& visitor,
                                                          const QORPLMRelationFilter* filter) const
{
    // A relation that is not minor-unsensitive is answered with true without reaching the caller's
    // visitor. Capturing by reference holds because the visit ends before this method returns.
    auto unsensitive = varnholt::MakeRelationVisitor(
        [&](QORIxoRelation& relation) { return !relation.IsMinorUnsensitive() || visitor.Visit(relation); });
    return VisitLocalRelations(unsensitive, filter);
}
