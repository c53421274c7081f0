// How a link moves to another target, and how it is copied for another source.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

bool QORTyxLinkImpl::ApplyUniversalLink(QORTyxUniversalLinkImpl& target)
{
    if (target.IsEmpty())
        return true;

    const QORTyxRelationMetaData& metaData = GetRelationMetaData();
    const QORLinkSolver_var formerSolver = m_solver;
    QORSymbolProperty* const formerSymbol = m_symbol;
    Unsubscribe();
    Unregister();
    const bool wasCountedAsBound = std::exchange(m_countedAsBound, false);

    TakeSolverFrom(target, metaData);
    m_voLegacy = target.GetVOLegacy();
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    static_cast<void>(QORTyxLinkProtectedServices::UpdateSymbolForOldRetrieveAll(this, formerSymbol));

    // The new symbol is counted first, so that a document which both targets lie in does not leave the session.
    UpdateSymbolReference(QORLinkRefMode::Persistent, 1, m_symbol);
    Subscribe();
    if (wasCountedAsBound)
        UpdateSymbolReference(QORLinkRefMode::Session, -1, formerSymbol);
    UpdateSymbolReference(QORLinkRefMode::Persistent, -1, formerSymbol);
    return m_solver == formerSolver;
}

void QORTyxLinkImpl::RefreshBundle()
{
    QORTyxBundle* const bundle = m_relation ? RequireBehavior().GetBundle(m_factory) : nullptr;
    if (bundle == m_bundle)
        return;
    if (m_bundle)
        m_bundle->RemoveEntry(*this);
    m_bundle = bundle;
    if (m_bundle)
        m_bundle->Register(*this);
}

HRESULT QORTyxLinkImpl::SetNewTarget(QORTyxUniversalLinkImpl& target)
{
    QORTyxLinkSource& source = RequireValidAndLoaded();
    QOR_ASSERT(QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Reorder_SetNewTarget));
    const QORTyxSRAttributes attributes = RawGetSRAttributes();
    const QORTyxRelationInterface* const formerRelation = m_relation;
    const QORComponentId formerComponent = GetPointedComponentId();
    QORTyxComponentLinkTable* const table = m_table ? m_table : QORTyxComponentLinkTable::GetLinkTable(source, true);
    const bool wasRegisterable = table && table->IsLinkRegisterable(*this);

    const bool sameSolver = ApplyUniversalLink(target);
    if (!target.GetTargetPLMID().IsNull()) {
        // A target known in the repository is bound before its relation is moved to it.
        ComputeResolution(nullptr);
        if (table)
            table->OnLinkTargetChanged(*this, target, wasRegisterable);
    } else {
        if (table)
            table->OnLinkTargetChanged(*this, target, wasRegisterable);
        if (sameSolver && m_relation && !HasNoStaticTarget())
            ForgetBinding();  // the same name now stands in another component; a new solver may be shared
        RefreshSolverContext();
        ComputeResolution(nullptr);
    }

    RefreshBundle();
    // Already reported: a link that takes no attributes logs its refusal.
    if (!attributes.empty())
        static_cast<void>(RawSetSRAttributes(attributes));
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    if (NeedsOldRetrieveAll())
        static_cast<void>(QORTyxLinkProtectedServices::RegisterForOldRetrieveAll(this));

    const bool unchanged = sameSolver && m_relation == formerRelation && GetPointedComponentId() == formerComponent;
    if (!unchanged || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::GetExternalTansaction))
        source.OnReroute(*this, *this);
    return S_OK;
}

QORTyxUniversalLinkImpl::Ref QORTyxLinkImpl::MakeUniversalLinkFor(const QORTyxLinkSource& source) const
{
    QORComponentId component = GetPointedComponentId();
    if (!m_relation && !m_symbol && m_table)
        component = m_table->ComponentId();
    QORTyxSynchroAttributes attributes;
    static_cast<void>(GetAttributesUsedForSynchro(attributes));  // a link without a relation has none
    const bool towardDocument = !m_table && m_solver && m_solver->GetDocument() != source.GetPointingDocument();

    QORTyxUniversalLinkImpl::Ref target =
        QORTyxUniversalLinkImpl::CreateUniversalLinkFromSolver(m_solver.Get(), component, attributes, towardDocument);
    target->SetVOLegacy(m_voLegacy);
    return target;
}

QORTyxLinkImpl* QORTyxLinkImpl::Clone(QORTyxLinkSource& source, bool garbaged) const
{
    QORTyxLinkFactory* const factory = QORTyxLinkFactory::GetFactoryOfDocument(*source.GetPointingDocument());
    if (!factory)
        return nullptr;

    const QORTyxSRAttributes attributes = RawGetSRAttributes();
    const bool sameDocument = factory == &m_factory;
    QORTyxLinkImpl* copy = nullptr;
    if (sameDocument && garbaged) {
        copy = CloneKeepingId(source);
    } else {
        copy = factory->CreateTicket(*MakeUniversalLinkFor(source), source,
                                     sameDocument ? m_stamp.Get() : QORTyxSynchroStamp::Unsynchronized());
        if (copy && garbaged)
            static_cast<void>(copy->Garbage());  // always S_OK
    }
    // Already reported: a link that takes no attributes logs its refusal.
    if (copy && !attributes.empty())
        static_cast<void>(copy->RawSetSRAttributes(attributes));
    return copy;
}
