#include "varnholt/naming/solvers/QORLinkBinder.h"

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkBound.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

#include <new>

VARNHOLT_DEFINE_POOLED(QORLinkBinder);

using Event = QORLinkSolverEvent;

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void Panic(const QORLinkSolver& binder, const char* reason,
                                                  const char* expression, QORTyxLinkError::Place place)
{
    QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, reason, expression, binder,
                                              QORTyxLinkError::Check::Always, place);
}

/// In line: a binder checks its state at every step, and the check nearly always holds.
[[gnu::always_inline]] inline void Require(bool holds, const QORLinkSolver& binder, const char* reason,
                                           const char* expression,
                                           QORTyxLinkError::Place place = QORTyxLinkError::Place::current())
{
    if (!holds) [[unlikely]]
        Panic(binder, reason, expression, place);
}

}  // namespace

QORLinkBinder::QORLinkBinder(QORRef<QORLinkStaticSolver> solver, bool synchronous, bool solveEntityOnBind)
    : m_solver(std::move(solver))
    , m_synchronous(synchronous)
    , m_solveEntityOnBind(solveEntityOnBind)
{
    if (!m_solver || m_solver->GetStatus() != Status::Bound)
        return;
    m_status = Status::Bound;
    if (synchronous && m_solver->IsSymbolRemoved() != S_OK)
        DropBinding();  // no handler would ever tell it
    else
        SetHandlerRegistration(true);
}

QORLinkBinder::QORLinkBinder(QORRef<QORLinkBound> bound)
    : m_status(Status::Bound)
    , m_synchronous(true)
    , m_solveEntityOnBind(false)
{
    QORLinkHandler& handler = bound->GetHandler();
    m_solver = std::move(bound);
    static_cast<void>(handler.AddBinder(this));  // always S_OK
}

QORLinkBinder::~QORLinkBinder()
{
    Require(m_status != Status::IsBinding, *this, "~QORLinkBinder: this solver should not be binding",
            "_State != QORLinkSolver::IsBinding");
    if (m_status != Status::Bound) {
        if (QORDocumentEntity* entity = m_listeners.Size() > 0 ? QORLinkBinder::GetDocumentEntity() : nullptr)
            entity->RemoveListener(*this, m_entityPlaces);
        return;
    }
    // The bound link holds both the handler that the binder is registered with and the entity that it listens to.
    const QORLinkBound& bound = BoundLink();
    if (m_synchronous)
        static_cast<void>(bound.GetHandler().RemoveBinder(this));  // always S_OK
    else
        SetFollowing(false);
    if (QORDocumentEntity* entity = m_listeners.Size() > 0 ? bound.QORLinkBound::GetDocumentEntity() : nullptr)
        entity->RemoveListener(*this, m_entityPlaces);
}

const QORLinkName& QORLinkBinder::Name() const
{
    return m_solver ? *m_solver : GetNullLinkName();
}

HRESULT QORLinkBinder::GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const
{
    record = QORTyxStreamInfo().Pack();
    return S_OK;
}

std::uint32_t QORLinkBinder::GetImplKey() const
{
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::FixSolverHKComputing))
        return Name().GetImplKey();
    return QORLinkBound::ImplKeyOf(GetPointedObject());
}

// Binding

HRESULT QORLinkBinder::BindSymbolicLink(QORIBindParameters* parameters, QORSymbolicLink*& link, bool* broken)
{
    link = nullptr;
    if (!m_solver)
        return E_FAIL;

    if (m_status == Status::Broken && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Bind_Cache_Activated)) {
        if (broken)
            *broken = true;
        return HR_LINKSOLVE_NoSuchUuid;
    }

    // Opening the pointed document runs foreign code, which may bind this solver again or let go of it.
    const QORLinkSolver_var keptAlive = this;
    const bool outermost = m_status == Status::NotBound || m_status == Status::Broken;
    if (outermost)
        m_status = Status::IsBinding;
    else if (m_status == Status::Bound)
        IsBound();
    const varnholt::ScopeExit endBinding([&] {
        if (outermost && m_status == Status::IsBinding)
            m_status = Status::NotBound;
    });

    const QORLinkStaticSolver_var solver = m_solver;
    bool isBroken = false;
    const HRESULT result = solver->Bind(parameters, link, isBroken);
    if (broken)
        *broken = isBroken;
    if (FAILED(result)) {
        link = nullptr;
        if (outermost)
            OnBindFailed(isBroken);
        QORTyxDebugLink::RegisterLinkSolveError(*this, result);
        return result;
    }

    Require(link, *this, "Succeed bind without associated symbolic", "CSL");
    if (m_status != Status::Bound) {
        // A listener told of the bind may remove the last link into the pointed document, whose removal would take
        // the symbolic link and its object from under this bind: the document stays until the bind is over.
        const varnholt::DocumentLock heldDocument(link->GetPointedDocument());
        const QORRef<QORSymbolicLink> heldLink = link;
        BindTo(*link, solver->GetUUID() == link->GetUUID());
    }
    return S_OK;
}

void QORLinkBinder::OnBindFailed(bool broken)
{
    Unbind();
    m_status = broken ? Status::Broken : Status::NotBound;
    if (broken)
        Notify({Event::When::Now, Event::Kind::Broken});
}

void QORLinkBinder::BindTo(QORSymbolicLink& link, bool sameUuid)
{
    const Event::Detail detail = sameUuid ? Event::Detail::None : Event::Detail::UuidChanged;
    Notify({Event::When::Before, Event::Kind::Bind, detail});

    m_solver = QORLinkStaticSolver::CreateBound(m_solver.Get(), link);
    m_status = Status::Bound;
    SetHandlerRegistration(true);
    if (QORDocumentEntity* entity = m_solveEntityOnBind ? m_solver->GetDocumentEntity() : nullptr) {
        if (QORDocument* document = m_solver->GetDocument())
            entity->Solve(document);
    }
    Notify({Event::When::After, Event::Kind::Bind, detail});
}

HRESULT QORLinkBinder::Bind(QORIBindParameters* parameters, QORBaseUnknown_var& object)
{
    QORSymbolicLink* link = nullptr;
    const HRESULT result = QORLinkBinder::BindSymbolicLink(parameters, link);
    object = link ? link->GetPointedObject() : nullptr;
    return result;
}

HRESULT QORLinkBinder::BindToLinkable(QORIBindParameters* parameters, QORILinkableObject_var& object)
{
    if (object)
        return E_INVALIDARG;
    QORBaseUnknown_var pointed;
    QOR_RETURN_IF_FAILED(QORLinkBinder::Bind(parameters, pointed));
    object = pointed;
    return object ? S_OK : E_FAIL;
}

HRESULT QORLinkBinder::BindToLinkable(QORILinkableObject_var& object)
{
    return BindToLinkable(QORBindParameters::GetInSessionBindParameters(), object);
}

HRESULT QORLinkBinder::BindLinkable(QORIBindParameters* parameters, QORILinkableObject** object)
{
    if (!object)
        return E_INVALIDARG;
    QORILinkableObject_var linkable;
    const HRESULT result = BindToLinkable(parameters, linkable);
    *object = linkable.Detach();
    return result;
}

HRESULT QORLinkBinder::GetStaticTarget(QORILinkableObject_var& object)
{
    object.Reset();
    return QORLinkBinder::BindToLinkable(object);
}

HRESULT QORLinkBinder::GetResultTarget(QORBaseUnknown_var& target, QORITyxFunction*, QORITyxProxySpecifications*,
                                       QORIBindParameters* parameters, ULRTargetType& type, QORError** error)
{
    if (error)
        *error = nullptr;
    QORILinkableObject_var linkable;
    const HRESULT result = BindToLinkable(parameters, linkable);
    if (linkable)
        target = linkable;
    type = linkable ? ULRTargetType::RealTarget : ULRTargetType::None;
    return result;
}

// Unbinding

bool QORLinkBinder::IsBound()
{
    const HRESULT symbol = m_solver ? m_solver->IsSymbolRemoved() : S_OK;
    if (symbol != S_FALSE)
        return symbol == S_OK;

    if (m_synchronous) {
        // Only a child's object may die without a word; a root's symbolic link is removed with its object.
        QORSymbolicLink* link = GetSymbolicLink();
        Require(link, *this, "internal status wrong!! unsolved solved object", "CSL");
        if (BoundLink().GetHandler().IsInvalidated())
            return false;  // the handler is telling its binders at this moment
        Require(link->GetClassType() == QORSymbolicLink::ClassType::Child, *this,
                "Object associated to synchronous solver has been removed", "CSL->GetClassType() == Child");
        link->remove();
    }
    Unbind();
    return false;
}

void QORLinkBinder::DropBinding()
{
    // The entity that bound links share is left for one of this solver's own.
    TakeSolver(QORLinkStaticSolver::CreateNotBound(m_solver.Get(), m_synchronous));
    m_status = Status::NotBound;
}

void QORLinkBinder::TakeSolver(QORRef<QORLinkStaticSolver> solver)
{
    QORDocumentEntity* const after = solver ? solver->GetDocumentEntity() : nullptr;
    const QORRef<QORDocumentEntity> before = QORLinkBinder::GetDocumentEntity();
    const bool moves = after != before.Get() && m_listeners.Size() > 0;
    // The binder listens to the new entity before it lets go of the old one, so that when memory runs out it is left
    // whole, with its former solver.
    if (moves && after)
        after->AddListener(*this, m_entityPlaces);
    m_solver = std::move(solver);
    if (moves && before)
        before->RemoveListener(*this, m_entityPlaces);
}

void QORLinkBinder::OnPointedDocumentChanged()
{
    if (m_status != Status::Bound)
        return;
    // The entity stands for the document that the link was bound into: the bound link of the document that it is in
    // now takes its place, of no table or of the same link table as before.
    QORSymbolicLink& link = *GetSymbolicLink();
    const QORRef<QORDocumentEntity> former = QORLinkBinder::GetDocumentEntity();
    QORDocIdTable* const table = former ? former->GetTable() : nullptr;
    if (!table) {
        try {
            TakeSolver(QORLinkStaticSolver::Create(link));
        } catch (const std::bad_alloc&) {
        }
        return;
    }
    // All that needs memory comes before the binder changes. When memory runs out, the binder stays whole on its former
    // entity, with its counts: stale, as a binder of a link table was before it followed its object.
    QORDocument* const document = link.GetPointedDocument();
    const bool listens = m_listeners.Size() > 0;
    QORRef<QORDocumentEntity> next;
    QORRef<QORLinkStaticSolver> solver;
    try {
        next = document ? table->FindOrCreate(link) : nullptr;
        if (!next || next == former)
            return;
        if (next->GetDocument() != document)
            next->Solve(document);
        solver = QORLinkStaticSolver::Create(link, table);
        if (!solver || solver->GetDocumentEntity() != next.Get())
            return;
        if (listens)
            next->AddListener(*this, m_entityPlaces);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The link table's counts through this solver follow it; the move itself lets no document go.
    const varnholt::DocumentLock heldFormer(former->GetDocument());
    try {
        if (QORDocumentProperty* linkTable = table->GetDocumentProperty())
            linkTable->MoveCounts(*this, *former, *next);
    } catch (const std::bad_alloc&) {
        if (listens)
            next->RemoveListener(*this, m_entityPlaces);
        return;
    }
    m_solver = std::move(solver);
    if (listens)
        former->RemoveListener(*this, m_entityPlaces);
}

void QORLinkBinder::OnSymbolicLinkRemoved()
{
    Require(m_status == Status::Bound, *this, "this solver should be solved", "_State == QORLinkSolver::Bound");
    const QORLinkSolver_var keptAlive = this;
    Notify({Event::When::Before, Event::Kind::Unload});
    DropBinding();
    Notify({Event::When::After, Event::Kind::Unload});
}

void QORLinkBinder::Unbind()
{
    if (m_status != Status::Bound)
        return;
    SetHandlerRegistration(false);
    OnSymbolicLinkRemoved();
}

void QORLinkBinder::ForgetBinding()
{
    if (m_status != Status::Bound)
        return;
    SetHandlerRegistration(false);
    DropBinding();
}

void QORLinkBinder::ResetBroken()
{
    if (m_status == Status::Broken && m_solver->ResetBrokenItem() == S_OK)
        m_status = Status::NotBound;
}

const QORLinkBound& QORLinkBinder::BoundLink() const
{
    Require(m_solver->GetStatus() == Status::Bound, *this, "This solver should be solved", "Symbol");
    return static_cast<const QORLinkBound&>(*m_solver);
}

void QORLinkBinder::SetHandlerRegistration(bool registered)
{
    if (!m_synchronous)
        return SetFollowing(registered);
    QORLinkHandler& handler = BoundLink().GetHandler();
    if (registered)
        static_cast<void>(handler.AddBinder(this));  // always S_OK
    else
        static_cast<void>(handler.RemoveBinder(this));  // always S_OK
}

void QORLinkBinder::SetFollowing(bool following)
{
    QORLinkHandler& handler = BoundLink().GetHandler();
    if (following)
        static_cast<void>(handler.AddFollower(this));  // a link invalidated meanwhile tells no follower
    else
        static_cast<void>(
            handler.RemoveFollower(this));  // one that an invalidation took out already is gone either way
}

// What is known of the target

QORBaseUnknown* QORLinkBinder::GetPointedObject() const
{
    const QORSymbolicLink* link = GetSymbolicLink();
    if (!link)
        return nullptr;
    QORBaseUnknown* object = link->GetPointedObject().Get();
    Require(object, *this, "this solver should be solved", "CBUImpl");
    return object;
}

QORSymbolicLink* QORLinkBinder::GetSymbolicLink() const
{
    return m_solver ? m_solver->GetSymbolicLink() : nullptr;
}

QORDocumentEntity* QORLinkBinder::GetDocumentEntity() const
{
    return m_solver ? m_solver->GetDocumentEntity() : nullptr;
}

QORDocument* QORLinkBinder::GetDocument() const
{
    return m_solver ? m_solver->GetDocument() : nullptr;
}

HRESULT QORLinkBinder::GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp)
{
    return GetSynchroStampOf(GetPointedObject(), version, stamp);
}

HRESULT QORLinkBinder::GetSynchroStampOf(QORBaseUnknown* object, QORQuvAny& version, QORQuvAny& stamp)
{
    if (const QORITyxLinkSynchroStamp_var stamped = object)
        return stamped->GetSynchroStamp(version, stamp);

    const QORITyxUpdate_var updated = object;
    if (!updated || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::UpdateStampAsUUID_QORITyxUpdate_Support))
        return E_FAIL;
    stamp = updated->GetUpdateStamp();
    version = QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility);
    return S_OK;
}

HRESULT QORLinkBinder::GetUniversalLinkResult(QORLinkSolver_var& result)
{
    result = this;
    return S_OK;
}

void QORLinkBinder::GetDelegateTypeName(QORUnicodeString& name) const
{
    name = "QORClovDelegate";
}

void QORLinkBinder::SetId(_SHAREDSEQUENCE_octet id)
{
    QOR_ASSERT_TEXT(!m_id, "_Id == NULL");
    m_id = std::make_unique<_SEQUENCE_octet>(id);
    QORTyxDebugLink::TraceTPOIdCouple(*this, nullptr);
}

const _SEQUENCE_octet& QORLinkBinder::GetId() const
{
    QOR_ASSERT_TEXT(m_id, "_Id");
    return *m_id;
}

// Listeners

HRESULT QORLinkBinder::AddListener(QORLinkSolverListener* listener)
{
    QOR_ASSERT_TEXT(listener, "IU");  // the caller's contract
    // The listener joins, and the binder listens to its entity, both or neither.
    QORDocumentEntity* const entity = m_listeners.Size() == 0 ? GetDocumentEntity() : nullptr;
    bool listens = false;
    try {
        if (entity) {
            entity->AddListener(*this, m_entityPlaces);
            listens = true;
        }
        m_listeners.Insert(listener);
    } catch (const std::bad_alloc&) {
        if (listens)
            entity->RemoveListener(*this, m_entityPlaces);
        return E_OUTOFMEMORY;
    }

    if (m_status == Status::Bound)
        listener->OnEvent(*this, {Event::When::Now, Event::Kind::Bind});
    else if (m_status == Status::Broken)
        listener->OnEvent(*this, {Event::When::Now, Event::Kind::Broken});
    return S_OK;
}

HRESULT QORLinkBinder::RemoveListener(QORLinkSolverListener* listener)
{
    Require(m_listeners.Remove(listener), *this, "this listener can not be removed", "res == 1");
    if (QORDocumentEntity* entity = m_listeners.Size() == 0 ? GetDocumentEntity() : nullptr)
        entity->RemoveListener(*this, m_entityPlaces);
    return S_OK;
}

std::vector<QORLinkSolverListener*> QORLinkBinder::GetListeners() const
{
    return m_listeners.ToVector<QORLinkSolverListener>();
}

void QORLinkBinder::Notify(const QORLinkSolverEvent& event)
{
    // A listener may leave, or remove another one, while it hears the event: one that left hears no more.
    for (QORLinkSolverListener* listener : m_listeners.ToVector<QORLinkSolverListener>()) {
        if (m_listeners.Locate(listener))
            listener->OnEvent(*this, event);
    }
}

void QORLinkBinder::NotifyChange(bool before)
{
    Notify({before ? Event::When::Before : Event::When::After, Event::Kind::Rename});
}

void QORLinkBinder::OnDocIdChange(bool before)
{
    if (m_listeners.Size() == 0)
        return;
    if (before)
        ResetBroken();
    NotifyChange(before);
}
