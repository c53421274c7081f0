#pragma once

#include "varnholt/platform/components/QORComponentId.h"

#include <set>
#include <unordered_map>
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

    std::vector<Group> m_groups;
    /// Where the groups of each member are; those that were removed are not listed.
    std::unordered_map<const Specification*, std::set<std::size_t>> m_positions;
    unsigned m_lastId = 0;
};

}  // namespace varnholt
