#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/QORComponentId.h"

class QORIxoRelationVisitor;
class QORTyxComponentTablesMediator;
class QORTyxRelationInterface;

/// The relations whose path goes through one component or ends at it, oldest first. They keep it up to date themselves.
class QORTyxComponentInverseRelationTable {
public:
    explicit QORTyxComponentInverseRelationTable(QORTyxComponentTablesMediator& mediator)
        : m_mediator(mediator)
    {
    }

    /// Null when there is no component, or no table and `create` is off.
    static QORTyxComponentInverseRelationTable* GetInverseRelationTable(const QORComponentId& component, bool create);
    static QORTyxComponentInverseRelationTable* GetInverseRelationTable(QORBaseUnknown* object, bool create);
    const QORComponentId& ComponentId() const;

    void OnPointingRelationCreated(QORTyxRelationInterface& relation) { m_relations.Insert(&relation); }
    void OnPointingRelationDeleted(QORTyxRelationInterface& relation) { m_relations.Remove(&relation); }

    /// These never stop early.
    [[nodiscard]] HRESULT VisitLocalRelations(QORIxoRelationVisitor& visitor, const QORPLMRelationFilter* filter) const;
    [[nodiscard]] HRESULT VisitLocalMinorUnsensitiveRelations(QORIxoRelationVisitor& visitor,
                                                              const QORPLMRelationFilter* filter) const;

private:
    QORTyxComponentTablesMediator& m_mediator;
    QORQuvSet<QORTyxRelationInterface*> m_relations;
};
