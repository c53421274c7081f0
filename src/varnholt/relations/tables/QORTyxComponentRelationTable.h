#pragma once

#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

class QORTyxComponentLinkTable;
class QORTyxLinkInterface;
class QORTyxRelationInterface;
class QORTyxRelationMetaData;
class QORTyxRelationRuleManager;
class QORTyxRelationalExportFormat;
class QORTyxRelationalImportFormat;
class QORTyxUniversalLinkImpl;

/// Owns the relations of one component, in the order of their making. It is built from the events of links, or at once
/// from stored relations. A relation stays until the table is flushed, whatever becomes of its links.
class QORTyxComponentRelationTable {
public:
    explicit QORTyxComponentRelationTable(QORTyxComponentLinkTable& linkTable);
    ~QORTyxComponentRelationTable();
    QORTyxComponentRelationTable(const QORTyxComponentRelationTable&) = delete;
    QORTyxComponentRelationTable& operator=(const QORTyxComponentRelationTable&) = delete;

    /// Null for the null id, and when there is no table and `create` is off.
    static QORTyxComponentRelationTable* GetRelationTable(const QORComponentId& component, bool create);
    const QORComponentId& ComponentId() const;

    // Each of these answers null when there is none, and a relation of any state otherwise.
    QORTyxRelationInterface* GetFirstRelation() const { return m_first; }
    QORTyxRelationInterface* GetRelationById(std::uint32_t id) const;
    QORTyxRelationInterface* FindShareableRelation(const QORComponentId& pointed,
                                                   const QORTyxRelationMetaData& metaData) const;
    [[nodiscard]] HRESULT VisitRelations(QORIxoRelationVisitor& visitor, const QORPLMRelationFilter* filter) const;
    /// Follows a port from relation to relation, and gives the first that does not end at another port. S_FALSE for
    /// what is no port; E_UNEXPECTED for one that has not exactly one valid relation, or that is met twice.
    [[nodiscard]] static HRESULT GetRelationThroughPorts(const QORComponentId& port,
                                                         QORTyxRelationInterface*& relation);

    /// No id below this one is given again.
    std::uint32_t GetLastRelationId() const;
    void SetLastRelationId(std::uint32_t id) { m_counter = id; }

    /// E_FAIL, after a report, for a valid relation without a valid link, half a contextual pair, or two contexts.
    [[nodiscard]] HRESULT CheckLinksAndRelationsConsistency() const { return CheckConsistency(true); }

    /// The first stored relation that is refused is reported and ends the reading; what counts for the result is
    /// whether those read before it are consistent.
    [[nodiscard]] HRESULT ImportRelations(QORTyxRelationalImportFormat& format);
    [[nodiscard]] HRESULT ExportRelations(QORTyxRelationalExportFormat& format) const;
    /// With `withContext`, an input relation carries its context relation. E_FAIL for a relation of the clipboard.
    [[nodiscard]] HRESULT ToSemanticRelation(const QORTyxRelationInterface& relation, bool withContext,
                                             std::unique_ptr<QORPLMSemanticRelation>& stored) const;
    /// Appends the valid relations, which the caller deletes. With `contextsInInputs`, context relations travel inside
    /// their input relations.
    [[nodiscard]] HRESULT BuildSRList(QORListPtrQORPLMSemanticRelation& stored, bool contextsInInputs) const;
    /// Drops every relation. E_FAIL, and no change, while one still has a link.
    [[nodiscard]] HRESULT Flush();
    void RecoveryEngaged(QORIxoRelationalRecovery recovery);
    /// E_FAIL, and no change, when a shareable relation would come to repeat another.
    [[nodiscard]] HRESULT SwapTarget(QORTyxRelationInterface& relation, const QORComponentId& target);

    [[nodiscard]] HRESULT Dump(QORListValQORUnicodeString& lines) const;

private:
    friend class QORTyxComponentLinkTable;
    friend class QORTyxRelationInterface;
    using Relation = QORTyxRelationInterface;

    struct HashOfRelation {
        std::size_t operator()(const Relation* relation) const;
    };
    struct SameRelation {
        bool operator()(const Relation* first, const Relation* second) const;
    };
    /// The relation that a link is to join, and whether it was made for it.
    struct Found {
        Relation* relation = nullptr;
        bool isNew = false;
    };

    [[nodiscard]] HRESULT OnLinkCreated(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target);
    [[nodiscard]] HRESULT OnLinkUnmarshalled(QORTyxLinkInterface& link, std::uint32_t relationId, bool reportFailure);
    void OnLinkTargetChanged(QORTyxLinkInterface& link, QORTyxUniversalLinkImpl& target);
    void OnLinkGarbaged(QORTyxLinkInterface& link);
    void OnLinkRestored(QORTyxLinkInterface& link);
    void OnLinkRemoved(QORTyxLinkInterface& link);
    void OnLinkDeleted(QORTyxLinkInterface& link);
    void OnContextualLinkCreated(QORTyxContextualLink& pair, QORTyxContextualLink::CreationContext context);

    [[nodiscard]] HRESULT FindTarget(QORTyxUniversalLinkImpl& target, QORComponentId& pointed) const;
    /// No relation when `check` is on and the rules refuse the link.
    Found CreateRelationOfLink(const QORComponentId& pointed, QORTyxLinkInterface& link,
                               const QORTyxRelationRuleManager& rules, const QORTyxSynchroAttributes& attributes,
                               bool check);
    Found GetOrCreateContextRelation(const Relation& model, const Relation& input);
    Found GetOrCreateInputRelation(const Relation& model, const QORUnicodeString& contextualRole);
    Found FindOrInsert(std::unique_ptr<Relation> candidate);
    void BindContextualPair(const QORTyxContextualLink& pair);
    void RebindPairOf(const QORTyxLinkInterface& link);

    std::uint32_t NewRelationId();
    Relation* FindEqual(Relation& candidate) const;
    /// False when it repeats another: it is then in the chain, but not attached.
    bool Insert(std::unique_ptr<Relation> relation);
    void Erase(Relation& relation);
    void EraseAll();
    void Notify(QORIxoRelationEvent event, Relation& relation);
    void InvalidateDescriptors(const Relation& relation) const;
    [[nodiscard]] HRESULT CheckConsistency(bool checkLinks) const;

    [[nodiscard]] HRESULT ImportRelation(const QORPLMID& target, const QORPLMSemanticRelationData& data);
    [[nodiscard]] HRESULT FindStoredTarget(const QORPLMID& target, const QORPLMSemanticRelationData& data,
                                           QORComponentId& pointed) const;
    std::unique_ptr<Relation> MakeStoredRelation(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData,
                                                 const QORPLMSemanticRelationData& data, bool shareable) const;
    void HandleDuplicate(std::unique_ptr<Relation>& relation, const QORPLMSemanticRelationData& data) const;
    void PairContextualRelations();
    void ConvertIntoInputRelation(Relation& plain);

    QORTyxComponentLinkTable& m_linkTable;
    std::unordered_map<std::uint32_t, std::unique_ptr<Relation>> m_byId;
    std::unordered_set<Relation*, HashOfRelation, SameRelation> m_shareable;
    Relation* m_first = nullptr;
    Relation* m_last = nullptr;
    /// The last id that was given, and the largest that is in use.
    std::uint32_t m_counter = 0;
    std::uint32_t m_largestId = 0;
};
