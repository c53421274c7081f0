#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORPLMSynchronizationDomains.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

#include <optional>

class QORIxoRelation;
class QORIxoRelationalMediator;

/// What happened to a relation.
enum class QORIxoRelationEvent {
    Created = 0,
    Destroyed = 1,
    Garbaged = 2,
    Valid = 3,
    Synchronized = 4,
    SynchronizedSilently = 5,
    StampsChanged = 6,
    Deleted = 9,
    Loaded = 10,
};

/// Chooses relations. Within a group of bits, a relation must match one that is set; a group with none lets all pass.
class QORPLMRelationFilter {
public:
    enum Bits : std::uint32_t {
        Valid = 1 << 0,
        Garbaged = 1 << 1,
        Destroyed = 1 << 2,
        AnyState = Valid | Garbaged | Destroyed,

        /// The bit of orientation n is this one shifted left by n.
        FirstOrientation = 1 << 3,
        AnyOrientation = 15 << 3,

        Displayable = 1 << 7,
        NotDisplayable = 1 << 8,

        Solved = 1 << 9,
        NotOpened = 1 << 10,
        BrokenRemote = 1 << 11,
        BrokenSession = 1 << 12,
        AnyStatus = Solved | NotOpened | BrokenRemote | BrokenSession,
    };

    std::uint32_t mask = Valid;
    std::optional<QORUnicodeString> role;
    std::optional<QORUnicodeString> category;
};

/// What a relation pointed at before a change of identity.
class QORIxoRelationSnapshot {
public:
    [[nodiscard]] HRESULT DoSnapshot(const QORIxoRelation& relation);
    const QORComponentId& GetTarget() const { return m_target; }

private:
    QORComponentId m_target;
};

/// A relation from a component to a path, as far as this layer knows it. The library implements it.
///
/// The path that it was built on is its build specification. A relation that ignores minor versions follows, in place
/// of each element that is not loaded, the minor version of it that is.
class QORIxoRelation {
public:
    enum LifeCycleState { Valid = 0, Garbaged = 1, Destroyed = 2 };

    explicit QORIxoRelation(QORComponentId pointed);
    virtual ~QORIxoRelation();

    virtual QORComponentId GetPointingComponent() const;
    const QORComponentId& GetPointedComponentOnBuild() const { return m_pointed; }
    /// The path that the relation leads to in this session, loaded or not.
    QORComponentId GetDynamicPointedComponentResolvedInSession() const;
    /// The same; E_FAIL when it is null.
    [[nodiscard]] HRESULT GetDynamicPointedComponentResolvedInSession(QORComponentId& pointed) const;
    QORProxySpace GetProxySpace() const;

    bool IsLogicalLinksResolutionActivated() const { return IsMinorUnsensitive(); }
    /// The session holds other minor versions than those the relation was built on.
    bool IsBuildSpecSynchronizable() const;
    /// Builds the relation on the versions that it leads to in session or, with `force`, on the loaded minor versions
    /// even if it does not follow them. S_FALSE when there is nothing to do.
    [[nodiscard]] HRESULT SynchronizeBuildSpec(bool force = false);
    /// Builds the relation on another path of the same depth; E_INVALIDARG for any other.
    [[nodiscard]] HRESULT SynchronizeBuildSpecFromProposal(const QORComponentId& proposal);
    /// For the mediator: takes the new path, and moves from the inverse tables of the old one to its own.
    [[nodiscard]] HRESULT SwapTargetAndUpgradeIndex(const QORComponentId& target);

    /// Points at the components of the snapshot under their new identities, even if it does not follow minor versions.
    [[nodiscard]] HRESULT RecoverAfterMinorVersioning(const QORIxoRelationSnapshot& snapshot);
    /// Its stored form names an identity that has changed, so it must be saved again.
    void MarkAsImpactedByReidentify();

    virtual bool IsShareable() const = 0;
    virtual LifeCycleState GetLifeCycleState() const = 0;
    virtual std::uint32_t GetRelationId() const = 0;
    virtual bool IsMinorUnsensitive() const = 0;
    virtual const QORUnicodeString& GetType() const = 0;
    /// With `displayable`, the text shown to the user.
    virtual const QORUnicodeString& GetRole(bool displayable = false) const = 0;
    virtual const QORUnicodeString& GetCategory() const = 0;
    virtual bool HasLinks() const = 0;
    virtual QORIxoRelationalMediator* GetMediator() const = 0;
    /// `previous` receives the stamps in force, then `stamps` take their place.
    [[nodiscard]] virtual HRESULT SwapSynchroStamps(const std::vector<QORQuvAny>& stamps,
                                                    std::vector<QORQuvAny>& previous) = 0;
    virtual void SwapDomains(QORPLMSynchronizationDomainArray& domains) = 0;
    virtual std::uint32_t ComputeHashKey() = 0;
    [[nodiscard]] virtual HRESULT RegisterInInverseTables() = 0;
    [[nodiscard]] virtual HRESULT UnregisterFromInverseTables() = 0;
    virtual void NotifyRelationTable(QORIxoRelationEvent event) = 0;
    virtual void RebindLinks() = 0;

private:
    QORComponentId m_pointed;
};

/// A relation as a visit lends it.
class QORRelationId {
public:
    explicit QORRelationId(QORIxoRelation& relation)
        : m_relation(&relation)
    {
    }

    QORIxoRelation& GetRelation() const { return *m_relation; }
    bool operator==(const QORRelationId&) const = default;

    QORComponentId GetPointingComponent() const { return m_relation->GetPointingComponent(); }
    const QORComponentId& GetPointedComponentOnBuild() const { return m_relation->GetPointedComponentOnBuild(); }
    [[nodiscard]] HRESULT GetDynamicPointedComponentResolvedInSession(QORComponentId& pointed) const
    {
        return m_relation->GetDynamicPointedComponentResolvedInSession(pointed);
    }
    bool IsMinorUnsensitive() const { return m_relation->IsMinorUnsensitive(); }
    bool HasLinks() const { return m_relation->HasLinks(); }

private:
    QORIxoRelation* m_relation;
};
