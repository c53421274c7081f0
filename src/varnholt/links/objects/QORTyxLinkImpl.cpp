// The life of a link: how it is made, garbaged, restored and destroyed, and how it follows its solver.

#include "varnholt/links/objects/QORTyxLinkImpl.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <new>

VARNHOLT_DEFINE_POOLED(QORTyxLinkImpl);

using Retrieval = QORTyxLinkProtectedServices;

namespace {

void TraceLifeCycle(const char* operation, unsigned id)
{
    if (QORTyxXmlTraces::IsActive() && QORTyxXmlTraces::IsAliasRequested("TICKET_LC"))
        QORTyxXmlTraces::GetTyxXmlTracer("Links", varnholt::trace::kInfo, InfoMessage())
            << operation << " on link, ID: " << id << "." << EndXmlMessage;
}

void CheckReplacement(QORTyxLinkPointingBehavior& current, const QORTyxLinkSource* pSource)
{
    QOR_ASSERT(pSource);
    const QORTyxLinkSource* const loaded = current.GetSource();
    QOR_ASSERT_TEXT(!loaded || loaded->IsEquivalentTo(*pSource),
                    "changeForEquivalentSource || preExistingSource == NULL");
    if (current.GetType() != pSource->GetType()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(QORTyxLinkError::Usage, "Wrong link type",
                                                    "_pPointingBehavior->GetType() == pSource->GetType()", *pSource);
    }
}

}  // namespace

QORTyxLinkImpl::QORTyxLinkImpl(unsigned id, QORTyxLinkFactory& factory, const QORTyxSynchroStamp& stamp,
                               QORTyxVOLegacy voLegacy)
    : QORTyxLinkInterface(id, factory, stamp, voLegacy)
{
}

QORTyxLinkImpl::QORTyxLinkImpl(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp&& stamp,
                               QORTyxVOLegacy voLegacy)
    : QORTyxLinkInterface(id, factory, std::move(stamp), voLegacy)
{
}

void QORTyxLinkImpl::TakeSolverFrom(QORTyxUniversalLinkImpl& target, const QORTyxRelationMetaData& metaData)
{
    target.SetLinkMetaData(metaData);
    m_solver = target.GetSymbolAndSolver(m_factory, m_symbol);
}

QORTyxLinkImpl* QORTyxLinkImpl::CreateNew(unsigned id, QORTyxLinkFactory& factory, QORTyxUniversalLinkImpl& target,
                                          QORTyxLinkSource& source, const QORTyxSynchroStamp& stamp)
{
    std::unique_ptr<QORTyxLinkImpl> made(new QORTyxLinkImpl(id, factory, stamp, target.GetVOLegacy()));
    made->TakeSolverFrom(target, *source.GetPrivateLinkMetaData().GetRelationMetaData());
    // Unless whoever took the index counts it, the new link counts as a link below: when it binds as it subscribes,
    // that count is taken with the count of a bound link, in one change of the symbol.
    made->m_countsAsLinkWhenBound = !target.IsBindingDeferred();
    made->SetPointingBehavior(source, true, true);
    made->m_countsAsLinkWhenBound = false;

    QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(source, true);
    if (table && FAILED(table->OnLinkCreated(*made, target))) {
        made->SetCountedAsLink(false);  // first, so that the symbol goes through the counts that it had before
        made->SetCountedAsBound(false);
        made->LeaveSource();
        return nullptr;
    }

    QORTyxLinkImpl* const link = Enter(std::move(made), QORTyxLinkFactory::LCS::NewLink);
    if (target.IsBindingDeferred()) {
        link->m_countedAsLink = true;  // by whoever took the index
    } else {
        link->SetCountedAsLink(true);
        if (!link->IsBoundWithoutFurtherWork())
            link->ComputeResolution(nullptr);
    }
    return link;
}

QORTyxLinkImpl* QORTyxLinkImpl::CreateRead(unsigned id, QORTyxLinkFactory& factory, QORTyxUniversalLinkImpl& target,
                                           QORTyxComponentLinkTable* table, QORTyxLinkPointingBehavior& behavior,
                                           QORTyxSynchroStamp stamp, HRESULT* result)
{
    std::unique_ptr<QORTyxLinkImpl> made(new QORTyxLinkImpl(id, factory, std::move(stamp), target.GetVOLegacy()));
    made->m_solver = target.GetSymbolAndSolver(factory, made->m_symbol);
    made->m_countedAsLink = true;
    made->SetPointingBehavior(behavior, true, false);

    const HRESULT rc = table ? table->OnLinkUnmarshalled(*made, target.GetRegistrationValue(), !result) : S_OK;
    if (result)
        *result = FAILED(rc) ? rc : S_OK;
    else
        QOR_ASSERT(SUCCEEDED(rc));
    return FAILED(rc) ? nullptr : Enter(std::move(made), QORTyxLinkFactory::LCS::UnstreamedLink);
}

QORTyxLinkImpl* QORTyxLinkImpl::CloneKeepingId(QORTyxLinkSource& source) const
{
    std::unique_ptr<QORTyxLinkImpl> made(new QORTyxLinkImpl(m_id, m_factory, m_stamp.Get(), m_voLegacy));
    made->m_solver = m_solver;
    made->m_symbol = m_symbol;
    // The solver of a link in a component takes that link's relation as its context, so it cannot be shared.
    if (m_solver && m_table)
        made->TakeSolverFrom(*MakeUniversalLinkFor(source), *source.GetPrivateLinkMetaData().GetRelationMetaData());
    made->SetPointingBehavior(source, true, false);
    if (QORTyxComponentLinkTable* table = QORTyxComponentLinkTable::GetLinkTable(source, true)) {
        // Reported there; the copy then stays out of the table.
        static_cast<void>(table->OnLinkUnmarshalled(*made, GetRelationId(), true));
    }

    made->m_locksSymbol = made->m_symbol && SUCCEEDED(made->m_symbol->AddRefForLock());
    made->m_state = LifeCycleState::Garbaged;
    made->m_contextualLink = m_contextualLink;
    QORTyxLinkImpl* const copy = Enter(std::move(made), QORTyxLinkFactory::LCS::GarbagedCopy);
    if (copy->m_table) {
        copy->m_table->OnLinkGarbaged(*copy);
        copy->m_tableKnowsGarbaged = true;
    }
    return copy;
}

bool QORTyxLinkImpl::NeedsOldRetrieveAllHere() const
{
    return m_behavior && m_behavior->GetSource() && (!m_table || (!m_relation && m_symbol));
}

QORTyxLinkImpl* QORTyxLinkImpl::Enter(std::unique_ptr<QORTyxLinkImpl> made, QORTyxLinkFactory::LCS context)
{
    QORTyxLinkImpl* const link = made.get();
    QOR_ASSERT_TEXT(!link->m_symbol || (!link->m_relation && link->m_voLegacy == QORTyxVOLegacy::VO_None),
                    "!(_Relation && _Symbol) && !((_voLegacy != QORTyxUniversalLinkImpl::VO_None) && _Symbol)");
    if (link->m_relation || link->m_symbol)
        link->m_bundle = link->RequireBehavior().GetBundle(link->m_factory);
    if (link->m_solver && link->NeedsOldRetrieveAllHere()) {
        const bool isImport = link->IsImportLink();
        // The retrieve-all register fails only while it is switched off, and keeps no link then.
        if (!isImport || link->m_solver->GetStatus() != QORLinkSolver::Status::Bound)
            static_cast<void>(Retrieval::RegisterNewForOldRetrieveAll(*link, isImport));
    }
    link->m_factory.Register(std::move(made), context);
    return link;
}

QORTyxLinkImpl::~QORTyxLinkImpl()
{
    for (Watch* watch = m_watch; watch; watch = watch->m_outer)
        watch->m_link = nullptr;
    Retrieval::LeaveOldRetrieveAll(*this);

    // Mostly the source let go of the link before, and took the behaviour with it.
    if (const QORRef<QORTyxLinkSource> source = m_behavior ? m_behavior->GetSource() : nullptr) {
        if (varnholt::IsDefined<"TYX_PROHIBIT_SPEC_RUBBISH">())
            QORTyxLinkError::QORTyxBrokenContratPanic(
                QORTyxLinkError::Internal, "Unexpected non removed ticket on closing document", "FALSE", *this);
        LeaveSource(*source);
        if (m_state == LifeCycleState::Garbaged && !IsDocumentBeingRemoved())
            source->OnUnset(*this);
    }
    if (m_locksSymbol)  // mostly unlocked already, as a link that ends with its source is
        UnlockSymbol();
    if (m_table)
        m_table->OnLinkDeleted(*this);
}

void QORTyxLinkImpl::CheckInvariants() const
{
    QOR_ASSERT_TEXT(!m_relation || !m_symbol, "!_Relation || !_Symbol");
    QOR_ASSERT_TEXT(m_solver || !m_symbol, "_Solver() || !_Symbol");
}

QORTyxLinkSource& QORTyxLinkImpl::RequireValidAndLoaded() const
{
    CheckInvariants();
    QORTyxLinkSource& source = RequireSource();
    QOR_ASSERT_TEXT(m_state == LifeCycleState::Valid, "Valid == _State");
    return source;
}

QORTyxLinkSource& QORTyxLinkImpl::RequireSource() const
{
    QORTyxLinkSource* const source = m_behavior ? m_behavior->GetSource() : nullptr;
    QOR_ASSERT_TEXT(source, "pSource");
    return *source;
}

QORTyxLinkPointingBehavior& QORTyxLinkImpl::RequireBehavior() const
{
    QOR_ASSERT_TEXT(m_behavior, "_pPointingBehavior");
    return *m_behavior;
}

bool QORTyxLinkImpl::IsDocumentBeingRemoved() const
{
    const QORDocument* const document = m_factory.GetDocumentProperty().GetDocument();
    return !document || document->IsUnderRemove();
}

bool QORTyxLinkImpl::IsImportLink() const
{
    // As GetPointingLinkType, asking the behaviour only once.
    return m_behavior && m_behavior->GetType() == QORTyxLinkPointingBehavior::kImportLink;
}

HRESULT QORTyxLinkImpl::GetDisplayName(QORUnicodeString& name) const
{
    return RequireBehavior().GetDisplayName(name);
}

unsigned QORTyxLinkImpl::GetContainerId() const
{
    return RequireBehavior().GetContainerId(m_factory);
}

bool QORTyxLinkImpl::IsSynchronizable() const
{
    return RequireBehavior().IsSynchronizable();
}

HRESULT QORTyxLinkImpl::HasPersistentHome() const
{
    CheckInvariants();
    return YesOrNo(m_symbol || m_relation);
}

HRESULT QORTyxLinkImpl::IsWithoutRelation() const
{
    CheckInvariants();
    return YesOrNo(!m_relation);
}

void QORTyxLinkImpl::SetPointingBehavior(QORTyxLinkPointingBehavior& behavior, bool notifySource, bool subscribe)
{
    QORTyxLinkSource* const source = behavior.GetSource();
    if (m_behavior)
        CheckReplacement(*m_behavior, source);
    m_behavior = &behavior;

    if (source && notifySource)
        source->OnLinkAttached(*this);
    if (source && subscribe) {
        RequireValidAndLoaded();
        Subscribe();
    }
}

void QORTyxLinkImpl::Subscribe()
{
    if (!m_solver || std::exchange(m_subscribed, true))
        return;
    if (m_solver->GetStatus()
        != QORLinkSolver::Status::Bound) {  // the target may have left while the link did not listen
        Unregister();
        SetCountedAsBound(false);
    }
    if (FAILED(m_solver->AddListener(this))) {
        m_subscribed = false;  // memory ran out: the link does not listen, and so need not leave
        throw std::bad_alloc();
    }
}

void QORTyxLinkImpl::Unsubscribe()
{
    // Always S_OK: the solver reports a listener that it did not have.
    if (std::exchange(m_subscribed, false))
        static_cast<void>(m_solver->RemoveListener(this));
}

bool QORTyxLinkImpl::Unregister()
{
    const QORRef<QORLinkHandler> handler = std::exchange(m_registeredWith, nullptr);
    if (!handler)
        return false;
    if (QORSymbolicLink* target = handler->GetSymbolicLink())
        static_cast<void>(target->RemoveInverseLink(this));  // a link not registered there is gone either way
    // A path without a last element keeps no ticket to take out.
    if (std::exchange(m_hasPathTicket, false))
        static_cast<void>(m_solver->ForwardPathOperationB(this));
    return true;
}

void QORTyxLinkImpl::SetCountedAsLink(bool counted)
{
    if (m_countedAsLink == counted)
        return;
    UpdateSymbolReference(QORLinkRefMode::Persistent, counted ? 1 : -1, m_symbol);  // first: it may run out of memory
    m_countedAsLink = counted;
}

void QORTyxLinkImpl::SetCountedAsBound(bool counted)
{
    if (std::exchange(m_countedAsBound, counted) == counted)
        return;
    if (counted && m_countsAsLinkWhenBound && !m_countedAsLink && m_symbol && m_symbol->CountsBothAsEach()) {
        m_countedAsLink = true;
        UpdateSymbolReference(QORLinkRefMode::Both, 1, m_symbol);
        return;
    }
    UpdateSymbolReference(QORLinkRefMode::Session, counted ? 1 : -1, m_symbol);
}

void QORTyxLinkImpl::UnlockSymbol()
{
    if (!std::exchange(m_locksSymbol, false))
        return;
    // The last unlock asks for the pointed document's removal, which would take an unlocked pointing one with it.
    const QORRef<QORDocument> pointing = IsDocumentBeingRemoved() ? nullptr : &m_factory.GetDocument();
    if (pointing)
        pointing->AddRefForLock();
    try {
        static_cast<void>(m_symbol->ReleaseForLock());  // cannot fail: this link holds a lock on the symbol
    } catch (const std::bad_alloc&) {
        // The lock is gone; the removal that it asked for ran out of memory, so the pointed document stays in
        // session, as one that something else holds does, until the session ends. A link that goes for good unlocks
        // on the way out of its source, which cannot answer a failure.
    }
    if (pointing)
        pointing->ReleaseForLock(false);
}

void QORTyxLinkImpl::OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event)
{
    QOR_ASSERT_TEXT(m_solver == &solver, "_Solver() == pSolver");
    const bool before = event.when == QORLinkSolverEvent::When::Before;
    if (event.kind == QORLinkSolverEvent::Kind::Bind && !before)
        OnTargetBound();
    else if (event.kind == QORLinkSolverEvent::Kind::Unload && before)
        OnTargetLeaving();
    else if (event.kind == QORLinkSolverEvent::Kind::Unload)
        RefreshSolverContext();
}

void QORTyxLinkImpl::OnTargetBound()
{
    SetCountedAsBound(true);
    if (!HasNoStaticTarget()) {
        QORSymbolicLink* const target = m_solver->GetSymbolicLink();
        QOR_ASSERT_TEXT(target, "CSL");
        if (m_registeredWith)
            Unregister();
        static_cast<void>(target->AddInverseLink(this));  // a link registered there already stays so
        m_registeredWith = target->GetHandler();
        // Most names have no path of objects whose last element keeps a ticket of the link: the solver of such a name
        // is not asked again when the link leaves the target. Only the name of a virtual object has such a path, and a
        // bound solver has its target's name: a target named otherwise spares asking the solver at all.
        m_hasPathTicket = target->IsVOLocator() && m_solver->ForwardPathOperationA(this) != S_FALSE;
    }
    // The source hears first, while the link is still where the retrieve-all finds it; it may remove the link.
    const Watch watch(*this);
    if (QORTyxLinkSource* source = GetSource())
        source->OnBind(*this);
    if (!watch.IsDestroyed() && IsImportLink() && NeedsOldRetrieveAll())
        static_cast<void>(Retrieval::RemoveForOldRetrieveAll(this));  // one not registered is gone either way
}

void QORTyxLinkImpl::OnTargetLeaving()
{
    Unregister();
    if (IsDocumentBeingRemoved())
        return;
    SetCountedAsBound(false);
    const Watch watch(*this);
    if (QORTyxLinkSource* source = GetSource())
        source->OnUnload(*this);
    if (!watch.IsDestroyed() && IsImportLink() && NeedsOldRetrieveAll())
        static_cast<void>(Retrieval::RegisterForOldRetrieveAll(this));  // fails only while the register is off
}

void QORTyxLinkImpl::RefreshSolverContext()
{
    QORLinkStaticSolver* const staticSolver = m_solver ? m_solver->GetStaticSolver() : nullptr;
    if (!staticSolver)
        return;
    if (m_relation)
        staticSolver->SetRelationalContext(*m_relation);
    else if (m_table && !m_symbol)
        staticSolver->PushContextComponent(m_table->ComponentId(), false);
    else
        staticSolver->PushContextComponent(
            {}, m_table && GetSource() && QORTyxIsInGubINZilStream(GetSource()->GetPointingDocument()) != S_OK);
}

HRESULT QORTyxLinkImpl::ResetBinding()
{
    m_bindSimulated = false;
    if (m_solver)
        m_solver->Unbind();
    else
        OnTargetLeaving();
    return S_OK;
}

void QORTyxLinkImpl::SetComponentLinkTable(QORTyxComponentLinkTable& table)
{
    QOR_ASSERT_TEXT(!m_table, "!_CLT");
    m_table = &table;
    RefreshSolverContext();
}

void QORTyxLinkImpl::OnComponentLinkTableDeleted()
{
    QOR_ASSERT_TEXT(m_table, "_CLT");
    m_table = nullptr;
    m_relation = nullptr;
    m_tableKnowsGarbaged = false;
}

void QORTyxLinkImpl::ResetComponentLinkTable()
{
    OnComponentLinkTableDeleted();
    RefreshSolverContext();
}

void QORTyxLinkImpl::SetRelation(QORTyxRelationInterface& relation)
{
    QOR_ASSERT_TEXT(!m_relation, "!_Relation");
    m_relation = &relation;
    RefreshSolverContext();
}

void QORTyxLinkImpl::ResetRelation()
{
    m_relation = nullptr;
    RefreshSolverContext();
}

void QORTyxLinkImpl::SetSymbol(QORTyxLinkFactory& factory, QORSymbolProperty* symbol)
{
    if (symbol == m_symbol)
        return;
    QOR_ASSERT_TEXT(&factory == &m_factory, "&_Factory == &LF");
    QOR_ASSERT_TEXT(m_solver, "_Solver");

    UnlockSymbol();
    QORSymbolProperty* const former = std::exchange(m_symbol, symbol);
    if (m_countedAsLink) {
        const QORLinkRefMode counts = m_countedAsBound ? QORLinkRefMode::Both : QORLinkRefMode::Persistent;
        UpdateSymbolReference(counts, 1, symbol);
        UpdateSymbolReference(counts, -1, former);
    }
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    static_cast<void>(Retrieval::UpdateSymbolForOldRetrieveAll(this, former));
}

void QORTyxLinkImpl::MoveToLog()
{
    m_state = LifeCycleState::Garbaged;
    m_bindSimulated = false;
    m_factory.OnTicketGarbaged(*this);
}

HRESULT QORTyxLinkImpl::Garbage()
{
    TraceLifeCycle("GARBAGE", m_id);
    QORTyxLinkSource& source = RequireValidAndLoaded();
    m_factory.MakeRoomToMove(*this);

    // The lock keeps the pointed document in session for the undo that may follow.
    m_locksSymbol = m_symbol && SUCCEEDED(m_symbol->AddRefForLock());
    Unsubscribe();
    const bool wasBound = Unregister();
    SetCountedAsBound(false);
    MoveToLog();
    SetCountedAsLink(false);

    if (m_table) {
        m_table->OnLinkGarbaged(*this);
        m_tableKnowsGarbaged = true;
    }
    if (wasBound && !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::GetExternalTansaction))
        source.OnUnload(*this);
    return S_OK;
}

HRESULT QORTyxLinkImpl::GarbageWithoutUnbind()
{
    RequireValidAndLoaded();
    m_factory.MakeRoomToMove(*this);
    MoveToLog();
    Unsubscribe();
    return S_OK;
}

HRESULT QORTyxLinkImpl::Restore()
{
    TraceLifeCycle("RESTORE", m_id);
    QOR_ASSERT_TEXT(m_state == LifeCycleState::Garbaged, "_State == Garbaged");
    QOR_ASSERT(GetSource());
    m_factory.MakeRoomToMove(*this);

    // Up to its filing among the valid links, each step may run out of memory: the link then goes back to where it
    // was, garbaged, counted as no link and holding its lock, so that the restore can be made again. A solver that
    // bound meanwhile stays bound.
    SetCountedAsLink(true);
    try {
        RefreshSolverContext();
        HRESULT bound = S_OK;
        if (!HasNoStaticTarget() && m_solver->GetStatus() != QORLinkSolver::Status::Bound) {
            QORBaseUnknown_var target;
            bound = m_solver->Bind(QORBindParameters::GetInSessionBindParameters(), target);
        }

        m_state = LifeCycleState::Valid;
        QOR_ASSERT_TEXT(FAILED(bound) || !m_symbol || bound == S_OK, "FAILED(rc) || !_Symbol || rc == S_OK");
        RefreshSolver();
        Subscribe();
        m_factory.OnTicketRestored(*this);
    } catch (...) {
        Unsubscribe();
        m_state = LifeCycleState::Garbaged;
        SetCountedAsLink(false);
        throw;
    }
    UnlockSymbol();
    if (m_table && std::exchange(m_tableKnowsGarbaged, false))
        m_table->OnLinkRestored(*this);

    if (m_solver && IsImportLink() && NeedsOldRetrieveAll() && !m_solver->IsBound())
        static_cast<void>(Retrieval::RegisterForOldRetrieveAll(this));  // fails only while the register is off
    if (HasNoStaticTarget())
        ComputeResolution(nullptr);
    return S_OK;
}

void QORTyxLinkImpl::LeaveSource()
{
    LeaveSource(RequireSource());
}

// In line: every link of a document that ends with its source comes this way.
inline void QORTyxLinkImpl::LeaveSource(QORTyxLinkSource& source)
{
    Unsubscribe();
    Unregister();
    source.OnLinkUnavailable(*this);
    m_behavior = nullptr;
}

HRESULT QORTyxLinkImpl::Remove()
{
    const QORRef<QORTyxLinkSource> source(&RequireSource());
    if (IsDocumentBeingRemoved()) {
        UnlockSymbol();
        LeaveSource();
        return E_FAIL;
    }

    Unsubscribe();
    Unregister();
    SetCountedAsBound(false);
    m_state = LifeCycleState::Garbaged;
    SetCountedAsLink(false);
    if (m_table)
        m_table->OnLinkRemoved(*this);

    const std::unique_ptr<QORTyxLinkInterface> self = m_factory.Forget(*this);
    LeaveSource();
    source->OnUnset(*this);
    return S_OK;
}

HRESULT QORTyxLinkImpl::Unload()
{
    QORTyxLinkSource& source = RequireSource();
    m_bindSimulated = false;
    if (m_state == LifeCycleState::Garbaged)
        return Remove();

    // The document may still be saved, and the link with it.
    QORRef<QORTyxLinkVirtualSource> standIn;
    if (!IsDocumentBeingRemoved()) {
        QORUnicodeString displayName;
        static_cast<void>(source.GetDisplayName(displayName));  // a source without a name leaves the stand-in nameless
        standIn = QORMakeRef<QORTyxLinkVirtualSource>(0, displayName, source.IsSynchronizable(), 0, source.GetType());
    }
    LeaveSource(source);
    m_behavior = standIn;
    return S_OK;
}

HRESULT QORTyxLinkImpl::UnloadForGood()
{
    // A contextual link and a component's link table still know the link, and a garbaged one is left to Remove.
    if (m_state != LifeCycleState::Valid || m_contextualLink || m_table || !m_factory.LinksEndWithTheirSources())
        return Unload();

    // The document's link table would destroy it soon, far from now in a large document, when it is cold again. No
    // other document is told of anything in between, so it goes now, with the solver that only it holds and that
    // solver's place in the target. Such a solver lets go of its listeners as it goes: the link need not leave them.
    if (m_solver && m_solver->GetReferenceCount() == 1)
        m_subscribed = false;
    LeaveSource(RequireSource());
    const std::unique_ptr<QORTyxLinkInterface> self = m_factory.ForgetValid(*this, m_id, m_bundle);
    return S_OK;
}
