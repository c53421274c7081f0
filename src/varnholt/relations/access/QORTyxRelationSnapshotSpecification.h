#pragma once

#include "varnholt/platform/errors/QORError.h"
#include "varnholt/relations/access/QORTyxRelationSnapshot.h"

namespace varnholt {

/// The path of components that a caller has chosen as a target.
class ChosenTargets {
public:
    /// Each with a reference. The list must be empty (E_INVALIDARG); S_FALSE when none is chosen.
    [[nodiscard]] HRESULT GetTargets(QORListPtrQORIPLMComponent& targets) const;
    void SetTargets(const QORListPtrQORIPLMComponent& targets);

    bool HasTargets() const { return !m_targets.empty(); }
    /// The same as one id. S_FALSE, and null, when none is chosen.
    [[nodiscard]] HRESULT GetTargetId(QORComponentId& target) const;
    /// Null chooses none (S_FALSE). Fails, and changes nothing, unless every element is in session.
    [[nodiscard]] HRESULT SetTargetId(const QORComponentId& target);

private:
    std::vector<QORIPLMComponent_var> m_targets;
};

}  // namespace varnholt

/// What the check of a component's relations has found about one of them.
struct QORTyxIntegrityReport {
    enum class Status {
        Valid = 0,
        ValidUnderCondition = 1,
        Violation = 2,
        ViolationInUnit = 3,  ///< Another relation of its integrity unit is refused.
    };

    Status status = Status::Valid;
    /// Shared by the relations that depend on each other; 0 for one that stands alone.
    unsigned unit = 0;
    QORRef<QORError> error;
    /// The shortened target; null when it is right as it is.
    QORComponentId normalizedTarget;
};

/// A snapshot of a relation, with what a caller wants done with that relation.
class QORTyxRelationSnapshotSpecification final : public QORTyxUnknown, public varnholt::ChosenTargets {
public:
    // The bits of a mask of reroute strategies.
    static constexpr unsigned kUseVersionInSession = 0x1;
    static constexpr unsigned kSynchronizeBuildSpec = 0x10;
    static constexpr unsigned kAnyStrategy = 0x11111111;

    /// Only a specification made for an integrity check keeps a report.
    enum class Purpose { Plain, Integrity };

    explicit QORTyxRelationSnapshotSpecification(QORRef<QORTyxRelationSnapshot> snapshot,
                                                 Purpose purpose = Purpose::Plain);

    /// Never null.
    const QORRef<QORTyxRelationSnapshot>& GetRelationSnapshot() const { return m_snapshot; }

    /// Narrows a mask to what suits the relation. S_FALSE when no strategy applies, E_FAIL once the relation is gone.
    [[nodiscard]] HRESULT GetRerouteStrategies(unsigned& strategies) const;
    /// `kUseVersionInSession` alone also makes the loaded minor versions the targets.
    void SetRerouteStatus(unsigned strategies);
    unsigned GetRerouteStatus() const { return m_rerouteStatus; }

    Purpose GetPurpose() const { return m_purpose; }
    void ReportPLMIntegrityInformation(QORTyxIntegrityReport report);
    /// Null when there is none.
    const QORTyxIntegrityReport* GetIntegrityReport() const { return m_report ? &*m_report : nullptr; }

    const char* GetNameClass() const override { return "QORTyxRelationSnapshotSpecification"; }

private:
    [[nodiscard]] HRESULT GetMinorInSession(QORComponentId& path) const;

    QORRef<QORTyxRelationSnapshot> m_snapshot;
    std::optional<QORTyxIntegrityReport> m_report;
    unsigned m_rerouteStatus = 0;
    Purpose m_purpose;
};

/// The specifications of one pointing component, one for each relation at most. Its own targets name a new context.
class QORTyxRelationSnapshotSpecificationIterator : public varnholt::ChosenTargets {
public:
    using Specification = QORTyxRelationSnapshotSpecification;
    using Specifications = std::vector<QORRef<Specification>>;

    /// The owner may be null.
    explicit QORTyxRelationSnapshotSpecificationIterator(QORIPLMComponent* owner);
    /// One new specification for each snapshot that is left.
    QORTyxRelationSnapshotSpecificationIterator(QORIPLMComponent* owner, QORTyxRelationSnapshotIterator& snapshots);
    /// Shares those of the other's specifications that match the snapshots.
    QORTyxRelationSnapshotSpecificationIterator(const QORTyxRelationSnapshotSpecificationIterator& other,
                                                QORTyxRelationSnapshotIterator& snapshots);

    /// With a reference; E_FAIL when there is none.
    [[nodiscard]] HRESULT GetOwner(QORIPLMComponent*& owner) const;
    /// The same as an id, or null.
    QORComponentId GetOwnerId() const;

    /// Null after the last.
    QORRef<Specification> Next() { return m_next < m_specifications.size() ? m_specifications[m_next++] : nullptr; }
    void Reset() { m_next = 0; }
    /// All of them, wherever `Next` stands.
    const Specifications& GetSpecifications() const { return m_specifications; }
    /// The one of the same relation, or null.
    QORRef<Specification> FindSpecification(const QORTyxRelationSnapshot& snapshot) const;

    /// False when its relation has one already, which stays.
    bool Insert(QORRef<Specification> specification);
    /// Adds a specification for each other relation of the owner, and starts again.
    void Complete(Specification::Purpose purpose = Specification::Purpose::Plain);

private:
    QORIPLMComponent_var m_owner;
    Specifications m_specifications;
    std::unordered_map<const void*, Specification*> m_byRelation;
    std::size_t m_next = 0;
};
