#include "varnholt/platform/components/QORIxoRelation.h"

#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/SpaceData.h"

using varnholt::ThroughLoadedMinorVersions;

HRESULT QORIxoRelationSnapshot::DoSnapshot(const QORIxoRelation& relation)
{
    m_target = relation.GetPointedComponentOnBuild();
    return m_target ? S_OK : E_FAIL;
}

QORIxoRelation::QORIxoRelation(QORComponentId pointed)
    : m_pointed(std::move(pointed))
{
}

QORIxoRelation::~QORIxoRelation() = default;

QORComponentId QORIxoRelation::GetPointingComponent() const
{
    const QORIxoRelationalMediator* const mediator = GetMediator();
    return mediator ? mediator->GetOwner() : QORComponentId();
}

QORComponentId QORIxoRelation::GetDynamicPointedComponentResolvedInSession() const
{
    return IsLogicalLinksResolutionActivated() ? ThroughLoadedMinorVersions(m_pointed) : m_pointed;
}

HRESULT QORIxoRelation::GetDynamicPointedComponentResolvedInSession(QORComponentId& pointed) const
{
    pointed = GetDynamicPointedComponentResolvedInSession();
    return pointed ? S_OK : E_FAIL;
}

QORProxySpace QORIxoRelation::GetProxySpace() const
{
    return m_pointed.GetProxySpace();
}

bool QORIxoRelation::IsBuildSpecSynchronizable() const
{
    return GetDynamicPointedComponentResolvedInSession() != m_pointed;
}

HRESULT QORIxoRelation::SynchronizeBuildSpec(bool force)
{
    return SynchronizeBuildSpecFromProposal(force ? ThroughLoadedMinorVersions(m_pointed)
                                                  : GetDynamicPointedComponentResolvedInSession());
}

HRESULT QORIxoRelation::SynchronizeBuildSpecFromProposal(const QORComponentId& proposal)
{
    if (proposal == m_pointed)
        return S_FALSE;
    if (proposal.GetElementaryPathDepth() != m_pointed.GetElementaryPathDepth()
        || proposal.GetProxySpace() != GetProxySpace())
        return E_INVALIDARG;
    return GetMediator()->SwapTarget(*this, proposal);
}

HRESULT QORIxoRelation::SwapTargetAndUpgradeIndex(const QORComponentId& target)
{
    QOR_RETURN_IF_FAILED(UnregisterFromInverseTables());
    GetMediator()->InvalidateRelationalDescriptors(*this);
    m_pointed = target;
    ComputeHashKey();
    QOR_RETURN_IF_FAILED(RegisterInInverseTables());
    GetMediator()->InvalidateRelationalDescriptors(*this);
    NotifyRelationTable(QORIxoRelationEvent::StampsChanged);
    return S_OK;
}

HRESULT QORIxoRelation::RecoverAfterMinorVersioning(const QORIxoRelationSnapshot& snapshot)
{
    QOR_RETURN_IF_FAILED(SynchronizeBuildSpecFromProposal(snapshot.GetTarget()));
    MarkAsImpactedByReidentify();
    return S_OK;
}

void QORIxoRelation::MarkAsImpactedByReidentify()
{
    NotifyRelationTable(QORIxoRelationEvent::StampsChanged);
}
