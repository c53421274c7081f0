#pragma once

#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoEntity.h"

#include <memory>
#include <vector>

class QORTyxRelationInterface;

/// Gathers the relations that it is shown and that match a filter.
class QORTyxRelationFilteringVisitor final : public QORIxoRelationVisitor {
public:
    QORTyxRelationFilteringVisitor(const QORPLMRelationFilter* filter, std::vector<QORTyxRelationInterface*>& relations)
        : m_filter(filter)
        , m_relations(relations)
    {
    }

    bool Visit(QORIxoRelation& relation) override;

private:
    const QORPLMRelationFilter* m_filter;
    std::vector<QORTyxRelationInterface*>& m_relations;
};

/// Walks some relations as they were when it was made. It keeps none of them alive, so it is used at once.
class QORTyxRelationIterator {
public:
    explicit QORTyxRelationIterator(std::vector<QORTyxRelationInterface*> relations)
        : m_relations(std::move(relations))
    {
    }

    /// Null at the end.
    QORTyxRelationInterface* Next() { return m_position < m_relations.size() ? m_relations[m_position++] : nullptr; }
    int Size() const { return static_cast<int>(m_relations.size()); }

    /// All the relations, wherever `Next` stands.
    auto begin() const { return m_relations.begin(); }
    auto end() const { return m_relations.end(); }

private:
    std::vector<QORTyxRelationInterface*> m_relations;
    std::size_t m_position = 0;
};

/// Finds the relations that a component holds, or that point at it. Without a filter, the valid ones.
class QORTyxRelationAccess {
public:
    /// Null when there is none.
    static std::unique_ptr<QORTyxRelationIterator>
    GetRelationIterator(const QORComponentId& component, const QORPLMRelationFilter* filter = nullptr,
                        QORIxoRelationKind kind = QORIxoRelationKind::Own);
    static std::vector<QORTyxRelationInterface*> GetRelations(const QORComponentId& component,
                                                              const QORPLMRelationFilter* filter = nullptr,
                                                              QORIxoRelationKind kind = QORIxoRelationKind::Own);
};
