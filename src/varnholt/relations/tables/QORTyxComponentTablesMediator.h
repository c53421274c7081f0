#pragma once

#include "varnholt/platform/components/QORComponentIdHashTable.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"

#include <memory>
#include <vector>

class QORTyxComponentInverseRelationTable;
class QORTyxComponentLinkTable;
class QORTyxComponentRelationTable;
class QORTyxLinkSource;

/// Holds the tables of one component, each made when it is first needed. The component owns it.
class QORTyxComponentTablesMediator final : public QORIxoRelationalMediator {
public:
    /// The id must not be null. Null when there is no mediator and `create` is off, or the session is over.
    static QORTyxComponentTablesMediator* Get(const QORComponentId& component, bool create);
    /// Of the component in which the source or the object lies; null too when there is none.
    static QORTyxComponentTablesMediator* Get(const QORTyxLinkSource& source, bool create);
    static QORTyxComponentTablesMediator* Get(QORBaseUnknown* object, bool create);

    QORTyxComponentLinkTable* GetLinkTable(bool create);
    QORTyxComponentRelationTable* GetRelationTable(bool create);
    QORTyxComponentInverseRelationTable* GetInverseRelationTable(bool create);

    const std::vector<QORPLMPath>& GetPLMPaths() const { return m_paths; }
    void SetPLMPaths(std::vector<QORPLMPath> paths) { m_paths = std::move(paths); }

    [[nodiscard]] HRESULT FlushRelationalView() override;
    // The visits answer S_FALSE when the table that they need does not exist.
    [[nodiscard]] HRESULT VisitRelations(QORIxoRelationVisitor& visitor, const QORPLMRelationFilter* filter) override;
    [[nodiscard]] HRESULT VisitLocalRelations(QORIxoRelationVisitor& visitor,
                                              const QORPLMRelationFilter* filter) override;
    [[nodiscard]] HRESULT VisitLocalMinorUnsensitiveRelations(QORIxoRelationVisitor& visitor,
                                                              const QORPLMRelationFilter* filter) override;
    void OnComponentDestroyed() override;
    std::uint32_t GetLastRelationId() const override;
    /// 0 does nothing.
    void SetLastRelationId(std::uint32_t id) override;
    QORIxoRelation* FindRelation(std::uint32_t id) const override;
    [[nodiscard]] HRESULT SwapTarget(QORIxoRelation& relation, const QORComponentId& target) override;

private:
    explicit QORTyxComponentTablesMediator(const QORComponentId& component);
    ~QORTyxComponentTablesMediator() override;

    QORTyxComponentRelationTable* Relations() const;

    std::unique_ptr<QORTyxComponentInverseRelationTable> m_inverseTable;
    std::unique_ptr<QORTyxComponentLinkTable> m_linkTable;
    std::vector<QORPLMPath> m_paths;
};

/// Changes a component outside the usual rules, while its data is migrated.
class QORTyxComponentUnsafeTransformer {
public:
    explicit QORTyxComponentUnsafeTransformer(QORComponentId component);

    /// Drops the relations, none of which may have a link, and has the next save write all of them anew.
    [[nodiscard]] HRESULT FlushRelationalViewDuringMigration() const;

private:
    QORComponentId m_component;
};
