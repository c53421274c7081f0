#pragma once

#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/naming/link_table/QORLinkCounter.h"
#include "varnholt/platform/collections/QORQuvAny.h"

class QORLinkSolver;
class QORPLMID;
class QORSymbolProperty;
class QORTyxBundle;
class QORTyxComponentLinkTable;
class QORTyxContextualLink;
class QORTyxLinkFactory;
class QORTyxLinkPointingBehavior;
class QORTyxRelationInterface;
class QORTyxRelationMetaData;
class QORTyxUniversalLinkImpl;

/// The state of a target with which a link was last synchronised.
struct QORTyxSynchroStamp {
    QORQuvAny version;  ///< Of the protocol that gave the value.
    QORQuvAny value;

    /// The stamp of a link that was never synchronised, as the switches are now. Links hold this very one, so it lives
    /// as long as the process.
    static const QORTyxSynchroStamp& Unsynchronized();
    /// The mark of a link restored from a link set, whose synchronisation is read from its relation; held like the
    /// unsynchronised stamp.
    static const QORTyxSynchroStamp& OfRestoredLink();

    bool operator==(const QORTyxSynchroStamp&) const = default;
};

/// Which links of a relation an operation on their resolution concerns, and how far it may go.
struct QORTyxLinkResolutionOptions {
    bool onlyWithStaticTarget = false;
    bool mayLoad = false;
};

/// A link object as the library sees it. The default bodies are those of a link that resolves to nothing.
class QORTyxLinkInterface : public QORTyxLink {
public:
    enum class Kind { Invalid = 0, ValidImpl = 1, StreamPlaceholder = 2 };

    virtual ~QORTyxLinkInterface();

    /// The memento that unsets a link.
    static void NewState(QORRef<QORGenericLinkMemento>& memento);

    virtual Kind GetLinkType() const = 0;
    QORTyxLinkFactory& GetFactory() const { return m_factory; }
    QORTyxVOLegacy GetVOLegacy() const { return m_voLegacy; }
    const QORTyxSynchroStamp& GetSynchroStamp() const { return m_stamp.Get(); }
    void SetSynchroStamp(QORTyxSynchroStamp stamp) { m_stamp.Set(std::move(stamp)); }

    // The pointing side.
    /// May be null once the link is unloaded.
    virtual QORTyxLinkPointingBehavior* GetPointingBehavior() const { return nullptr; }
    /// Null while the source is not loaded.
    QORTyxLinkSource* GetSource() const;
    virtual void SetPointingBehavior(QORTyxLinkPointingBehavior& behavior, bool notifySource, bool subscribe) = 0;
    /// The source's link type.
    virtual unsigned GetPointingLinkType() const;
    virtual unsigned GetContainerId() const { return 0; }
    virtual bool IsSynchronizable() const { return false; }
    virtual QORTyxBundle* GetBundle() const { return nullptr; }
    /// The bundle has let go of the link, which becomes a loose one.
    virtual void OnLeftBundle() {}
    virtual QORTyxContextualLink* GetContextualLink() const { return nullptr; }
    virtual void SetContextualLink(QORTyxContextualLink*) {}

    // The pointed side: a link has a symbol, a relation or neither, never both.
    virtual QORLinkSolver* GetSolver() const { return nullptr; }
    virtual QORSymbolProperty* GetSymbol() const { return nullptr; }
    /// Moves the link, and its counts, to another symbol of its document.
    virtual void SetSymbol(QORTyxLinkFactory& factory, QORSymbolProperty* symbol);
    [[nodiscard]] virtual HRESULT SetNewTarget(QORTyxUniversalLinkImpl&) { return E_NOTIMPL; }
    /// Asks the source to point the link at the same thing in another component.
    [[nodiscard]] HRESULT RerouteToComponent(const QORComponentId& component);
    virtual const QORTyxRelationMetaData& GetRelationMetaData() const;
    /// The index (0 without a symbol) and the name under which the link is saved.
    [[nodiscard]] virtual HRESULT GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const = 0;
    /// The stored function call and proxy; empty, and S_FALSE, when there are none.
    [[nodiscard]] virtual HRESULT GetComplementaryULRData(_SEQUENCE_octet& data) const;

    // For the component link table and its relations.
    virtual QORTyxComponentLinkTable* GetLinkTable() const { return nullptr; }
    virtual void SetComponentLinkTable(QORTyxComponentLinkTable& table);
    virtual void ResetComponentLinkTable();
    /// As `ResetComponentLinkTable`, without telling the solver.
    virtual void OnComponentLinkTableDeleted();
    virtual QORTyxRelationInterface* GetRelation() const { return nullptr; }
    virtual void SetRelation(QORTyxRelationInterface& relation);
    virtual void ResetRelation();
    /// 0 without a relation.
    virtual unsigned GetRelationId() const;

    // Resolution. Null options exclude no link and load nothing.
    /// Lets a broken link be bound again.
    virtual void RefreshSolver() {}
    /// Whether the link takes part in resetting (A), breaking (B) and computing (C) the resolution of a relation.
    virtual bool MatchesFilterA(const QORTyxLinkResolutionOptions*) const { return false; }
    virtual bool MatchesFilterB(const QORTyxLinkResolutionOptions*) const { return false; }
    virtual bool MatchesFilterC(const QORTyxLinkResolutionOptions*) const { return false; }
    /// Tries to bind; true when that succeeded.
    virtual bool ComputeResolution(const QORTyxLinkResolutionOptions*) { return false; }
    /// Binds the solver alone; null parameters load nothing. S_OK and no object for a link without a static target.
    [[nodiscard]] virtual HRESULT BindInternal(QORBaseUnknown_var& /*object*/, QORIBindParameters*) { return E_FAIL; }
    /// What the link would point at if its pointed component were `id`. With `complete` that component is loaded.
    [[nodiscard]] virtual HRESULT GetVirtualObjectTarget(const QORPLMID& /*id*/,
                                                         QORRef<QORILinkableObject>& /*snapshot*/, bool /*complete*/)
    {
        return E_FAIL;
    }
    [[nodiscard]] virtual HRESULT BindVirtualObjectDescriptor(PLMITyxVirtualObjectDescriptor_var&, QORIBindParameters*,
                                                              bool /*checkContext*/, QORITyxProxySpecifications*,
                                                              QORITyxFunction*)
    {
        return E_FAIL;
    }
    [[nodiscard]] virtual HRESULT RebindInSession() { return S_FALSE; }

    // The older binding, which is closed: a real link stops the process when asked for one of these.
    [[nodiscard]] virtual HRESULT SetNewTargetBySolver(QORLinkSolver& solver);
    virtual QORTyxLinkInterface* CloneBySolver(unsigned id, QORTyxLinkSource& source, bool garbaged) const;
    virtual void RebindBySymbol();

    // QORTyxGenericLinkInterface
    GenericLinkType GetGenericLinkType() const final { return GenericLinkType::Single; }
    bool IsVisible() const final;
    [[nodiscard]] HRESULT IsSynchronized(SynchroState&) const override { return E_FAIL; }
    QORBaseUnknown_var GetPointingObject() const final;
    [[nodiscard]] HRESULT Break() final;
    bool IsOwnerLocalCopy() const final;
    [[nodiscard]] HRESULT SynchronizeImport() final;
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const final;
    [[nodiscard]] HRESULT LoadTarget() final;
    [[nodiscard]] GenericLinkStatus SimulateSetTarget(const QORComponentId& target,
                                                      QORRef<QORGenericLinkMemento>& memento, bool checkTarget) final;
    [[nodiscard]] GenericLinkStatus SimulateSetContextAndInput(const QORComponentId& context,
                                                               const QORComponentId& input,
                                                               QORRef<QORGenericLinkMemento>& memento) final;
    [[nodiscard]] HRESULT SetNewState(const QORGenericLinkMemento* memento) final;

    // QORTyxLink
    unsigned GetId() const final { return m_id; }
    LifeCycleState GetLifeCycleState() const final { return m_state; }
    QORTyxLinkInterface& GetLinkInterface() final { return *this; }
    const QORTyxLinkInterface& GetLinkInterface() const final { return *this; }
    [[nodiscard]] HRESULT LoadTargetWithParameters(QORIBindParameters* parameters) final;
    [[nodiscard]] HRESULT GetLoadedLinkableTarget(QORILinkableObject*& target) final;
    [[nodiscard]] HRESULT GetTargetObject(QORBaseUnknown*&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT GetUniversalLinkResult(QORTyxUniversalLinkResult*&) override { return E_INVALIDARG; }
    [[nodiscard]] HRESULT ResetBinding() override { return E_FAIL; }
    bool HasNoStaticTarget() const override { return false; }
    bool NeedsOldRetrieveAll() const final;
    bool IsContextualConsumer() const final;
    [[nodiscard]] HRESULT GetCompleteName(_SEQUENCE_octet&) const override { return E_FAIL; }
    [[nodiscard]] HRESULT GetPointedDocId(QORIDocId*&) const override { return E_FAIL; }
    [[nodiscard]] HRESULT HasPersistentHome() const override { return E_FAIL; }
    [[nodiscard]] HRESULT IsWithoutRelation() const override { return E_FAIL; }
    [[nodiscard]] HRESULT UpdateSynchroStamp(unsigned = 0) override { return E_FAIL; }
    [[nodiscard]] HRESULT CheckUndoRedoDirty() const override;
    int GetIntegerSynchroStamp() const final;
    [[nodiscard]] HRESULT IsSolvedInRelation(unsigned char& solved) const override;
    [[nodiscard]] HRESULT GetPointedComponent(QORComponentId& component) const final;
    QORComponentId GetPointedComponentId() const final;
    [[nodiscard]] HRESULT GetPointedComponents(QORListVal<QORRef<QORIPLMComponent>>& components) const final;
    [[nodiscard]] HRESULT StreamComplete(QORWQuvBinaryStream&) const override { return E_FAIL; }
    [[nodiscard]] HRESULT GetLightDescription(QORQuvKeyValueBlock&) const override { return E_NOTIMPL; }

protected:
    QORTyxLinkInterface(unsigned id, QORTyxLinkFactory& factory, const QORTyxSynchroStamp& stamp,
                        QORTyxVOLegacy voLegacy);
    QORTyxLinkInterface(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp&& stamp, QORTyxVOLegacy voLegacy);

    /// The stamp as a link keeps it: most links have one of a few stamps, which are held once for all of them.
    class HeldStamp {
    public:
        explicit HeldStamp(const QORTyxSynchroStamp& stamp) { Set(stamp); }
        explicit HeldStamp(QORTyxSynchroStamp&& stamp) { Set(std::move(stamp)); }
        HeldStamp(const HeldStamp&) = delete;
        HeldStamp& operator=(const HeldStamp&) = delete;
        ~HeldStamp() { Release(); }

        const QORTyxSynchroStamp& Get() const { return *m_stamp; }
        /// A stamp that is one of the shared ones by its address is taken without comparing it.
        void Set(const QORTyxSynchroStamp& stamp);
        void Set(QORTyxSynchroStamp&& stamp);

    private:
        void Hold(const QORTyxSynchroStamp* stamp, bool owned);
        void Release();

        const QORTyxSynchroStamp* m_stamp = nullptr;
        bool m_owned = false;
    };

    /// The source, which must be loaded.
    QORTyxLinkSource& RequireSource() const;
    /// Does nothing for a null symbol.
    void UpdateSymbolReference(QORLinkRefMode counts, short increment, QORSymbolProperty* symbol) const;

    QORTyxLinkFactory& m_factory;
    [[no_unique_address]] HeldStamp m_stamp;  ///< The members after it fill its padding.
    const unsigned m_id;
    LifeCycleState m_state = LifeCycleState::Valid;
    QORTyxVOLegacy m_voLegacy;
};
