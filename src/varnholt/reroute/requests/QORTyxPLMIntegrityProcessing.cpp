#include "varnholt/reroute/requests/QORTyxPLMIntegrityProcessing.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"
#include "varnholt/reroute/requests/QORTyxRelationSnapshotSpecificationIterator_Map_TST.h"

#include <algorithm>
#include <unordered_set>

namespace {

using Manager = QORTyxEntityRerouteManager;
using Map = QORTyxRelationSnapshotSpecificationIterator_Map_TST;
using Proposal = QORTyxProposedRerouteTarget;
using Report = QORTyxIntegrityReport;
using Services = QORTyxRestrictedServicesForPLMIntegrity;
using Specification = QORTyxRelationSnapshotSpecification;
using Toolbox = QORTyxLinkToolbox;
using Unit = QORTyxRerouteIntegrityUnitAssistant;
using Units = QORTyxPLMIntegrityProcessing::Units;

/// Tells the check, for one scope, what is wanted of it.
class CheckOptions {
public:
    explicit CheckOptions(bool fineReport)
    {
        Services::SetFineReport(fineReport);
        Services::SetNormalizationSupport(Toolbox::IsActivated(Toolbox::PLMIntegrity_PathNormalization));
    }

    ~CheckOptions()
    {
        Services::SetFineReport(false);
        Services::SetNormalizationSupport(false);
    }

    CheckOptions(const CheckOptions&) = delete;
    CheckOptions& operator=(const CheckOptions&) = delete;
};

/// Has the reports written. A violation is one of them, and no failure.
[[nodiscard]] HRESULT ReportOn(Map::Iterator& component)
{
    QORRef<QORError> error;
    const HRESULT verdict = QORTyxIgrComponentRelationValidity::IsComponentValid(component, error.Out());
    return verdict == E_FAIL ? S_OK : verdict;
}

void TraceViolation(const Report& report, bool inCurrentModel)
{
    if (report.status != Report::Status::Violation || !QORTyxXmlTraces::IsActive())
        return;
    QORTyxXmlTraces::GetTyxXmlTracer("Reroute", inCurrentModel ? varnholt::trace::kError : varnholt::trace::kInfo,
                                     InfoMessage())
        << (inCurrentModel ? "PLMIntegrity violation inside CURRENT model !!! : "
                           : "PLMIntegrity violation inside proposal model : ")
        << (report.error ? report.error->GetNLSMessage() : QORUnicodeString("No Message !"))
        << " (step : PROPOSAL_PROCESSING)" << EndXmlMessage;
}

/// Gathers the managers of one unit. A unit of which nothing was asked for is dropped.
class UnitInProgress {
public:
    explicit UnitInProgress(varnholt::RerouteManagers& launch)
        : m_launch(launch)
    {
    }

    [[nodiscard]] HRESULT Add(const QORTyxRelationSnapshot& relation)
    {
        QORTyxRelationInterface* const relationI = relation.GetRelationI();
        Manager* manager = relationI ? m_launch.FindManagerOf(*relationI) : nullptr;
        m_isRequested = m_isRequested || manager;
        if (!manager && relationI)
            manager = m_added.FindManagerOf(*relationI);
        if (!manager)
            QOR_RETURN_IF_FAILED(BuildManagerFor(relation, manager));
        m_unit->AddManager(*manager);
        return S_OK;
    }

    void Close(Units& units)
    {
        if (!m_isRequested)
            return;
        m_launch.Adopt(std::move(m_added));
        units.push_back(std::move(m_unit));
    }

private:
    /// The request of this relation alone must give one manager.
    [[nodiscard]] HRESULT BuildManagerFor(const QORTyxRelationSnapshot& relation, Manager*& manager)
    {
        const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(
            relation.GetPointingComponentId());
        QORTyxOutputRelation* const output =
            descriptor && relation.GetRelationI() ? descriptor->GetOutputRelation(*relation.GetRelationI()) : nullptr;
        if (!output)
            return E_UNEXPECTED;
        QORTyxRerouteRequest request;
        const std::size_t before = m_added.Size();
        QOR_RETURN_IF_FAILED(m_added.BuildManagers(request.AddAssistedReroute(output)));
        if (m_added.Size() != before + 1)
            return E_UNEXPECTED;
        manager = &m_added[before];
        return S_OK;
    }

    varnholt::RerouteManagers& m_launch;
    varnholt::RerouteManagers m_added;
    std::unique_ptr<Unit> m_unit = std::make_unique<Unit>();
    bool m_isRequested = false;
};

[[nodiscard]] HRESULT BuildUnitsOf(Map::Iterator& component, varnholt::RerouteManagers& managers, Units& units)
{
    QOR_RETURN_IF_FAILED(ReportOn(component));
    std::optional<UnitInProgress> unit;
    unsigned number = 0;
    for (const QORRef<Specification>& specification : Map::SortByIntegrityUnit(component)) {
        const Report* const report = specification->GetIntegrityReport();
        if (!report)
            continue;
        TraceViolation(*report, !specification->HasTargets() && report->unit == 0);
        if (report->unit == 0)
            continue;
        const bool nextUnit = std::exchange(number, report->unit) != report->unit;
        if (nextUnit || !unit) {
            if (unit)
                unit->Close(units);
            unit.emplace(managers);
        }
        QOR_RETURN_IF_FAILED(unit->Add(*specification->GetRelationSnapshot()));
    }
    if (unit)
        unit->Close(units);
    return S_OK;
}

/// Whether the proposal may stay.
bool ApplyReport(const Report& report, Proposal& proposal)
{
    const bool withUnits = Toolbox::IsActivated(Toolbox::PLMIntegrity_IntegrityUnit_CompliantReroute);
    if (report.status == Report::Status::ViolationInUnit && !withUnits)
        return true;
    if (report.status == Report::Status::Violation || report.status == Report::Status::ViolationInUnit) {
        proposal.SetStatus(Proposal::Status_PlmIntegrityViolation);
        proposal.AttachIntegrityError(report.error);
        return proposal.GetManager().GetType() == Manager::Type::Context;
    }

    // What another of its relations was refused for stands.
    if (proposal.GetStatus() == Proposal::Status_PlmIntegrityViolation)
        return true;
    if (report.status == Report::Status::ValidUnderCondition && withUnits)
        proposal.SetStatus(Proposal::Status_ValidUnderCondition);
    if (Toolbox::IsActivated(Toolbox::PLMIntegrity_PathNormalization))
        proposal.NormalizeTarget(report.normalizedTarget);
    proposal.AttachIntegrityError(report.error);
    return true;
}

/// Checks together the proposals that have this place among those of their managers.
[[nodiscard]] HRESULT ProcessSolution(const varnholt::RerouteManagers& launch, const std::vector<Manager*>& managers,
                                      std::size_t index)
{
    Map map(Map::Purpose::Integrity);
    for (const Manager* const manager : managers) {
        Proposal& proposal = *manager->GetProposedTargets()[index];
        QORListPtrQORTyxRelationRerouteTransaction transactions;
        QOR_RETURN_IF_FAILED(proposal.GetTransactions(transactions));
        for (const QORTyxRelationRerouteTransaction* const transaction : transactions) {
            if (transaction->GetType() == QORTyxRelationRerouteTransaction::CONTEXT)
                continue;
            QOR_RETURN_IF_FAILED(map.Add(*transaction->GetRelation(), transaction->GetTarget()));
        }
    }
    map.Complete();

    std::unordered_set<Manager*> refused;
    for (auto& [pointing, component] : map) {
        QOR_RETURN_IF_FAILED(ReportOn(component));
        for (const QORRef<Specification>& specification : component.GetSpecifications()) {
            const Report* const report = specification->GetIntegrityReport();
            if (!report)
                continue;
            TraceViolation(*report, !specification->HasTargets());
            QORTyxRelationInterface* const relation = specification->GetRelationSnapshot()->GetRelationI();
            Manager* const manager = relation ? launch.FindManagerOf(*relation) : nullptr;
            if (manager && index < manager->GetProposedTargets().size()
                && !ApplyReport(*report, *manager->GetProposedTargets()[index]))
                refused.insert(manager);
        }
    }
    for (Manager* const manager : refused)
        manager->RemoveProposal(index);
    return S_OK;
}

}  // namespace

HRESULT QORTyxPLMIntegrityProcessing::ValidateRequest(const QORTyxRerouteRequest& request, QORRef<QORError>& error)
{
    const CheckOptions options(false);
    const std::unique_ptr<Map> map = Map::CreateMap(request, Map::Purpose::Integrity);
    if (!map)
        return E_INVALIDARG;

    HRESULT result = S_OK;
    for (auto& [pointing, component] : *map) {
        QORRef<QORError> found;
        const HRESULT verdict = QORTyxIgrComponentRelationValidity::IsComponentValid(component, found.Out());
        if (found)
            error = found;
        if (FAILED(verdict) && verdict != E_FAIL)
            return verdict;
        if (verdict != S_OK && SUCCEEDED(result))
            result = verdict;
    }
    return result;
}

HRESULT QORTyxPLMIntegrityProcessing::BuildIntegrityUnits(varnholt::RerouteManagers& managers, Units& units)
{
    if (managers.Size() == 0)
        return S_FALSE;

    const CheckOptions options(true);
    Map map(Map::Purpose::Integrity);
    for (const auto& manager : managers) {
        for (const auto& specification : manager->GetSpecifications())
            QOR_RETURN_IF_FAILED(map.Add(specification->GetRelation(), {}));
    }
    map.Complete();
    for (auto& [pointing, component] : map)
        QOR_RETURN_IF_FAILED(BuildUnitsOf(component, managers, units));

    for (const auto& manager : managers) {
        if (!manager->GetIntegrityUnit())
            units.push_back(std::make_unique<Unit>(*manager));
    }
    return S_OK;
}

HRESULT QORTyxPLMIntegrityProcessing::ProcessProposals(const varnholt::RerouteManagers& managers)
{
    std::vector<std::vector<Manager*>> solutions;
    for (const auto& manager : managers) {
        const std::size_t count = manager->GetProposedTargets().size();
        solutions.resize(std::max(solutions.size(), count));
        for (std::size_t index = 0; index < count; ++index)
            solutions[index].push_back(manager.get());
    }

    // From the last, so that a removal moves no proposal that is still to be checked.
    const CheckOptions options(true);
    for (std::size_t index = solutions.size(); index-- > 0;) {
        if (FAILED(ProcessSolution(managers, solutions[index], index)))
            return E_UNEXPECTED;
    }
    return S_OK;
}
