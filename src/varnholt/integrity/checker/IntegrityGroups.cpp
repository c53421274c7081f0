#include "varnholt/integrity/checker/IntegrityGroups.h"

#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

namespace varnholt {

namespace {

using Status = QORTyxRestrictedServicesForPLMIntegrity::Status;
constexpr auto Write = QORTyxRestrictedServicesForPLMIntegrity::ReportPLMIntegrityInformation;

Status StatusOf(HRESULT result, Status onFailure)
{
    return result == S_OK ? Status::Valid : result == S_FALSE ? Status::ValidUnderCondition : onFailure;
}

}  // namespace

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
    Write(&outcome.relation, FAILED(outcome.result) ? Status::Violation : Status::Valid, 0, outcome.error,
          outcome.reducedPath);
    Append({.relation = &outcome.relation, .result = outcome.result, .relationPath = outcome.reducedPath});
}

void IntegrityGroups::ReportInGroup(const Outcome& outcome, const Group& group)
{
    if (SUCCEEDED(outcome.result)) {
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
    Append(std::move(joined));
}

auto IntegrityGroups::IsInGroup(const Specification& member) const -> const Group*
{
    const auto found = m_positions.find(&member);
    return found == m_positions.end() || found->second.empty() ? nullptr : &m_groups[*found->second.begin()];
}

void IntegrityGroups::Append(Group group)
{
    for (const Specification* member : {group.relation, group.support}) {
        if (member)
            m_positions[member].insert(m_groups.size());
    }
    m_groups.push_back(std::move(group));
}

void IntegrityGroups::Remove(const Group& group)
{
    for (const Specification* member : {group.relation, group.support}) {
        if (member)
            m_positions[member].erase(&group - m_groups.data());
    }
}

}  // namespace varnholt
