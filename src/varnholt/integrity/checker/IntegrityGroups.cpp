/*
 * Turns the verdict on each relation of a component into status reports, and overwrites earlier
 * ones when a dependent relation changes the picture. A verdict that comes with a support relation
 * replaces the support's oldest group by a new one and takes over its id. Without a support, the
 * verdict is reported within a group that already holds the relation, or alone. Removed groups
 * keep their place in the vector, so positions stay valid, and each member's remaining groups form
 * a doubly linked list of such positions.
 */
#include "varnholt/integrity/checker/IntegrityGroups.h"

#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

#include <utility>

namespace varnholt {

namespace {

using Status = QORTyxRestrictedServicesForPLMIntegrity::Status;
constexpr auto Write = QORTyxRestrictedServicesForPLMIntegrity::ReportPLMIntegrityInformation;

Status StatusOf(HRESULT result, Status onFailure)
{
    return result == S_OK ? Status::Valid : result == S_FALSE ? Status::ValidUnderCondition : onFailure;
}

}  // namespace

void IntegrityGroups::Reserve(std::size_t relations)
{
    m_groups.reserve(relations);
    m_neighbours.reserve(relations);
    m_members.Reserve(relations);
}

void IntegrityGroups::Report(const Outcome& outcome, Specification* support)
{
    if (support)
        ReportWithSupport(outcome, *support);
    else if (const Group* const group = IsInGroup(outcome.relation))
        ReportInGroup(outcome, *group);
    else
        ReportAlone(outcome);
}

void IntegrityGroups::ReportAlone(const Outcome& outcome)
{
    // S_FALSE is written as Valid here, not as the ValidUnderCondition that StatusOf would give.
    Write(&outcome.relation, FAILED(outcome.result) ? Status::Violation : Status::Valid, 0, outcome.error,
          outcome.reducedPath);
    // Kept under id 0, so that a later relation with this one as its support finds the result
    // through IsInGroup.
    Append({.relation = &outcome.relation, .result = outcome.result, .relationPath = outcome.reducedPath});
}

void IntegrityGroups::ReportInGroup(const Outcome& outcome, const Group& group)
{
    if (SUCCEEDED(outcome.result)) {
        // Without a reduced path the status written earlier stands. With one, the new status
        // follows the group's result, not this relation's own.
        if (outcome.reducedPath)
            Write(&outcome.relation, StatusOf(group.result, Status::ViolationInUnit), group.id, nullptr,
                  outcome.reducedPath);
        return;
    }

    // Each relation is checked once, so one that is in a group already is there as the support of another.
    Write(group.relation, Status::ViolationInUnit, group.id, outcome.error, group.relationPath);
    Write(group.support, Status::Violation, group.id, outcome.error, outcome.reducedPath);
}

void IntegrityGroups::ReportWithSupport(const Outcome& outcome, Specification& support)
{
    Group joined{&outcome.relation, &support, 0, outcome.result, outcome.reducedPath};
    Status status = StatusOf(outcome.result, Status::Violation);
    Status supportStatus = StatusOf(outcome.result, Status::ViolationInUnit);

    if (const Group* const former = IsInGroup(support)) {
        joined.id = former->id;
        joined.supportPath = former->supportPath;
        // A support that was not plainly valid before takes the blame. If A was refused alone and
        // B, supported by A, now gets S_FALSE, B becomes ViolationInUnit and A Violation, both
        // under id 1 if no id was given before.
        if (former->result != S_OK) {
            status = FAILED(outcome.result) ? Status::Violation : Status::ViolationInUnit;
            supportStatus = Status::Violation;
        }
        Remove(*former);
    }
    if (joined.id == 0)
        joined.id = ++m_lastId;

    Write(&outcome.relation, status, joined.id, outcome.error, outcome.reducedPath);
    Write(&support, supportStatus, joined.id, outcome.error, joined.supportPath);
    // This must come last: push_back may move the groups, and `former` points into them.
    Append(std::move(joined));
}

auto IntegrityGroups::IsInGroup(const Specification& member) const -> const Group*
{
    const Member* const found = m_members.Find(&member);
    // An entry outlives its groups, so a member that is found may still have an empty list.
    return !found || found->oldest == kNone ? nullptr : &m_groups[found->oldest];
}

std::array<const QORTyxRelationSnapshotSpecification*, 2> IntegrityGroups::MembersOf(const Group& group)
{
    return {group.relation, group.support == group.relation ? nullptr : group.support};
}

auto IntegrityGroups::NeighboursIn(std::size_t position, const Specification* member) -> Neighbours&
{
    return m_neighbours[position][m_groups[position].relation == member ? 0 : 1];
}

void IntegrityGroups::Append(Group group)
{
    const auto position = static_cast<std::uint32_t>(m_groups.size());
    const std::array<const Specification*, 2> members = MembersOf(group);
    m_groups.push_back(std::move(group));
    m_neighbours.emplace_back();
    for (const Specification* const member : members) {
        if (!member)
            continue;
        Member* entry = m_members.Find(member);
        if (!entry) {
            m_members.Insert({.member = member});
            entry = m_members.Find(member);
        }
        // A relation can join a second group, as when it supported another and now has a support
        // itself. If its newest group is 2 and this one is 5, then 2 gets 5 as newer and 5 gets 2
        // as older.
        if (entry->newest != kNone) {
            NeighboursIn(entry->newest, member).newer = position;
            NeighboursIn(position, member).older = entry->newest;
        } else {
            entry->oldest = position;
        }
        entry->newest = position;
    }
}

void IntegrityGroups::Remove(const Group& group)
{
    // The position comes from the address, so `group` must be the element of m_groups itself, not
    // a copy.
    const std::size_t position = static_cast<std::size_t>(&group - m_groups.data());
    for (const Specification* const member : MembersOf(group)) {
        if (!member)
            continue;
        Member& entry = *m_members.Find(member);
        // Taking 2 out of the list 0, 2, 5 links 0 and 5 to each other. At either end the member's
        // oldest or newest is moved instead, and both become kNone when the list runs empty.
        const Neighbours neighbours = std::exchange(NeighboursIn(position, member), {});
        (neighbours.older == kNone ? entry.oldest : NeighboursIn(neighbours.older, member).newer) = neighbours.newer;
        (neighbours.newer == kNone ? entry.newest : NeighboursIn(neighbours.newer, member).older) = neighbours.older;
    }
}

}  // namespace varnholt
