#include "varnholt/naming/link_table/QORSymbolProperty.h"

#include "varnholt/base/reporting/QORTyxDebugLink.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/services/QORTyxLifeCyclePointedObject.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/storage/properties/QOROctetArray.h"
#include "varnholt/virtual_objects/paths/QORTyxVO.h"

using enum QORLinkCountKind;

QOR_ANSWERS(QORSymbolProperty, QORISymbolProperty);

QORSymbolProperty::QORSymbolProperty(QORLinkSolver& solver, const QORTyxRelationMetaData& metaData, bool pointedToSave,
                                     QORDocumentProperty& table)
    : m_solver(&solver)
    , m_table(&table)
    , m_metaData(&metaData)
    , m_pointedToSave(pointedToSave)
{
    if (QORDocumentEntity* entity = GiveDocumentEntity(); entity && pointedToSave)
        entity->SetPointedToSave();
    CheckStreamRole();
}

QORSymbolProperty::~QORSymbolProperty()
{
    QOR_ASSERT_TEXT(m_isRemoved, "_IsRemoved");
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    static_cast<void>(QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(this));
}

// A document that is a component's stream points at other documents through relations. Only older-generation data may
// still hold symbols for them, and those never resolve.
void QORSymbolProperty::CheckStreamRole()
{
    const QORTyxDocumentSD* descriptor = QORTyxWDoc::GetDocumentSD(m_table->GetDocument());
    QORDocumentEntity* entity = descriptor ? GiveDocumentEntity() : nullptr;
    if (!entity || entity->GetCatalogStatus() == QORDocumentEntity::TypeKind::Catalog)
        return;
    if (descriptor->GetRole() != tyx_cst().ZYREXGubINZil) {
        QORQuvError(__FILE__, __LINE__, "TYXSymb01", "Invalid Symbol Creation ");
        m_isInUnexpectedRole = true;
    }
    m_solver->GetStaticSolver()->PushContextComponent(QORComponentId(), true);
}

void QORSymbolProperty::remove()
{
    if (m_isRemoved)
        return;
    // The retrieve-all register fails only while it is switched off, and keeps no link then.
    static_cast<void>(QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(this));
    m_isRemoved = true;
    m_solver.Reset();
    m_table = nullptr;
    if (const std::unique_ptr<QORTyxLifeCyclePointedObject> holder = std::move(m_lockHolder)) {
        while (holder->GetLockCount() > 0)
            holder->ReleaseForLock();
    }
    Release();
}

QORLinkSolver* QORSymbolProperty::GetSolver() const
{
    return m_solver.Get();
}

QORDocument* QORSymbolProperty::GetDocument() const
{
    return m_solver ? m_solver->GetDocument() : nullptr;
}

QORDocumentEntity* QORSymbolProperty::GiveDocumentEntity() const
{
    return m_solver ? m_solver->GetDocumentEntity() : nullptr;
}

QORSymbolicLink* QORSymbolProperty::GiveSymbolicLink() const
{
    return m_solver ? m_solver->GetSymbolicLink() : nullptr;
}

void QORSymbolProperty::SetIndex(int index)
{
    QOR_ASSERT_TEXT(m_index == 0, "_Index==0");
    m_index = index;
}

HRESULT QORSymbolProperty::GetPointedFileName(QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORSymbolProperty::GetName_B(_SEQUENCE_octet& name)
{
    return m_solver ? m_solver->GetCompleteName(name) : E_FAIL;
}

_SEQUENCE_octet QORSymbolProperty::GetName_B()
{
    _SEQUENCE_octet name;
    static_cast<void>(GetName_B(name));  // a symbol without a solver has an empty name
    return name;
}

_SEQUENCE_octet QORSymbolProperty::GetStoredName_B()
{
    return {};
}

HRESULT QORSymbolProperty::GetPointedDocId(QORIDocId** docId)
{
    QORDocumentEntity* entity = GiveDocumentEntity();
    return entity ? entity->GetPointedDocId(docId) : E_FAIL;
}

HRESULT QORSymbolProperty::Bind(QORILinkableObject_var& object, const QORLinkName& name, QORIBindParameters* parameters)
{
    if (m_isRemoved)
        return E_FAIL;
    const QORLinkSolver_var solver = m_solver;
    QORSymbolicLink* link = nullptr;
    bool isBroken = false;
    const HRESULT result =
        name.GetRn().empty()
            ? solver->BindSymbolicLink(parameters, link)
            : QORLinkStaticSolver::CreateStaticSolverFromRoot(*solver, name)->Bind(parameters, link, isBroken);

    object = link ? link->GetPointedObject() : nullptr;
    QOR_ASSERT_TEXT(object || FAILED(result), "Pointed || (FAILED(rc))");
    if (object)
        QORTyxDebugLink::TraceBind(this, true);
    return result;
}

HRESULT QORSymbolProperty::BindInSession()
{
    if (m_isRemoved)
        return E_FAIL;
    if (IsBound())
        return S_OK;
    QORSymbolicLink* link = nullptr;
    const HRESULT result = m_solver->BindSymbolicLink(QORBindParameters::GetInSessionBindParameters(), link);
    QOR_ASSERT_TEXT(link || FAILED(result), "CSL || (FAILED(rc))");
    return result;
}

bool QORSymbolProperty::IsBound() const
{
    return m_solver && m_solver->IsBound();
}

bool QORSymbolProperty::GetBrokenLink() const
{
    return m_solver && m_solver->GetStatus() == QORLinkSolver::Status::Broken;
}

void QORSymbolProperty::SetBrokenLink(bool broken)
{
    if (broken || m_isRemoved)
        return;
    m_solver->ResetBroken();
    if (QORDocumentEntity* entity = GiveDocumentEntity();
        entity && entity->GetStatus() == QORDocumentEntity::Status::NotFound)
        static_cast<void>(entity->Locate(true));  // not finding is no failure: the entity keeps its status
}

void QORSymbolProperty::DynamicBindingUpdate(QORIxoRelation*, QORLinkSolver*)
{
    QOR_FAIL("false");
}

void QORSymbolProperty::ComputeAddReleaseMode(QORLinkRefMode mode, bool& session, bool& persistent) const
{
    if (mode == QORLinkRefMode::Session && m_table && !m_table->IsLastVersion())
        mode = QORLinkRefMode::Both;
    session = mode == QORLinkRefMode::Session || mode == QORLinkRefMode::Both;
    persistent = mode == QORLinkRefMode::Persistent || mode == QORLinkRefMode::Both;
}

bool QORSymbolProperty::CountsBothAsEach() const
{
    return (!m_table || m_table->IsLastVersion()) && !QORTyxDebugLink::TracesUnload();
}

// One count in turn, for a reference that a count may refuse or that is to be logged.
inline bool QORSymbolProperty::IncUnitCount(QORLinkCountKind kind, bool save, int delta, QORDocumentEntity* entity)
{
    if (delta > 0 && m_isInUnexpectedRole)
        QORQuvError(__FILE__, __LINE__, "TYXSymb02", "Invalid Symbol AddrefForLink ");
    const bool isCounted = IncCount(kind, save, delta);
    if (entity) {
        if (isCounted)
            entity->AddToSum(kind, save, delta);
        else
            entity->Cancel();
    }
    return isCounted;
}

// All the counts change or none does: a cancelled transaction tells nobody of those that did. This serves each
// reference that a link takes or gives back, and stays in line.
inline bool QORSymbolProperty::CountLinks(bool persistent, bool session, bool save, int delta,
                                          QORDocumentEntity* entity)
{
    if (TakesEveryCount(persistent, session, save, delta))
        CountEach(persistent, session, save, delta, entity);
    else if (!CountUnitsInTurn(persistent, session, save, delta, entity))
        return false;
    else
        NoteCounted(persistent || session, entity);
    return true;
}

// The counts of a reference that each of them takes.
[[gnu::always_inline]] inline void QORSymbolProperty::CountEach(bool persistent, bool session, bool save, int delta,
                                                                QORDocumentEntity* entity)
{
    if (persistent)
        CountUnits(Persistent, save, delta, entity);
    if (session)
        CountUnits(Session, save, delta, entity);
    NoteCounted(persistent || session, entity);
}

inline void QORSymbolProperty::NoteCounted(bool counted, const QORDocumentEntity* entity)
{
    if (counted)
        m_toClean = false;
    QOR_ASSERT_TEXT(!entity || entity->GetCount(Session) >= GetCount(Session),
                    "ET->GetCounter(TRUE,FALSE)>=QORLinkCounter::GetCounter(TRUE,FALSE)");
}

// Whether the session counts of the symbol and of the entity are above 0 and stay so after that change.
inline bool QORSymbolProperty::IsQuiet(int sessionDelta, const QORDocumentEntity& entity) const
{
    const auto staysInUse = [sessionDelta](std::int64_t count) { return count > 0 && count + sessionDelta > 0; };
    return staysInUse(GetCount(Session)) && staysInUse(entity.GetCount(Session));
}

// Nearly every reference of a link: each count takes it, and nothing is to be logged on the way, so that the counts
// change at once, as they would in turn.
inline bool QORSymbolProperty::TakesEveryCount(bool persistent, bool session, bool save, int delta) const
{
    if (delta > 0 && m_isInUnexpectedRole)
        return false;
    const auto takes = [&](QORLinkCountKind kind, bool saved) {
        const std::int64_t value = std::int64_t{GetCounter(kind, saved)} + delta;
        return value >= 0 && value <= Largest(saved);
    };
    return (!persistent || ((!save || takes(Persistent, true)) && takes(Persistent, false)))
           && (!session || ((!save || takes(Session, true)) && takes(Session, false)));
}

// The count of a kind, and its save count with `save`, for a reference that they take.
inline void QORSymbolProperty::CountUnits(QORLinkCountKind kind, bool save, int delta, QORDocumentEntity* entity)
{
    if (save) {
        Store(GetSaveCount(kind) + delta, kind, true);
        if (entity)
            entity->AddToSum(kind, true, delta);
    }
    Store(GetCount(kind) + delta, kind, false);
    if (entity)
        entity->AddToSum(kind, false, delta);
}

bool QORSymbolProperty::CountUnitsInTurn(bool persistent, bool session, bool save, int delta, QORDocumentEntity* entity)
{
    struct Count {
        QORLinkCountKind kind;
        bool save;
    };
    Count counts[4];
    std::size_t concerned = 0;
    if (persistent) {
        if (save)
            counts[concerned++] = {Persistent, true};
        counts[concerned++] = {Persistent, false};
    }
    if (session) {
        if (save)
            counts[concerned++] = {Session, true};
        counts[concerned++] = {Session, false};
    }

    for (std::size_t done = 0; done < concerned; ++done) {
        if (IncUnitCount(counts[done].kind, counts[done].save, delta, entity))
            continue;
        while (done-- > 0)
            IncUnitCount(counts[done].kind, counts[done].save, -delta, entity);
        return false;
    }
    return true;
}

HRESULT QORSymbolProperty::SetRefForLink(QORLinkRefMode mode, bool save, int delta)
{
    bool session = false, persistent = false;
    ComputeAddReleaseMode(mode, session, persistent);
    // Giving a reference back needs no target: it may have left the session meanwhile.
    const bool isRelease = delta < 0 && GetCount(Session) > 0;
    if (m_isRemoved
        || (session && !isRelease && m_solver->GetStatus() != QORLinkSolver::Status::Bound && FAILED(BindInSession())))
        return E_FAIL;

    QORDocumentEntity* const entity = GiveDocumentEntity();
    if (entity && IsQuiet(session ? delta : 0, *entity) && TakesEveryCount(persistent, session, save, delta)) {
        // Nearly every reference of a link: every count takes it, and the session counts of the symbol and of its
        // entity stay above 0, so that a transaction around it would tell nobody. The counts change at once.
        // Whether the pointed document is to be saved changes then only when its save counts do.
        const bool wasToSave = entity->MustSavePointed();
        CountEach(persistent, session, save, delta, entity);
        if (save && !wasToSave)
            entity->CommitQuietChange(false);
        QORTyxDebugLink::TraceUnload(this, delta, static_cast<int>(mode), S_OK);
        return S_OK;
    }
    StartTransaction();
    if (entity)
        entity->StartTransaction();

    const bool isCounted = CountLinks(persistent, session, save, delta, entity);

    if (TellsOnCommit() || (entity && entity->TellsOnCommit())) {
        CommitHeld(entity);
    } else {
        Commit();
        if (entity)
            entity->Commit();
    }
    const HRESULT result = isCounted ? S_OK : save ? S_FALSE : E_FAIL;
    if (!m_isRemoved)
        QORTyxDebugLink::TraceUnload(this, delta, static_cast<int>(mode), result);
    return result;
}

void QORSymbolProperty::CommitHeld(QORDocumentEntity* entity)
{
    // A commit that tells of a session count leaving 0 or coming back to it may remove documents, and with them this
    // symbol's table and the entity.
    const QORRef<QORSymbolProperty> self = this;
    const QORRef<QORDocumentEntity> heldEntity = entity;
    Commit();
    if (entity)
        entity->Commit();
}

HRESULT QORSymbolProperty::GetLinkCounter(int& count, QORLinkCountKind kind, bool save) const
{
    count = GetCounter(kind, save);
    return YesOrNo(!m_table || m_table->IsLastVersion());
}

HRESULT QORSymbolProperty::SetLinkCounter(int count, QORLinkCountKind kind, bool save)
{
    if ((count == 0 && kind == Persistent)
        || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::ToCleanSymbolUnavailable))
        m_toClean = true;
    SetCount(count, kind, save);
    return S_OK;
}

void QORSymbolProperty::SetCount(std::int32_t value, QORLinkCountKind kind, bool save)
{
    const std::int64_t former = GetCounter(kind, save);
    QORLinkCounter::SetCount(value, kind, save);
    if (QORDocumentEntity* entity = GiveDocumentEntity()) {
        entity->AddToSum(kind, save, GetCounter(kind, save) - former);
        QOR_ASSERT_TEXT(entity->GetCount(Session) >= GetCount(Session),
                        "ET->GetCounter(TRUE, FALSE) >= QORLinkCounter::GetCounter(TRUE, FALSE)");
    }
}

void QORSymbolProperty::SetVersion(int version)
{
    if (version != GetLastVersion())
        SetCount(m_pointedToSave ? 1 : 0, Persistent, true);
}

void QORSymbolProperty::OnSessionValuate()
{
    if (QORDocumentEntity* entity = GiveDocumentEntity())
        entity->Solve(GetDocument());
    else if (m_solver->IsVOLocator())
        m_table->CreatedVOLinkRelation(RequireVO());
}

void QORSymbolProperty::OnSessionRelease()
{
    if (QORTyxVO* object = !GiveDocumentEntity() && m_solver->IsVOLocator() ? GetVO() : nullptr)
        m_table->RemoveVOLinkRelation(*object, true);
    if (!m_isRemoved)
        QORTyxDebugLink::TraceBind(this, false);
}

QORTyxVO* QORSymbolProperty::GetVO() const
{
    const QORSymbolicLink* link = GiveSymbolicLink();
    return link ? QORHandle<QORTyxVO>(link->GetPointedObject()).Get() : nullptr;
}

QORTyxVO& QORSymbolProperty::RequireVO() const
{
    QOR_ASSERT_TEXT(GiveSymbolicLink(), "SL");
    QORTyxVO* object = GetVO();
    QOR_ASSERT_TEXT(object, "VO");
    return *object;
}

QORTyxLifeCyclePointedObject* QORSymbolProperty::GetLifeCyclePointedObject()
{
    if (m_lockHolder || m_isRemoved)
        return m_lockHolder.get();
    QORDocumentEntity* entity = GiveDocumentEntity();
    if (QORDocument* document = entity ? entity->GetDocument() : nullptr)
        m_lockHolder = std::make_unique<QORTyxLifeCyclePointedObject>(document);
    else if (QORTyxVO* object = m_solver->IsVOLocator() ? GetVO() : nullptr)
        m_lockHolder = std::make_unique<QORTyxLifeCyclePointedObject>(object);
    return m_lockHolder.get();
}

HRESULT QORSymbolProperty::AddRefForLock()
{
    QORTyxLifeCyclePointedObject* holder = GetLifeCyclePointedObject();
    if (!holder)
        return E_FAIL;
    holder->AddRefForLock();
    return S_OK;
}

HRESULT QORSymbolProperty::ReleaseForLock()
{
    if (!m_lockHolder)
        return E_FAIL;
    // The last lock may take the pointed document with it, and whatever hears of that may come back here.
    const QORRef<QORSymbolProperty> self(this);
    if (m_lockHolder->GetLockCount() > 1)
        m_lockHolder->ReleaseForLock();
    else
        std::exchange(m_lockHolder, nullptr)->ReleaseForLock();
    return S_OK;
}

int QORSymbolProperty::NeedToSavePointed()
{
    return m_pointedToSave ? 1 : GetSaveCount(Persistent);
}

bool QORSymbolProperty::ToBeStreamed() const
{
    if (GetCount(Persistent) != 0)
        return true;
    if (m_toClean || m_isRemoved || m_solver->IsVOLocator())
        return false;
    QORDocumentEntity* entity = GiveDocumentEntity();
    return !entity || entity->GetCatalogStatus() != QORDocumentEntity::TypeKind::SpecClipType;
}

HRESULT QORSymbolProperty::GetNameForSave(QOROctetArray*& name)
{
    QOR_ASSERT(ToBeStreamed());
    name = new QOROctetArray(GetName_B());
    return S_OK;
}
