/*
 * Keeps, beside each relation snapshot, the targets and reroute strategy that a caller has chosen,
 * and gathers these specifications for one owning component. Status and pointed path come from the
 * snapshot, but proxy space and minor sensitivity come from the living relation, so finding
 * strategies fails once that relation is gone. The iterator keys specifications by the relation's
 * address, which lets a light snapshot find one made from a full snapshot. Whatever it adds goes
 * through `Insert`, which keeps the first specification of a relation.
 */
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentIdBuilder.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"

using Specification = QORTyxRelationSnapshotSpecification;
using Iterator = QORTyxRelationSnapshotSpecificationIterator;

namespace varnholt {

HRESULT ChosenTargets::GetTargets(QORListPtrQORIPLMComponent& targets) const
{
    if (!targets.IsEmpty())
        return E_INVALIDARG;
    for (const QORIPLMComponent_var& target : m_targets)
        targets.Append(QORAddRefed(target.Get()));
    return YesOrNo(HasTargets());
}

void ChosenTargets::SetTargets(const QORListPtrQORIPLMComponent& targets)
{
    m_targets = std::vector<QORIPLMComponent_var>(targets.begin(), targets.end());
}

HRESULT ChosenTargets::GetTargetId(QORComponentId& target) const
{
    target = {};
    // Lent pointers, without the extra reference that `GetTargets` gives, since this list serves
    // only to build the id.
    QORListPtrQORIPLMComponent targets;
    for (const QORIPLMComponent_var& element : m_targets)
        targets.Append(element.Get());
    return targets.IsEmpty() ? S_FALSE
                             : QORComponentIdBuilder::GetComponentIdFromListOfQORIPLMComponent(targets, target);
}

HRESULT ChosenTargets::SetTargetId(const QORComponentId& target)
{
    // Filled apart from `m_targets`: when the second of three elements is not in session, the loop
    // returns and the earlier choice stays whole.
    std::vector<QORIPLMComponent_var> targets;
    for (const QORComponentId& element : target.GetElementaryPath())
        QOR_RETURN_IF_FAILED(element.QueryObjectInSession(targets.emplace_back()));
    m_targets = std::move(targets);
    return YesOrNo(HasTargets());
}

}  // namespace varnholt

Specification::QORTyxRelationSnapshotSpecification(QORRef<QORTyxRelationSnapshot> snapshot, Purpose purpose)
    : m_snapshot(std::move(snapshot))
    , m_purpose(purpose)
{
    QOR_ASSERT(m_snapshot);
}

HRESULT Specification::GetMinorInSession(QORComponentId& path) const
{
    const QORTyxRelationInterface* const relation = m_snapshot->GetRelationI();
    return relation ? m_snapshot->GetPointedPath().GetMinorInSession(relation->GetProxySpace(), path) : E_FAIL;
}

HRESULT Specification::GetRerouteStrategies(unsigned& strategies) const
{
    const QORTyxRelationInterface* const relation = m_snapshot->GetRelationI();
    if (!relation)
        return E_FAIL;
    QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
    QORTyxRelationSynchroStatus synchro = QORTyxRelationSynchroStatus::Undefined;
    static_cast<void>(m_snapshot->GetRelationStatus(status, synchro, true));  // always S_OK
    const bool sensitive = relation->GetRelationMetaData().GetMinorSensitivity()
                           == QORTyxPLMRelationshipSemantics::TyxSRMinorSensitivity::Sensitive;

    // A relation that is not opened needs loaded minor versions to be rerouted to. Only a
    // sensitive one narrows the mask: 0x11111111 becomes 0x1, while 0x10 becomes 0 and the result
    // is still S_OK, so S_OK alone does not promise a remaining bit.
    if (QORComponentId loaded; status == QORTyxRelationStatus::NotOpened && SUCCEEDED(GetMinorInSession(loaded))) {
        if (sensitive)
            strategies &= kUseVersionInSession;
        return S_OK;
    }
    // The narrowing is the other way round here: an insensitive relation keeps at most 0x10, and a
    // sensitive one leaves the mask as it came.
    if (status == QORTyxRelationStatus::Solver && relation->IsBuildSpecSynchronizable()) {
        if (!sensitive)
            strategies &= kSynchronizeBuildSpec;
        return S_OK;
    }
    return S_FALSE;
}

void Specification::SetRerouteStatus(unsigned strategies)
{
    m_rerouteStatus = strategies;
    // Compares the whole mask, not one bit: 0x1 binds the loaded versions, but 0x11 only records
    // the status and leaves the targets alone.
    if (QORComponentId loaded; strategies == kUseVersionInSession && SUCCEEDED(GetMinorInSession(loaded)))
        static_cast<void>(SetTargetId(loaded));  // a version that cannot be bound leaves the targets as they were
}

void Specification::ReportPLMIntegrityInformation(QORTyxIntegrityReport report)
{
    if (m_purpose == Purpose::Integrity)
        m_report = std::move(report);
}

Iterator::QORTyxRelationSnapshotSpecificationIterator(QORIPLMComponent* owner)
    : m_owner(owner)
{
}

Iterator::QORTyxRelationSnapshotSpecificationIterator(QORIPLMComponent* owner,
                                                      QORTyxRelationSnapshotIterator& snapshots)
    : m_owner(owner)
{
    while (const QORRef<QORTyxRelationSnapshot> snapshot = snapshots.Next())
        Insert(QORMakeRef<Specification>(snapshot));
}

Iterator::QORTyxRelationSnapshotSpecificationIterator(const Iterator& other, QORTyxRelationSnapshotIterator& snapshots)
    : m_owner(other.m_owner)
{
    while (const QORRef<QORTyxRelationSnapshot> snapshot = snapshots.Next()) {
        // The specification itself is shared, so targets or a report set through one iterator are
        // seen through the other. Snapshots without a match are skipped.
        if (const QORRef<Specification> match = other.FindSpecification(*snapshot))
            Insert(match);
    }
}

HRESULT Iterator::GetOwner(QORIPLMComponent*& owner) const
{
    if (!m_owner)
        return E_FAIL;
    owner = QORAddRefed(m_owner.Get());
    return S_OK;
}

QORComponentId Iterator::GetOwnerId() const
{
    return varnholt::ComponentIdOf(m_owner.Get());
}

QORRef<Specification> Iterator::FindSpecification(const QORTyxRelationSnapshot& snapshot) const
{
    const auto found = m_byRelation.find(snapshot.GetKey());
    return found == m_byRelation.end() ? nullptr : found->second;
}

bool Iterator::Insert(QORRef<Specification> specification)
{
    // The map holds plain pointers, which the references in `m_specifications` keep alive, so an
    // entry must not leave the vector while the map still has it. The pointer is taken before the
    // move below.
    if (!m_byRelation.emplace(specification->GetRelationSnapshot()->GetKey(), specification.Get()).second)
        return false;
    m_specifications.push_back(std::move(specification));
    return true;
}

void Iterator::Complete(Specification::Purpose purpose)
{
    // Comes first so that `Next` starts again even when the relations cannot be read and nothing
    // is added.
    Reset();
    const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(GetOwnerId());
    QORListPtrQORTyxOutputRelation relations;
    if (!descriptor || FAILED(descriptor->GetRelations(relations)))
        return;

    const QORRelationalBrowseTransaction browsing = QORRelationalBrowseTransaction::Start();
    for (const QORTyxOutputRelation* const relation : relations) {
        // Tested first to spare taking a snapshot that `Insert` would refuse. `purpose` thus
        // reaches only the new specifications.
        if (!m_byRelation.contains(relation->GetKey()))
            Insert(QORMakeRef<Specification>(QORMakeRef<QORTyxRelationSnapshot>(*relation), purpose));
    }
}
