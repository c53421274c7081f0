/*
 * Keeps roots for clients and passes them to the life cycle when they are let go. The component
 * bag stores ids; the legacy bag maps each entity to the inserted objects that stand for it.
 * Letting go of one root leads to ExecuteTransaction, letting go of all leads to RemoveRoots, and
 * both join a running transaction if there is one. Only the second way first asks whether the
 * process is still in a state for cleanup.
 */
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBagImpl.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/lifecycle/transactions/QORITyxLifeCycleDelegate.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <optional>
#include <utility>

namespace {

const QORIxoDLLUnloadTracker kUnloadTracker;

// Gives the first reason that applies, or null when cleanup may go ahead.
const char* ReasonAgainstCleanup()
{
    // Counts as a failure only when the exit code could be read, which a result of 0 tells, and is
    // itself not 0.
    if (int code = 0; QORGetExitCode(code) == 0 && code != 0)
        return "process failed";
    if (QORIxoDLLUnloadTracker::HasDLLUnloadStarted())
        return "process uninitialized";
    return QORSession::GetPtrSession() ? nullptr : "no QORSession";
}

bool IsCleanupAllowed()
{
    const char* const reason = ReasonAgainstCleanup();
    // The stage decides only about the log line; the answer is the same in either case.
    if (reason && QORDevelopmentStage())
        logerr('W', "") << "QORTyxLifeCycleRootsBagImpl(124): Bag cleanup aborted, reason=" << reason;
    return !reason;
}

/// Adds roots to the running transaction, whose commit then removes them; else removes them at once.
[[nodiscard]] HRESULT RemoveRoots(auto addRoots)
{
    if (QORLifeCycleTransaction* const running = QORLifeCycleTransaction::Find()) {
        addRoots(*running);
        // Says only that the roots were handed over: the result of their removal belongs to
        // whoever commits the running transaction.
        return S_OK;
    }
    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::REMOVE);
    addRoots(*transaction);
    // Opened once the roots are in, so it spans the commit; being declared last, it is closed
    // before the life cycle transaction is removed.
    const QORRuzPowerIOAutoTransaction inputOutput;
    return transaction->Commit();
}

// The key and the value of one entry in the legacy bag. A port P owned by O gives inserted P and
// entity O; O itself gives O for both.
struct FileLegacyRoot {
    QORRef<QORBaseUnknown> inserted;
    /// What the life cycle removes.
    QORRef<QORBaseUnknown> entity;
};

// Asks the object's delegate for the entity if it has one, and otherwise goes by the component id.
// Nothing is returned when either side has no live object, which the callers turn into E_FAIL.
std::optional<FileLegacyRoot> ResolveFileLegacyRoot(QORBaseUnknown* object)
{
    if (const QORITyxLifeCycleDelegate_var delegate(object); delegate) {
        QORBaseUnknown_var entity;
        if (FAILED(delegate->GetEntity(entity.Out())) || !entity.IsAlive())
            return std::nullopt;
        return FileLegacyRoot{delegate->GetImpl(), entity->GetImpl()};
    }

    // A port or a connection stands for its owner.
    QORComponentId component = varnholt::ComponentIdOf(object);
    // Taken before the next step overwrites component with its owner; afterwards the port's own
    // object could no longer be reached from it.
    QORBaseUnknown* const inserted = component.GetObjectInSession();
    // The call is made on a copy because component is also where the owner is written.
    if (component.IsMatchingCoreBehavior(QORPLMCoreBehavior::ConnectionOrPort) == S_OK)
        static_cast<void>(QORComponentId(component).HasPLMOwner(component));  // null for none, refused below
    if (!inserted || !component.GetObjectInSession())
        return std::nullopt;
    return FileLegacyRoot{inserted->GetImpl(), component.GetObjectInSession()->GetImpl()};
}

}  // namespace

HRESULT QORTyxLifeCycleRootsBagImpl::GetOwnerName(QORUnicodeString& name) const
{
    if (m_owner)
        return m_owner->GetName(name);
    name = "Undefined";
    return S_FALSE;
}

HRESULT QORTyxLifeCycleRootsBagImpl::SetOwnerInfo(QORITyxLifeCycleOwnerNLSInfo* owner)
{
    // Null is accepted and takes the owner away; GetOwnerName then falls back to its default.
    m_owner = owner;
    return S_OK;
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::InsertComponent(const QORComponentId& component)
{
    if (!component)
        return E_FAIL;
    return m_components.Insert(component) ? S_OK : S_FALSE;
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::RemoveComponent(const QORComponentId& component)
{
    const QORPLMExtendedNavigationUnlocker unlocker;
    // The id leaves the set before the transaction runs, so this bag no longer counts as a holder
    // of the component by then.
    if (!m_components.Remove(component))
        return E_FAIL;
    if (GetKind() == QORIxoBagKind::UndoRedo)
        return S_OK;
    return QORLifeCycleTransaction::ExecuteTransaction(component, QORLifeCycleOperation::REMOVE);
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::InsertRoot(QORBaseUnknown* object)
{
    return InsertComponent(varnholt::ComponentIdOf(object));
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::RemoveRoot(QORBaseUnknown* object)
{
    return RemoveComponent(varnholt::ComponentIdOf(object));
}

void QORTyxLifeCycleRootsBagImpl_Components::VisitComponents(QORComponentIdVisitor& visitor) const
{
    // Walks a copy, so a visitor may insert or remove ids in this bag without upsetting the loop.
    for (const QORComponentId& component : m_components.ToVector()) {
        if (!visitor.Visit(component))
            return;
    }
}

bool QORTyxLifeCycleRootsBagImpl_Components::ContainsObject(QORBaseUnknown* object) const
{
    return !m_components.IsEmpty() && m_components.Contains(varnholt::ComponentIdOf(object));
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::GetRoots(QORListPtr<QORBaseUnknown>& roots) const
{
    if (!roots.IsEmpty())
        return E_INVALIDARG;
    for (const QORComponentId& component : m_components) {
        // An id whose object is not in the session is passed over, so the list can be shorter than
        // the set.
        if (QORBaseUnknown* const object = component.GetObjectInSession())
            roots.Append(QORAddRefed(object));
    }
    return S_OK;
}

HRESULT QORTyxLifeCycleRootsBagImpl_Components::RemoveAll()
{
    // Copied in reverse before the set is cleared: A, B, C in the set become roots in the order C,
    // B, A.
    const std::vector<QORComponentId> newestFirst(m_components.rbegin(), m_components.rend());
    m_components.RemoveAll();
    // The set is already empty here, even when cleanup is refused. IsCleanupAllowed comes last
    // because it may log, which is of use only if there was something to remove.
    if (newestFirst.empty() || GetKind() == QORIxoBagKind::UndoRedo || !IsCleanupAllowed())
        return S_OK;

    const QORPLMExtendedNavigationUnlocker unlocker;
    return RemoveRoots([&](QORLifeCycleTransaction& transaction) {
        for (const QORComponentId& component : newestFirst) {
            // What cannot be a root is left as it is; the removal answers.
            static_cast<void>(transaction.AddRootComponent(component));
        }
    });
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::InsertComponent(const QORComponentId&)
{
    QOR_FAIL("0");
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::RemoveComponent(const QORComponentId&)
{
    QOR_FAIL("0");
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::InsertRoot(QORBaseUnknown* object)
{
    const std::optional<FileLegacyRoot> root = ResolveFileLegacyRoot(object);
    if (!root)
        return E_FAIL;
    // Asked before the next line, whose operator[] creates the entry. With ports P1 and P2 of O,
    // the first insertion gives S_OK and the second S_FALSE, though P2 is stored too.
    const bool isNew = !m_held.Contains(root->entity);
    m_held[root->entity].Insert(root->inserted);
    return isNew ? S_OK : S_FALSE;
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::RemoveRoot(QORBaseUnknown* object)
{
    const std::optional<FileLegacyRoot> root = ResolveFileLegacyRoot(object);
    if (!root)
        return E_FAIL;
    auto* const inserted = m_held.Locate(root->entity);
    if (!inserted || !inserted->Remove(root->inserted))
        return E_FAIL;
    // Other objects still stand for the entity. With P1 and P2 held for O, removing P1 stops here,
    // and removing P2 goes on to remove O.
    if (!inserted->IsEmpty())
        return S_OK;
    m_held.Remove(root->entity);
    // The map entry and the set behind inserted are gone by now; root holds its own reference to
    // the entity.
    return QORLifeCycleTransaction::ExecuteTransaction(root->entity.Get(), QORLifeCycleOperation::REMOVE);
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::GetRoots(QORListPtr<QORBaseUnknown>& roots) const
{
    if (!roots.IsEmpty())
        return E_INVALIDARG;
    for (const auto& [entity, inserted] : m_held) {
        // Lists what clients inserted, not the entities, so O held through P1 and P2 yields P1 and
        // P2.
        for (const auto& object : inserted)
            roots.Append(QORAddRefed(object.Get()));
    }
    return S_OK;
}

HRESULT QORTyxLifeCycleRootsBagImpl_FileLegacy::RemoveAll()
{
    if (m_held.IsEmpty() || !IsCleanupAllowed())
        return S_OK;

    return RemoveRoots([this](QORLifeCycleTransaction& transaction) {
        // The exchange empties the member before any root is added, and the old map lives until
        // the loop ends. Its references are therefore dropped before RemoveRoots commits.
        for (const auto& [entity, inserted] : std::exchange(m_held, {})) {
            if (!entity->IsNull()) {
                // What cannot be a root is left as it is; the removal answers.
                static_cast<void>(transaction.AddRootEntity(entity.Get()));
            }
        }
    });
}
