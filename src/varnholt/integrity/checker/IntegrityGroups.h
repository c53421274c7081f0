#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <array>
#include <cstdint>
#include <vector>

class QORError;
class QORTyxRelationSnapshotSpecification;

/// A relation that has been checked, and the support relation with whose path its own begins.
struct QORTyxIgrIntegrityGroup {
    QORTyxRelationSnapshotSpecification* relation = nullptr;
    /// Null, and the id 0, for a relation that stands alone.
    QORTyxRelationSnapshotSpecification* support = nullptr;
    unsigned id = 0;
    HRESULT result = S_OK;
    QORComponentId relationPath;
    QORComponentId supportPath;
};

namespace varnholt {

/// The groups of one member that were not removed, as a list from the oldest through the positions of the groups.
struct IntegrityGroupMember {
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    const QORTyxRelationSnapshotSpecification* member = nullptr;
    std::uint32_t oldest = kNone;
    std::uint32_t newest = kNone;
    bool operator==(const IntegrityGroupMember&) const = default;

    struct Key {
        const void* operator()(const IntegrityGroupMember& entry) const { return entry.member; }
    };
};

/// Writes the fine reports of one component, in which a refusal also touches the relations that depend on each other.
class IntegrityGroups {
public:
    using Specification = QORTyxRelationSnapshotSpecification;

    /// What the check of one relation has found.
    struct Outcome {
        Specification& relation;
        HRESULT result;
        /// Null unless the result is a failure.
        QORError* error;
        QORComponentId reducedPath;
    };

    /// Makes room for the reports of that many relations.
    void Reserve(std::size_t relations);
    /// `support` may be null. Both must outlive this object.
    void Report(const Outcome& outcome, Specification* support);

private:
    using Group = QORTyxIgrIntegrityGroup;

    void ReportAlone(const Outcome& outcome);
    void ReportWithSupport(const Outcome& outcome, Specification& support);
    static void ReportInGroup(const Outcome& outcome, const Group& group);

    /// The oldest group of which it is the relation or the support; null when there is none.
    const Group* IsInGroup(const Specification& member) const;
    void Append(Group group);
    void Remove(const Group& group);

    static constexpr std::uint32_t kNone = IntegrityGroupMember::kNone;
    using Member = IntegrityGroupMember;
    /// The neighbours, older and newer, of a group in the list of one of its members.
    struct Neighbours {
        std::uint32_t older = kNone;
        std::uint32_t newer = kNone;
    };
    /// The relation first, then the support; none for a support that is the relation itself.
    static std::array<const Specification*, 2> MembersOf(const Group& group);
    Neighbours& NeighboursIn(std::size_t position, const Specification* member);

    std::vector<Group> m_groups;
    /// For each group, its neighbours in the lists of its relation and of its support.
    std::vector<std::array<Neighbours, 2>> m_neighbours;
    PointerIndex<Member, Member{}, Member::Key> m_members;
    unsigned m_lastId = 0;
};

}  // namespace varnholt
