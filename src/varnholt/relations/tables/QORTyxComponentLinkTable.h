#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"

#include <memory>

class QORDocument;
class QORTyxComponentRelationTable;
class QORTyxComponentTablesMediator;
class QORTyxLinkInterface;
class QORTyxLinkMap;
class QORTyxLinkSource;
class QORTyxRelationalExportFormat;
class QORTyxRelationalImportFormat;
class QORTyxUniversalLinkImpl;

/// A link may not leave the space of its component.
inline constexpr HRESULT HR_RELATION_AcrossSpaces = MakeResult(0x8004FE02);
/// What was read of a component's links does not agree with its relations.
inline constexpr HRESULT HR_RELATION_ViewDisagreesWithLinks = MakeResult(0x8004D18E);

/// The links whose source lies in one component, and through its relation table the relations that group them.
///
/// A link is in the table exactly when its `GetLinkTable` answers this table. The table owns no link, and lives from
/// its first use until its component leaves the session.
class QORTyxComponentLinkTable {
public:
    explicit QORTyxComponentLinkTable(QORTyxComponentTablesMediator& mediator);
    /// Every link forgets the table, and the relations are dropped.
    ~QORTyxComponentLinkTable();
    QORTyxComponentLinkTable(const QORTyxComponentLinkTable&) = delete;
    QORTyxComponentLinkTable& operator=(const QORTyxComponentLinkTable&) = delete;

    /// Null when there is no component, or no table and `create` is off.
    static QORTyxComponentLinkTable* GetLinkTable(const QORComponentId& component, bool create);
    /// Of the component in which the source lies. An instance has none.
    static QORTyxComponentLinkTable* GetLinkTable(const QORTyxLinkSource& source, bool create);
    /// Of the component in which the object lies.
    static QORTyxComponentLinkTable* GetLinkTable(QORBaseUnknown* object, bool create);

    const QORComponentId& ComponentId() const;
    QORTyxComponentTablesMediator& GetMediator() const { return m_mediator; }
    /// Null until it is first needed.
    QORTyxComponentRelationTable* GetRelationTable() const { return m_relations.get(); }
    /// Made when missing.
    QORTyxComponentRelationTable& RelationTable();

    /// The valid link of that id in the document of the table's first link; null when there is none.
    QORTyxLinkInterface* GetLinkById(unsigned id) const;
    QORTyxLinkIterator GetLinkIterator(QORTyxLinkFilters::State state = QORTyxLinkFilters::State::Valid) const;
    static bool IsLinkRegisterable(const QORTyxLinkInterface& link);

    // What a link tells its table. The first two answer S_FALSE for a link that cannot be registered, and leave the
    // link out when they fail.
    [[nodiscard]] HRESULT OnLinkCreated(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target);
    /// The relation id is 0 for a link that stays inside the component. `reportFailure` adds reports to the incident.
    [[nodiscard]] HRESULT OnLinkUnmarshalled(QORTyxLinkInterface& link, std::uint32_t relationId, bool reportFailure);
    /// `wasRegisterable` is what `IsLinkRegisterable` answered before the change.
    void OnLinkTargetChanged(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target, bool wasRegisterable = true);
    void OnLinkGarbaged(QORTyxLinkInterface& link);
    void OnLinkRestored(QORTyxLinkInterface& link);
    void OnLinkRemoved(QORTyxLinkInterface& link);
    /// The link is being destroyed, and its relation keeps its state.
    void OnLinkDeleted(QORTyxLinkInterface& link);
    void OnContextualLinkCreated(QORTyxContextualLink& link, QORTyxContextualLink::CreationContext context);

    /// E_ACCESSDENIED while a recovery is engaged.
    [[nodiscard]] HRESULT ExportRelations(QORTyxRelationalExportFormat& format);
    /// In place of the present relations, none of which may have a link. It comes before the links are read.
    [[nodiscard]] HRESULT ImportRelations(QORTyxRelationalImportFormat& format);
    /// Empties the table for an import.
    [[nodiscard]] HRESULT PreprareImportRelationStatus();
    static bool ValidateImportChecksum(const QORComponentId& component, QORTyxRelationalImportFormat& format);
    void RecoveryEngaged(QORIxoRelationalRecovery recovery);

    /// Gives this component the relations of another, a port or a connection (else E_INVALIDARG), and a copy of each of
    /// its attribute links in the same document.
    [[nodiscard]] HRESULT DuplicateLinks(QORTyxComponentLinkTable& source, QORTyxLinkMap& copies);

    /// Enters the links of a document without making relations. E_FAIL for a document without a link factory.
    [[nodiscard]] static HRESULT AttachDocumentToComponent(const QORComponentId& component, QORDocument& document);
    /// Binds the links that stay inside the component. S_FALSE when it has no table.
    [[nodiscard]] static HRESULT RetrieveInternalLinks(const QORComponentId& component);

private:
    void AddLinkEntry(QORTyxLinkInterface& link);
    void RemoveLinkEntry(QORTyxLinkInterface& link, bool tellLink);
    void Flush();
    [[nodiscard]] HRESULT RecoverRelations(const QORTyxRelationalImportFormat& format);
    [[nodiscard]] HRESULT CopyLinks(const QORTyxComponentLinkTable& source, QORTyxLinkMap& copies);

    QORTyxComponentTablesMediator& m_mediator;
    std::unique_ptr<QORTyxComponentRelationTable> m_relations;
    QORSysSetB m_links;
};

class QORTyxComponentOpenSaveHelper {
public:
    static bool IsRelationalViewDirty(const QORComponentId& component);
    /// Exports the relations if they have changed. S_FALSE when the component has no table; E_FAIL, after a report,
    /// when they have changed and its streams have not.
    [[nodiscard]] static HRESULT SaveRelationalView(const QORComponentId& component,
                                                    QORTyxRelationalExportFormat& format);
};
