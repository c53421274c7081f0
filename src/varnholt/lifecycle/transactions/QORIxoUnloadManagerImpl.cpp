#include "varnholt/lifecycle/transactions/QORIxoUnloadManagerImpl.h"

#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <utility>

namespace {

[[nodiscard]] HRESULT LoggingErrors(auto work)
{
    try {
        return work();
    } catch (const QORError& error) {
        logerr('E', "RUZCTRLRETHROW") << "Rethrowing exception " << error.GetNLSMessage();
        throw;
    }
}

void RemoveAll(const std::vector<QORComponentId>& components, const std::vector<QORBaseUnknown_var>& objects)
{
    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::REMOVE);
    for (const QORComponentId& component : components) {
        // What cannot be a root is left as it is; the commit answers.
        static_cast<void>(transaction->AddRootComponent(component));
    }
    for (const QORBaseUnknown_var& object : objects) {
        // What cannot be a root is left as it is; the commit answers.
        static_cast<void>(transaction->AddRootEntity(object.Get()));
    }
    if (FAILED(transaction->Commit()))
        static_cast<void>(QORVrimFailedIdFct(QORVrimFailure::Failed));  // a place for a breakpoint
}

}  // namespace

QORIxoUnloadManagerImpl::~QORIxoUnloadManagerImpl()
{
    EndTransaction();
}

HRESULT QORIxoUnloadManagerImpl::AddComponent(QORBaseUnknown* object)
{
    QORComponentId component;
    if (FAILED(QORComponentId::Get(object, component))
        || component.IsMatchingCoreBehavior(QORPLMCoreBehavior::ConnectionOrPort) != S_FALSE)
        return E_INVALIDARG;
    if (!m_transaction)
        QOR_RETURN_IF_FAILED(BeginTransaction());

    const HRESULT result = m_transaction->AddRootComponent(component);
    QORListValQORComponentId instances;
    if (SUCCEEDED(result))
        static_cast<void>(component.ListInstances(instances));  // empty for none
    for (const QORComponentId& instance : instances) {
        // It cannot fail once the component itself was taken.
        static_cast<void>(m_transaction->AddRootComponent(instance));
    }
    return result;
}

HRESULT QORIxoUnloadManagerImpl::AddComponents(const std::vector<QORBaseUnknown*>& objects)
{
    HRESULT result = S_FALSE;
    for (auto object = objects.begin(); object != objects.end() && SUCCEEDED(result); ++object)
        result = AddComponent(*object);
    return result;
}

HRESULT QORIxoUnloadManagerImpl::BeginTransaction()
{
    if (QORLifeCycleTransaction::Find())
        return E_FAIL;
    m_transaction = QORLifeCycleTransaction::Create(QORLifeCycleOperation::UNLOAD);
    m_transaction->AskForModificationStatus();
    m_transaction->SetIgnoreUndoRedoBag();
    if (QORIxoDevStatus::AlwaysFlushUndoRedoLogInUnload())
        m_transaction->SetUndoRedoFlush();
    return S_OK;
}

HRESULT QORIxoUnloadManagerImpl::ComputeUnload(bool& allAuthorized, bool& modified)
{
    if (!m_transaction)
        return S_FALSE;

    const HRESULT result = LoggingErrors([&] {
        if (!m_computed)
            QOR_RETURN_IF_FAILED(m_transaction->Compute(QORLifeCycleComputationMode::FULL));
        allAuthorized = m_transaction->AreAllAuthorized();
        return m_transaction->IsThereAModifiedComponent(modified);
    });
    m_computed = SUCCEEDED(result);
    if (FAILED(result))
        static_cast<void>(CancelUnload());  // the computation's failure is the answer
    return result;
}

HRESULT QORIxoUnloadManagerImpl::CommitUnload()
{
    if (!m_transaction)
        return S_FALSE;

    // On the way out: the unload's result is the answer.
    varnholt::ScopeExit cancel([this] { static_cast<void>(CancelUnload()); });
    const HRESULT result = CarryOut();
    if (SUCCEEDED(result)) {
        cancel.Dismiss();
        EndTransaction();
    }
    return result;
}

HRESULT QORIxoUnloadManagerImpl::CarryOut()
{
    if (bool allAuthorized = false, modified = false; !m_computed)
        QOR_RETURN_IF_FAILED(ComputeUnload(allAuthorized, modified));
    if (m_transaction->GetUndoRedoFlush())
        FlushUndoRedoLog();
    QOR_RETURN_IF_FAILED(LoggingErrors([this] { return NotifySessionManager(); }));
    return m_transaction->Commit();
}

void QORIxoUnloadManagerImpl::FlushUndoRedoLog()
{
    // What the dying mementos let go is to be removed, and remembered in case the unload fails.
    m_transaction->SetRemoveMode();
    m_transaction->SetFlushingURLog();
    const varnholt::ScopeExit restore([this] {
        m_transaction->SetUnloadMode();
        m_transaction->UnsetFlushingURLog();
    });

    HRESULT result = m_step.PerformPurgeUndoRedoLog();
    if (SUCCEEDED(result))
        result = m_step.StartHandling();
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
}

HRESULT QORIxoUnloadManagerImpl::NotifySessionManager()
{
    QORLifeCycleEntityList entities;
    QOR_RETURN_IF_FAILED(m_transaction->ListOfInvolvedEntities(entities));
    QORIPLMSessionManagerListener* const listener = QORIxoGetMSessionManagerListener();
    if (entities.IsEmpty() || !listener)
        return S_OK;

    using Operation = QORIPLMSessionManagerListener::Operation;
    const Operation operation = QORIxoDevStatus::UnloadWithPLMDelete() ? Operation::UnloadAndDelete : Operation::Unload;
    listener->OnNotificationStart();
    for (const auto& entity : entities) {
        if (entity->GetRequest() == QORLifeCycleEntity::Request::Unload && entity->GetComponentId())
            listener->OnComponentUnloaded(entity->GetComponentId(), operation);
    }
    listener->OnNotificationEnd();
    return S_OK;
}

HRESULT QORIxoUnloadManagerImpl::CancelUnload()
{
    if (!m_transaction)
        return E_FAIL;

    std::vector<QORComponentId> components;
    std::vector<QORBaseUnknown_var> objects;
    const HRESULT result = m_transaction->GetURComponents(components, objects);
    EndTransaction();

    if (QORLifeCycleTransaction::Find())
        QORSysLogAbend("After flush of the unload transaction, a transaction is still registered.");
    else if (!components.empty() || !objects.empty())
        RemoveAll(components, objects);
    return result;
}

void QORIxoUnloadManagerImpl::EndTransaction()
{
    m_computed = false;
    if (QORLifeCycleTransaction* const transaction = std::exchange(m_transaction, nullptr)) {
        if (QORLifeCycleTransaction::Find() == transaction)
            transaction->Remove();
        else
            QORSysLogAbend("Before removing the transaction of the Unload Manager, no transaction was registered.");
    }
    if (m_step.IsRunning()) {
        const HRESULT hrStepHandler = m_step.StopHandling();
        QOR_ASSERT(SUCCEEDED(hrStepHandler));
    }
}

HRESULT QORIxoUnloadManagerImpl::GetNotAuthorizedRootComponents(QORListPtrQORIPLMComponent& components)
{
    return m_transaction ? m_transaction->GetNotAuthorizedRootComponents(components) : S_FALSE;
}

HRESULT QORIxoUnloadManagerImpl::GetAuthorizedRootComponents(QORListPtrQORIPLMComponent& components)
{
    return m_transaction ? m_transaction->GetAuthorizedRootComponents(components) : S_FALSE;
}

HRESULT QORIxoUnloadManagerImpl::GetRootComponentsWithImpactedModifications(QORListPtrQORIPLMComponent& components)
{
    return m_transaction ? m_transaction->GetRootComponentsWithImpactedModifications(components) : S_FALSE;
}
