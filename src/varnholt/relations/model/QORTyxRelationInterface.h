#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/components/QORIxoRelation.h"
#include "varnholt/relations/model/QORTyxRelationStatus.h"

#include <memory>
#include <vector>

class PLMTyxVirtualObjectDescriptorImpl;
class QORLinkSolver;
class QORTyxComponentLinkTable;
class QORTyxComponentRelationTable;
class QORTyxContextualLink;
class QORTyxLinkInterface;
class QORTyxRelationIterator;
class QORTyxRelationMetaData;
class QORTyxRelationProperties;
class QORTyxRelationRuleManager;

struct QORTyxLinkResolutionOptions;

/// An attribute of a synchronisation domain does not apply to the pointed component, or cannot be read.
inline constexpr HRESULT HR_RELATION_DomainNotApplicable = MakeResult(0x80046D25);

/// The links that one component holds towards one path with one role and category. Its table makes and owns it.
///
/// It is `Valid` while it has a valid link, and from its making until it first loses one; `Garbaged` when its last
/// valid link was garbaged or moved away; `Destroyed` when its last link was removed. A link that comes back makes it
/// `Valid` again. Only a valid relation is saved.
class QORTyxRelationInterface : public QORIxoRelation {
public:
    enum ContextualType { NotContextual = 0, Context = 1, Input = 2 };
    enum class Origin { Session = 0, Stored = 1 };

    ~QORTyxRelationInterface() override;
    QORTyxRelationInterface(const QORTyxRelationInterface&) = delete;
    QORTyxRelationInterface& operator=(const QORTyxRelationInterface&) = delete;

    // What it is.
    /// Whether further links to the same target join it, instead of getting a relation each.
    bool IsShareable() const final { return m_shareable; }
    LifeCycleState GetLifeCycleState() const final { return m_state; }
    Origin GetOrigin() const { return m_origin; }
    std::uint32_t GetRelationId() const final;
    /// 0 for a relation that has no place in a list.
    int GetPosition() const;
    const QORTyxRelationMetaData& GetRelationMetaData() const { return m_metaData; }
    const QORUnicodeString& GetType() const final;
    const QORUnicodeString& GetRole(bool displayable = false) const final;
    const QORUnicodeString& GetNLSRole() const { return GetRole(true); }
    const QORUnicodeString& GetCategory() const final;
    void GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const;
    bool IsMinorUnsensitive() const final;
    bool IsNeutral() const;
    bool IsUIDisplayable() const;
    /// Without a filter, whether it is valid.
    bool MatchesFilter(const QORPLMRelationFilter* filter) const;
    /// The same kind, meta data, holder and target: as shareable relations, they would be one.
    virtual bool IsSameRelation(const QORTyxRelationInterface& other) const;
    std::uint32_t GetHashKey() const { return m_hashKey; }
    std::uint32_t ComputeHashKey() final;

    /// Made on first use.
    QORTyxRelationProperties& Properties() const;
    QORTyxRelationProperties* GetPropertiesIfAny() const { return m_properties.get(); }
    const QORPLMSRAttributes& GetSRAttributes() const { return m_attributes; }
    void SetSRAttributes(QORPLMSRAttributes attributes);

    // Where it is.
    QORTyxComponentLinkTable* GetComponentLinkTable() const { return &m_linkTable; }
    QORIxoRelationalMediator* GetMediator() const final;
    /// In the order of their making; null after the last.
    QORTyxRelationInterface* GetNextRelation() const { return m_next; }
    /// For those who may outlive it: expires when the relation is deleted.
    std::weak_ptr<QORTyxRelationInterface> Watch()
    {
        if (!m_watched)
            m_watched.reset(this, [](QORTyxRelationInterface*) {});
        return m_watched;
    }

    // Its target.
    /// The last element of the path. S_FALSE, and nothing written, when that is an instance.
    [[nodiscard]] HRESULT GetPointedObjectComponent(QORComponentId& component) const;
    /// The path, continued through every port that it ends at, unless `stop`. A link resolution code when a relation on
    /// the way is not resolved; E_FAIL for a port that has not exactly one relation, or that is met twice.
    [[nodiscard]] HRESULT GetPointedComponentThroughRelations(bool stop, QORComponentId& path) const;
    QORRef<PLMTyxVirtualObjectDescriptorImpl> BuildVirtualObjectDescriptor() const;

    // Its links.
    bool HasLinks() const final { return m_links.Size() > 0 || m_garbagedLinks.Size() > 0; }
    int CountValidLinks() const { return m_links.Size(); }
    /// The valid links come first.
    QORTyxLinkIterator GetLinkIterator(QORTyxLinkFilters::State state = QORTyxLinkFilters::State::Valid) const;
    /// Of the first valid link; 0 when there is none, or it is in no bundle.
    unsigned GetBundleId() const;
    /// S_OK: a link's cached status is dropped without fail.
    [[nodiscard]] HRESULT ResetLinksResolutionStatus(const QORTyxLinkResolutionOptions* options);
    /// Only while the relation is resolved; true in every case.
    bool ComputeLinksResolutionStatus(const QORTyxLinkResolutionOptions* options);
    /// Stops at the first failure.
    [[nodiscard]] HRESULT BreakLinks(const QORTyxLinkResolutionOptions* options);
    void RebindLinks() final;

    // Contextual pairs.
    virtual ContextualType GetContextualType() const { return NotContextual; }
    /// Null but for a context relation that has found its input.
    virtual QORTyxRelationInterface* GetInputRelation() const { return nullptr; }
    /// Null but for an input relation.
    virtual std::unique_ptr<QORTyxRelationIterator>
    GetContextRelations(const QORPLMRelationFilter* filter = nullptr) const;
    /// The pointed path of the other half of the pair, if that is valid; else null.
    virtual QORComponentId GetInputPointedComponent() const { return {}; }

    // Its status, worked out at each call.
    QORTyxRelationStatus GetRelationSessionStatus() const;
    /// The second is `Undefined` for a relation that is broken in the session's own space.
    [[nodiscard]] HRESULT GetRelationStatus(QORTyxRelationStatus& status, QORTyxRelationSynchroStatus& synchro) const;
    /// Against the components in session. S_FALSE for a relation that is never synchronised, and with `Undefined` when
    /// an element of the path is not loaded.
    [[nodiscard]] HRESULT GetSynchroStatus(QORTyxRelationSynchroStatus& synchro) const;
    /// As the repository last knew; S_FALSE likewise.
    [[nodiscard]] HRESULT GetRemoteSynchroStatus(QORTyxRelationSynchroStatus& synchro) const;
    QORTyxOccurrenceStatus GetOccurrenceStatus() const;
    /// The same as a plain number; S_OK.
    [[nodiscard]] HRESULT GetOccurrenceStatusCode(std::uint32_t& code) const;
    /// If so, `synchro` becomes `NotApplicable` or `Neutral`.
    bool IsPermanentlyUnsynchronized(QORTyxRelationSynchroStatus& synchro) const;

    // Synchronisation. Every change is recorded for undo.
    /// A shareable relation is synchronisable once all its links are synchronised.
    bool IsSynchronizable() const;
    /// Takes the present stamps and attribute values of the target. S_FALSE when it is not out of date, E_FAIL when it
    /// is not synchronisable, E_INVALIDARG while synchronisation is disabled.
    [[nodiscard]] HRESULT Synchronize(bool notify) { return SynchronizeEx(notify, false); }
    /// With `force` it need not be synchronisable.
    [[nodiscard]] HRESULT SynchronizeEx(bool notify, bool force);
    bool IsSynchroEnabled() const;
    /// Only imports can be frozen.
    bool IsSynchroDisablingAllowed() const;
    /// E_FAIL when that is not allowed, S_FALSE for no change.
    [[nodiscard]] HRESULT SetSynchroEnabled(bool enabled);
    /// While set, links that become synchronised do not synchronise the relation.
    void SetRegistrationLock(bool locked) { m_registrationLock = locked; }
    /// One of its links is synchronised, new or not. Fails only with `HR_RELATION_DomainNotApplicable`.
    [[nodiscard]] HRESULT OnSynchronizedLinkRegistered(const QORTyxLinkInterface& link);
    void OnUnsynchronizedLinkRegistered(const QORTyxLinkInterface& link);

    // Stamps. A version is an octet, or a list of them; 0 asks for the latest, and is replaced by the one used.
    /// Unset unless the path has one element.
    QORQuvAny GetSynchroStamp() const;
    [[nodiscard]] HRESULT SwapSynchroStamps(const std::vector<QORQuvAny>& stamps,
                                            std::vector<QORQuvAny>& previous) final;
    /// The master stamp of `GetPointedObjectComponent`.
    [[nodiscard]] HRESULT GetPointedMasterStamp(QORQuvAny& version, QORQuvAny& stamp) const;
    /// For the last element alone; E_UNEXPECTED when that is an instance.
    [[nodiscard]] HRESULT CompareSynchroStamps(QORTyxRelationSynchroStatus& synchro) const;
    /// The stamp of a link of this relation. `source` is the link's solver; null for a link to a whole component.
    /// E_FAIL unless the relation is resolved.
    [[nodiscard]] HRESULT ComputeSnapshotStamp(QORQuvAny& version, QORQuvAny& stamp, QORLinkSolver* source,
                                               QORTyxVOLegacy legacy) const;

    // A relation with domains follows some attributes of its target, in place of its stamps.
    bool HasDomains() const { return !m_domains.empty(); }
    const QORPLMSynchronizationDomainArray& GetDomains() const { return m_domains; }
    void SwapDomains(QORPLMSynchronizationDomainArray& domains) final { m_domains.swap(domains); }
    /// Appends them; S_FALSE when it has no domain.
    [[nodiscard]] HRESULT GetDomainAttributes(QORTyxSynchroAttributes& attributes) const;
    /// The present values of those attributes, as the stamp of a link. It must have domains.
    [[nodiscard]] HRESULT ComputeDomainValues(QORQuvAny& version, QORQuvAny& values) const;

    /// Gives each valid link a relation of its own, as the rules of the type ask.
    [[nodiscard]] HRESULT MakeNonShared(const QORTyxRelationRuleManager& rules);
    /// For a relation that has no link at all. Nobody is told.
    void Garbage();
    /// E_FAIL, after a report, for half a contextual pair or, with `checkLinks`, for a relation without a valid link.
    [[nodiscard]] HRESULT CheckCorruption(bool checkLinks) const;
    [[nodiscard]] HRESULT Dump(QORListValQORUnicodeString& lines) const;

    /// The elements whose stamps count.
    std::vector<QORComponentId> GetStampedElements() const;

    [[nodiscard]] HRESULT RegisterInInverseTables() final;
    [[nodiscard]] HRESULT UnregisterFromInverseTables() final;
    void NotifyRelationTable(QORIxoRelationEvent event) final;

protected:
    QORTyxRelationInterface(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData, bool shareable,
                            Origin origin, QORTyxComponentLinkTable& linkTable);

    /// What else tells it from the relations of its kind.
    virtual std::uint32_t GetHashSalt() const { return 0; }
    virtual void SetRelationTable(QORTyxComponentRelationTable* table) { m_table = table; }
    virtual void BindInputRelation() {}
    QORTyxComponentRelationTable* GetRelationTable() const { return m_table; }
    void AddDomain(const QORTyxSynchroAttributes& attributes);

private:
    friend class QORTyxComponentLinkTable;
    friend class QORTyxComponentRelationTable;

    void SetRelationId(std::uint32_t id);
    void AddLink(QORTyxLinkInterface& link);
    void RemoveLink(QORTyxLinkInterface& link);
    void OnLinkDeleted(QORTyxLinkInterface& link) { RemoveLink(link); }
    void OnLinkRemoved(QORTyxLinkInterface& link);
    void OnLinkGarbaged(QORTyxLinkInterface& link);
    void OnLinkRestored(QORTyxLinkInterface& link);
    /// Lets go of what a destroyed relation alone kept in the session.
    void OnDestroyed();
    /// Move the pair's link to its context relation, or its input relation.
    void SetContext(const QORTyxContextualLink& pair);
    void SetInput(const QORTyxContextualLink& pair);

    void MoveLink(QORTyxLinkInterface& link, QORTyxRelationInterface& destination, bool isNew);
    void ComputeState(bool mayDestroy);
    void BecomeValid();
    void CommitStamps();
    QORPLMDomainStatus ComputeDomainStatus() const;
    [[nodiscard]] HRESULT ComputeDomainValues(QORPLMSynchronizationDomainArray& domains, QORQuvAny& values) const;
    [[nodiscard]] HRESULT TakePresentState(bool notify);

    QORSysSetB m_links;
    QORSysSetB m_garbagedLinks;
    const QORTyxRelationMetaData& m_metaData;
    /// Shared with the mementos that may outlive the relation.
    mutable std::shared_ptr<QORTyxRelationProperties> m_properties;
    std::shared_ptr<QORTyxRelationInterface> m_watched;
    QORTyxComponentLinkTable& m_linkTable;
    /// Null for one that repeats another, and was refused.
    QORTyxComponentRelationTable* m_table = nullptr;
    QORTyxRelationInterface* m_previous = nullptr;
    QORTyxRelationInterface* m_next = nullptr;
    QORPLMSynchronizationDomainArray m_domains;
    QORPLMSRAttributes m_attributes;
    std::uint32_t m_hashKey = 0;
    LifeCycleState m_state = Valid;
    Origin m_origin;
    bool m_shareable;
    bool m_registrationLock = false;
};

/// A relation that is no half of a contextual pair.
class QORTyxRelationImpl : public QORTyxRelationInterface {
public:
    /// Attributes give it a domain.
    QORTyxRelationImpl(const QORComponentId& pointed, const QORTyxRelationMetaData& metaData, bool shareable,
                       int position, Origin origin, QORTyxComponentLinkTable& linkTable,
                       const QORTyxSynchroAttributes& attributes = {});
};
