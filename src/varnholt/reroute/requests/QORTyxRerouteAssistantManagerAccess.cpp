/*
 * Takes a reroute request from its check to its commit. Launching builds the managers, has them
 * compute and simulate their proposals, and only then opens them to iteration; the caller makes a
 * choice on each, and the commit writes the links in two passes, reroutes before unsets. The
 * number of managers is published as the last act of a launch, and iteration and commit both
 * depend on it.
 */
#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/access/AccessInterfaces.h"
#include "varnholt/reroute/requests/QORTyxPLMIntegrityProcessing.h"
#include "varnholt/reroute/user_actions/QORUFOReroute.h"

#include <algorithm>

using Access = QORTyxRerouteAssistantManagerAccess;
using Toolbox = QORTyxLinkToolbox;

HRESULT Access::IsRerouteRequestValid(const QORTyxRerouteRequest& request, QORError*& error)
{
    if (!request.GetLetter()->CheckConsistency())
        return E_INVALIDARG;
    const bool withUnits = Toolbox::IsActivated(Toolbox::PLMIntegrity_IntegrityUnit_CompliantReroute);
    if (!withUnits && request.GetLetter()->GetRelationTargets().Size() > 1)
        return E_NOTIMPL;

    // Detaching hands the reference to the caller, who has to release it.
    QORRef<QORError> found;
    const HRESULT verdict = QORTyxPLMIntegrityProcessing::ValidateRequest(request, found);
    error = found.Detach();
    // Without integrity units a conditional verdict counts as plain validity, so S_FALSE becomes
    // S_OK.
    return verdict == S_FALSE && !withUnits ? S_OK : verdict;
}

HRESULT Access::LaunchRerouteOperation(QORTyxRerouteRequest& request, std::unique_ptr<Access>& launched,
                                       QORITyxLinkAccessListener* listener, bool ufoPreProcessing, bool forDrafting)
{
    if (!request.GetLetter()->CheckConsistency())
        return E_INVALIDARG;
    // Has to run before the managers are built, since they are built from the request that it
    // completes.
    if (ufoPreProcessing && Toolbox::IsActivated(Toolbox::UFOPreProcessingOnReroute))
        QOR_RETURN_IF_FAILED(QORUFOReroute::RelationalRerouteRequestProcessing(request));

    varnholt::RerouteManagers managers;
    QOR_RETURN_IF_FAILED(managers.BuildManagers(request));
    launched = std::make_unique<Access>(std::move(managers));
    return launched->Prepare(listener, forDrafting);
}

HRESULT Access::Prepare(QORITyxLinkAccessListener* listener, bool forDrafting)
{
    const bool checksIntegrity = Toolbox::IsActivated(Toolbox::PLMIntegrityCompliantReroute);
    // Units need both settings; the proposals below are checked against integrity with the first
    // alone.
    if (checksIntegrity && Toolbox::IsActivated(Toolbox::PLMIntegrity_IntegrityUnit_CompliantReroute))
        QOR_RETURN_IF_FAILED(QORTyxPLMIntegrityProcessing::BuildIntegrityUnits(m_managers, m_units));

    int stepCount = 0;
    for (const auto& manager : m_managers) {
        QOR_RETURN_IF_FAILED(manager->ComputeProposedTargets(forDrafting));
        stepCount += manager->GetStepCount();
    }
    if (checksIntegrity)
        QOR_RETURN_IF_FAILED(QORTyxPLMIntegrityProcessing::ProcessProposals(m_managers));

    // The listener hears of a start and an end only if there are steps to count, yet the statuses
    // are computed in either case.
    const bool reports = listener && stepCount > 0;
    if (reports)
        listener->OnStart(0, stepCount);
    for (const auto& manager : m_managers)
        manager->ComputeProposalStatuses(listener);
    if (reports)
        listener->OnEnd(0);

    // Any earlier return leaves 0 here, so the iteration yields no assistant from a launch that
    // failed halfway.
    m_size = m_managers.Size();
    return S_OK;
}

QORTyxRerouteIntegrityUnitAssistant* Access::GetNextIntegrityUnitAssistant()
{
    // The size is tested too, because the units may have been built before a later step of the
    // launch failed.
    return m_size > 0 && m_nextUnit < m_units.size() ? m_units[m_nextUnit++].get() : nullptr;
}

bool Access::IsReadyForCommit() const
{
    return std::ranges::all_of(m_managers, [](const auto& manager) { return manager->IsReadyForCommit(); });
}

HRESULT Access::Commit()
{
    if (!IsReadyForCommit())
        return E_FAIL;
    // Readiness is true for an empty list, so this return also keeps the first manager from being
    // read below when there is none.
    if (m_size == 0)
        return S_OK;
    if (Toolbox::IsActivated(Toolbox::RefuseOverlappedSwitchAndReroute)
        && QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionSwitch))
        return E_ACCESSDENIED;

    HRESULT result = S_OK;
    // Keeps the first failure and lets the work go on. If the second of three managers fails, the
    // third is still committed, and the result is the second's code.
    const auto note = [&](HRESULT step) {
        if (FAILED(step) && SUCCEEDED(result))
            result = step;
    };

    varnholt::ScopedProxyTransaction transaction(m_managers[0].GetComponentToModify().GetProxySpace(),
                                                 QorPLMTransactionReroute);
    {
        QORLinkPrivateServices::OnRerouteTransaction(true);
        const varnholt::ScopeExit end([] { QORLinkPrivateServices::OnRerouteTransaction(false); });
        for (const auto& manager : m_managers) {
            note(manager->CommitReroutes());
            manager->MarkComponentToModify();
        }
    }
    {
        // Unsets wait until all managers have done their reroutes, and each pass is announced
        // separately; the scope exit ends the announcement however the block is left.
        QORLinkPrivateServices::OnUnsetTransaction(true);
        const varnholt::ScopeExit end([] { QORLinkPrivateServices::OnUnsetTransaction(false); });
        for (const auto& manager : m_managers)
            note(manager->CommitUnsets());
    }
    note(transaction.Commit());
    return result;
}
