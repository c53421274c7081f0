/*
 * Binds managers whose choices belong together and judges whether they agree. Each manager added
 * is told its unit, and the unit later reads the managers' choices, either to compare them or to
 * write the selected proposals into a request.
 */
#include "varnholt/reroute/requests/QORTyxRerouteIntegrityUnitAssistant.h"

#include <algorithm>

using Unit = QORTyxRerouteIntegrityUnitAssistant;
using Manager = QORTyxEntityRerouteManager;

Unit::QORTyxRerouteIntegrityUnitAssistant(Manager& alone)
{
    // The flag follows the call because adding asserts that the unit is not fake; from then on no
    // other manager may join.
    AddManager(alone);
    m_fake = true;
}

void Unit::AddManager(Manager& manager)
{
    QOR_ASSERT_TEXT(!m_fake, "! _fake");
    // Adding the same manager twice has no effect, so it is listed once.
    if (manager.GetIntegrityUnit() == this)
        return;
    manager.SetIntegrityUnit(this);
    m_managers.push_back(&manager);
}

void Unit::AddChoicesToRequest(QORTyxRerouteRequest& request) const
{
    QORListPtrQORTyxRelationRerouteTransaction transactions;
    for (const Manager* const manager : m_managers) {
        // A manager without a selected proposal contributes nothing.
        if (const QORTyxProposedRerouteTarget* const proposal = manager->GetChoice().proposal)
            static_cast<void>(proposal->GetTransactions(transactions));  // always S_OK
    }
    for (const QORTyxRelationRerouteTransaction* const transaction : transactions) {
        if (transaction->GetType() == QORTyxRelationRerouteTransaction::RELATION)
            request.AddExplicitReroute(transaction->GetRelation(), transaction->GetTarget());
        else
            request.AddExplicitReroute(transaction->GetContext(), transaction->GetTarget(), true);
    }
}

HRESULT Unit::ForceConsistency()
{
    m_forced = true;
    return S_OK;
}

bool Unit::IsConsistent() const
{
    const auto allAre = [this](Manager::ManagerStatus status) {
        return std::ranges::all_of(m_managers, [&](const Manager* each) { return each->GetChoice().status == status; });
    };
    // One KEEP beside one REROUTE is inconsistent unless forced. A unit without managers is
    // consistent, as both tests hold for an empty list.
    return m_forced || allAre(Manager::KEEP) || allAre(Manager::REROUTE);
}
