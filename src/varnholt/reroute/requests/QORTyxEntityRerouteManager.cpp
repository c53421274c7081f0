#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"

#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"

#include <algorithm>

using Manager = QORTyxEntityRerouteManager;

Manager::QORTyxEntityRerouteManager(Specifications specifications)
    : m_specifications(std::move(specifications))
{
    QOR_ASSERT(!m_specifications.empty());
    m_pointing = m_specifications.front()->GetRelation().GetPointingComponent();
}

Manager::QORTyxEntityRerouteManager(const QORTyxRelationInterface& relation)
    : m_pointing(relation.GetPointingComponent())
{
}

QORTyxRelationInterface* Manager::GetRelationInterface() const
{
    return m_specifications.front()->GetRelation().GetRelationI();
}

bool Manager::IsSameEntity(const Manager& other) const
{
    if (this == &other)
        return true;
    const QORTyxRelationInterface* const mine = GetRelationInterface();
    const QORTyxRelationInterface* const theirs = other.GetRelationInterface();
    if (GetType() != other.GetType() || !mine || !theirs)
        return false;
    switch (GetType()) {
    case Type::Relation:
        return mine->IsSameRelation(*theirs);
    case Type::Bundle:
        return mine->GetBundleId() == theirs->GetBundleId()
               && mine->GetPointingComponent() == theirs->GetPointingComponent();
    case Type::Context:
        return mine->GetPointingComponent() == theirs->GetPointingComponent();
    }
    return false;
}

std::size_t Manager::GetEntityHash() const
{
    const QORTyxRelationInterface* const relation = GetRelationInterface();
    if (!relation)
        return 0;
    // The inputs of one context have one manager, whatever their bundles.
    const bool isInput = relation->GetContextualType() == QORTyxRelationInterface::Input;
    const unsigned bundle = isInput ? 0 : relation->GetBundleId();
    if (!isInput && bundle == 0)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(relation) >> 2);
    return relation->GetPointingComponent().GetVolatileLabel() ^ bundle;
}

void Manager::GetElementaryRequests(QORListPtrQORTyxRerouteElementaryRequest& requests)
{
    for (const auto& specification : m_specifications)
        specification->GetElementaryRequests(requests);
}

Manager::State Manager::GetState() const
{
    if (!m_proposals.empty())
        return State::ProposalsAvailable;
    const bool isFine =
        m_diagnostic == Diagnostic::FindAlternative || (m_diagnostic == Diagnostic::UseTarget && IsSelfReroute());
    return isFine ? State::NothingToReroute : State::NoSolution;
}

void Manager::GetDiagnosticMessage(QORUnicodeString& message) const
{
    constexpr const char* kKeys[] = {"Diagnostic_Repair", "Diagnostic_FindAlternative", "Diagnostic_UseTarget"};
    message = QORMsgCatalog::BuildMessage(varnholt::kRerouteCatalog, kKeys[static_cast<int>(m_diagnostic)]);
}

HRESULT Manager::GetProposedTargetIterator(std::unique_ptr<QORTyxProposedRerouteTargetIterator>& iterator) const
{
    QORListPtrQORTyxProposedRerouteTarget proposals;
    for (const auto& proposal : m_proposals)
        proposals.Append(proposal.get());
    iterator = std::make_unique<QORTyxProposedRerouteTargetIterator>(std::move(proposals));
    return S_OK;
}

HRESULT Manager::KeepCurrent()
{
    m_choice = {KEEP, nullptr};
    return S_OK;
}

bool Manager::IsInOrder(const QORTyxOutputRelation& relation, bool withContext)
{
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    return SUCCEEDED(relation.GetStatus(status, withContext))
           && (status == QORTyxRelationStatus::Solver || status == QORTyxRelationStatus::NotOpened);
}

bool Manager::AreAllInOrder(bool withContext) const
{
    return std::ranges::all_of(m_specifications, [&](const auto& specification) {
        return IsInOrder(specification->GetRelation(), withContext);
    });
}

void Manager::Offer(std::unique_ptr<Proposal> proposal)
{
    if (proposal->IsSelfReroute())
        m_selfReroute = true;
    else
        m_proposals.push_back(std::move(proposal));
}

int Manager::GetStepCount() const
{
    int count = 0;
    for (const auto& proposal : m_proposals)
        count += proposal->GetRerouteObject().Count();
    return count;
}

void Manager::RemoveProposal(std::size_t index)
{
    m_proposals.erase(m_proposals.begin() + static_cast<std::ptrdiff_t>(index));
}

void Manager::ComputeProposalStatuses(QORITyxLinkAccessListener* listener)
{
    // A target that was shortened may have become the present one.
    for (auto& proposal : std::exchange(m_proposals, {}))
        Offer(std::move(proposal));

    for (const auto& proposal : m_proposals) {
        proposal->Simulate(listener);
        if (proposal->GetStatus() == Proposal::Status_TargetSelectionBreaksLinks)
            OnTargetBreakingLinks(*proposal);
        else if (proposal->GetStatus() >= Proposal::Status_PlmIntegrityViolation)
            proposal->MarkNotSelectable();
    }
}

const Manager::Proposal* Manager::GetProposalToCommit() const
{
    QOR_ASSERT_TEXT(m_choice.status != UNDEFINED, "_ManagerStatus != UNDEFINED");
    return m_choice.proposal;
}

HRESULT Manager::CommitReroutes() const
{
    const Proposal* const proposal = GetProposalToCommit();
    return proposal ? proposal->GetRerouteObject().CommitReroutes() : S_OK;
}

HRESULT Manager::CommitUnsets() const
{
    const Proposal* const proposal = GetProposalToCommit();
    return proposal ? proposal->GetRerouteObject().CommitUnsets() : S_OK;
}

void Manager::MarkComponentToModify() const
{
    if (GetProposalToCommit() && m_pointing)
        static_cast<void>(m_pointing.ToModify(QORCIDModification::Relations));  // S_FALSE for one not loaded
}
