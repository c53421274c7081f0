#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"

class QORDocumentEntity;
class QORLinkHandler;

/// The real link. It listens to its solver, keeps the counts of its symbol and its place among the inverse links of
/// its target, and tells its source and its component's link table what happens.
class QORTyxLinkImpl final : public QORTyxLinkInterface {
    VARNHOLT_POOLED;

public:
    // These enter the link in the factory, which owns it. The first two give null when the component refuses it.
    static QORTyxLinkImpl* CreateNew(unsigned id, QORTyxLinkFactory& factory, QORTyxUniversalLinkImpl& target,
                                     QORTyxLinkSource& source, const QORTyxSynchroStamp& stamp);
    /// A link that its symbol counts already. `result` tells why there is none; without it, a refusal is fatal.
    static QORTyxLinkImpl* CreateRead(unsigned id, QORTyxLinkFactory& factory, QORTyxUniversalLinkImpl& target,
                                      QORTyxComponentLinkTable* table, QORTyxLinkPointingBehavior& behavior,
                                      QORTyxSynchroStamp stamp, HRESULT* result);
    /// See `CloneLink`. Null when none can be made.
    QORTyxLinkImpl* Clone(QORTyxLinkSource& source, bool garbaged) const;

    ~QORTyxLinkImpl() override;

    /// Completes a stamp of an older stream with that of the pointed component.
    void UpgradeSynchroStamp();
    /// Whether the relation, the symbol and the source agree on the relation meta data.
    bool CheckMetadataCoherence() const;

    ListnerType GetListenerType() const override { return ListnerType::LinkObject; }
    void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) override;
    Kind GetLinkType() const override { return Kind::ValidImpl; }

    // Life cycle and surroundings
    [[nodiscard]] HRESULT Unload() override;
    [[nodiscard]] HRESULT UnloadForGood() override;
    [[nodiscard]] HRESULT Remove() override;
    [[nodiscard]] HRESULT Garbage() override;
    [[nodiscard]] HRESULT GarbageWithoutUnbind() override;
    [[nodiscard]] HRESULT Restore() override;
    QORTyxLinkPointingBehavior* GetPointingBehavior() const override { return m_behavior.Get(); }
    void SetPointingBehavior(QORTyxLinkPointingBehavior& behavior, bool notifySource, bool subscribe) override;
    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString& name) const override;
    unsigned GetContainerId() const override;
    bool IsSynchronizable() const override;
    QORTyxBundle* GetBundle() const override { return m_bundle; }
    void OnLeftBundle() override { m_bundle = nullptr; }
    QORTyxContextualLink* GetContextualLink() const override { return m_contextualLink; }
    void SetContextualLink(QORTyxContextualLink* contextualLink) override { m_contextualLink = contextualLink; }
    QORLinkSolver* GetSolver() const override { return m_solver.Get(); }
    QORSymbolProperty* GetSymbol() const override { return m_symbol; }
    void SetSymbol(QORTyxLinkFactory& factory, QORSymbolProperty* symbol) override;
    QORTyxComponentLinkTable* GetLinkTable() const override { return m_table; }
    void SetComponentLinkTable(QORTyxComponentLinkTable& table) override;
    void ResetComponentLinkTable() override;
    void OnComponentLinkTableDeleted() override;
    QORTyxRelationInterface* GetRelation() const override { return m_relation; }
    void SetRelation(QORTyxRelationInterface& relation) override;
    void ResetRelation() override;
    [[nodiscard]] HRESULT HasPersistentHome() const override;
    [[nodiscard]] HRESULT IsWithoutRelation() const override;
    [[nodiscard]] HRESULT SetNewTarget(QORTyxUniversalLinkImpl& target) override;

    // Binding
    [[nodiscard]] HRESULT Bind(QORILinkableObject*& target, QORIBindParameters* parameters = nullptr) override;
    [[nodiscard]] HRESULT BindInternal(QORBaseUnknown_var& object, QORIBindParameters* parameters) override;
    [[nodiscard]] HRESULT BindVirtualObjectDescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                      QORIBindParameters* parameters, bool checkContext,
                                                      QORITyxProxySpecifications* specifications,
                                                      QORITyxFunction* function) override;
    [[nodiscard]] HRESULT GetLoadedTarget(QORBaseUnknown*& target) override;
    [[nodiscard]] HRESULT GetTargetObject(QORBaseUnknown*& target) override;
    [[nodiscard]] HRESULT GetVirtualObjectTarget(const QORPLMID& id, QORRef<QORILinkableObject>& snapshot,
                                                 bool complete) override;
    [[nodiscard]] HRESULT GetUniversalLinkResult(QORTyxUniversalLinkResult*& result) override;
    [[nodiscard]] HRESULT GetPointedDocId(QORIDocId*& documentId) const override;
    bool HasNoStaticTarget() const override;
    [[nodiscard]] HRESULT IsSolvedInRelation(unsigned char& solved) const override;
    bool ComputeResolution(const QORTyxLinkResolutionOptions* options) override;
    bool MatchesFilterA(const QORTyxLinkResolutionOptions* options) const override;
    bool MatchesFilterB(const QORTyxLinkResolutionOptions*) const override { return true; }
    bool MatchesFilterC(const QORTyxLinkResolutionOptions* options) const override { return MatchesFilterA(options); }
    void RefreshSolver() override;
    [[nodiscard]] HRESULT ResetBinding() override;
    [[nodiscard]] HRESULT RebindInSession() override;

    // Synchronisation and meta data
    [[nodiscard]] HRESULT IsSynchronized(SynchroState& state) const override;
    [[nodiscard]] HRESULT UpdateSynchroStamp(unsigned flags = 0) override;
    [[nodiscard]] HRESULT CheckUndoRedoDirty() const override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetAttributesUsedForSynchro(QORTyxSynchroAttributes& attributes) const override;
    const QORTyxRelationMetaData& GetRelationMetaData() const override;
    bool AreSRAttributesSupported() const override;
    QORTyxSRAttributes RawGetSRAttributes() const override;
    [[nodiscard]] HRESULT RawSetSRAttributes(const QORTyxSRAttributes& attributes) override;

    // Stored forms
    [[nodiscard]] HRESULT GetCompleteName(_SEQUENCE_octet& name) const override;
    [[nodiscard]] HRESULT GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const override;
    [[nodiscard]] HRESULT GetComplementaryULRData(_SEQUENCE_octet& data) const override;
    [[nodiscard]] HRESULT StreamComplete(QORWQuvBinaryStream& stream) const override;
    [[nodiscard]] HRESULT GetLightDescription(QORQuvKeyValueBlock& description) const override;
    [[nodiscard]] HRESULT GetRawPersistency(const QORQuvKeyValueBlock& description, _SEQUENCE_octet& lightName,
                                            int& index) override;

private:
    /// Tells whether the link was destroyed during a call that may run a modeler's code.
    class Watch {
    public:
        explicit Watch(QORTyxLinkImpl& link)
            : m_link(&link)
            , m_outer(std::exchange(link.m_watch, this))
        {
        }
        Watch(const Watch&) = delete;
        ~Watch()
        {
            if (m_link)
                m_link->m_watch = m_outer;
        }
        bool IsDestroyed() const { return !m_link; }

    private:
        friend class QORTyxLinkImpl;
        QORTyxLinkImpl* m_link;
        Watch* m_outer;
    };

    /// What a bind hands on to a universal link result.
    struct BindRequest {
        QORIBindParameters* parameters = nullptr;
        QORITyxProxySpecifications* specifications = nullptr;
        QORITyxFunction* function = nullptr;
    };

    QORTyxLinkImpl(unsigned id, QORTyxLinkFactory& factory, const QORTyxSynchroStamp& stamp, QORTyxVOLegacy voLegacy);
    QORTyxLinkImpl(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp&& stamp, QORTyxVOLegacy voLegacy);

    static QORTyxLinkImpl* Enter(std::unique_ptr<QORTyxLinkImpl> link, QORTyxLinkFactory::LCS context);
    QORTyxLinkImpl* CloneKeepingId(QORTyxLinkSource& source) const;
    QORRef<QORTyxUniversalLinkImpl> MakeUniversalLinkFor(const QORTyxLinkSource& source) const;
    void TakeSolverFrom(QORTyxUniversalLinkImpl& target, const QORTyxRelationMetaData& metaData);
    /// True when the solver stayed the same.
    bool ApplyUniversalLink(QORTyxUniversalLinkImpl& target);
    void RefreshBundle();

    void CheckInvariants() const;
    QORTyxLinkSource& RequireValidAndLoaded() const;
    /// The base's, without a virtual call for the behaviour.
    QORTyxLinkSource& RequireSource() const;
    QORTyxLinkPointingBehavior& RequireBehavior() const;
    bool IsDocumentBeingRemoved() const;
    bool IsImportLink() const;
    /// What `NeedsOldRetrieveAll` answers, read from the members rather than asked of the link.
    bool NeedsOldRetrieveAllHere() const;

    // Each of these does nothing when it is done already.
    void Subscribe();
    void Unsubscribe();
    /// Leaves the inverse links of the target; false when the link was not among them.
    bool Unregister();
    void SetCountedAsLink(bool counted);
    void SetCountedAsBound(bool counted);
    void UnlockSymbol();

    void OnTargetBound();
    void OnTargetLeaving();
    void RefreshSolverContext();
    void ForgetBinding();
    void MoveToLog();
    void LeaveSource();
    /// The same, for a caller that holds the source already.
    void LeaveSource(QORTyxLinkSource& source);

    [[nodiscard]] HRESULT BindSolver(QORBaseUnknown_var& object, const BindRequest& request);
    /// Leads a solver that lost its target, and seeks it through an entity of its own, where the entry of its link
    /// table for that document leads.
    void SeekWhereItsEntryLeads();
    /// True when a bind of the solver could only give what its subscription was just told: a plain solver, already
    /// bound, with nothing to migrate and no relation to consult.
    bool IsBoundWithoutFurtherWork() const;
    [[nodiscard]] HRESULT BindThroughTicket(QORBaseUnknown_var& object, const BindRequest& request);
    [[nodiscard]] HRESULT BindTarget(QORILinkableObject*& target, QORIBindParameters& parameters);
    /// Says why a bind that could open the pointed document found no target.
    void ReportUnfollowed(HRESULT result, const QORDocumentEntity* entity) const;
    bool MustNotLoadCatalog() const;

    bool IsSynchronizedThroughRelation() const;
    [[nodiscard]] HRESULT ComputeSynchroStamp(QORTyxSynchroStamp& stamp) const;
    void RecordStampChange(unsigned flags);

    QORRef<QORTyxLinkPointingBehavior> m_behavior;
    QORRef<QORLinkSolver> m_solver;
    QORRef<QORLinkHandler> m_registeredWith;  ///< Follows the target's symbolic link through changes of name.
    QORSymbolProperty* m_symbol = nullptr;
    QORTyxBundle* m_bundle = nullptr;
    QORTyxContextualLink* m_contextualLink = nullptr;
    QORTyxComponentLinkTable* m_table = nullptr;
    QORTyxRelationInterface* m_relation = nullptr;
    Watch* m_watch = nullptr;
    bool m_subscribed = false;
    bool m_hasPathTicket = false;  ///< The link is to leave the path of its solver's name with the target.
    bool m_countedAsLink = false;
    bool m_countedAsBound = false;
    bool m_countsAsLinkWhenBound = false;  ///< While it is made: it is counted as a link where it is counted as bound.
    bool m_locksSymbol = false;
    bool m_tableKnowsGarbaged = false;  ///< `GarbageWithoutUnbind` leaves the table as it was.
    bool m_bindSimulated = false;       ///< A link without static target has told its source that it is bound.
};
