/*
 * Sends removals and unloads through one static current transaction, which owns a graph and, when
 * needed, a second one for roots that the first can no longer take. ExecuteTransaction either
 * joins the current transaction or opens one for its own scope, adds the object and commits. A
 * root that the graph turns down with E_ACCESSDENIED moves to the next graph, and Commit works
 * through such graphs until none is left. Separately, an observer of the undo engine raises a flag
 * in the graph class while undo transactions are deleted.
 */
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"

#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Component.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"

#include <utility>

namespace {

/// Tells the graphs while undo transactions are being deleted.
class QORLifeCycleUndoRedoObserver : public QORTyxUndoRedoObserver {
public:
    // BeforeDelete raises the flag and AfterDelete lowers it; other events leave it as it is and
    // still answer S_OK.
    [[nodiscard]] HRESULT ObserverUpdate(Event event, std::uint32_t, std::uint32_t) override
    {
        if (event == Event::BeforeDelete || event == Event::AfterDelete)
            QORLifeCycleGraph::SetDeletingUndoTransactions(event == Event::BeforeDelete);
        return S_OK;
    }

    [[nodiscard]] HRESULT ObserverUpdate(Event, std::uint32_t, QORBaseUnknown*) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT ObserverUpdate(Event, std::uint32_t, CommandTransactionType) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT ObserverUpdate(Event, const Ids&, const QORTyxSessionUndoContext&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT ObserverUpdate(Event, std::uint32_t, const Ids&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT ObserverUpdate(Event, const Ids&) override { return E_NOTIMPL; }
    [[nodiscard]] HRESULT ObserverUpdate(Event, std::uint32_t) override { return E_NOTIMPL; }
};

/// Not a counted pointer, whose destructor would run at exit while a session may still call the observer.
QORLifeCycleUndoRedoObserver* g_undoRedoObserver = nullptr;

bool IsDead(const QORBaseUnknown* object)
{
    const QORBaseUnknown* const implementation = QORImplOf(object);
    return !implementation || implementation->IsNull();
}

}  // namespace

QORLifeCycleTransaction* QORLifeCycleTransaction::s_current = nullptr;

QORLifeCycleTransaction::QORLifeCycleTransaction(QORLifeCycleOperation operation)
    : m_graph(std::make_unique<QORLifeCycleGraph>(operation))
{
}

QORLifeCycleTransaction* QORLifeCycleTransaction::Create(QORLifeCycleOperation operation)
{
    // Remove deletes what s_current points to, so overwriting it would leave the earlier
    // transaction and its graphs undeleted.
    QOR_ASSERT_TEXT(!s_current, "!_CurrentTransaction");
    return s_current = new QORLifeCycleTransaction(operation);
}

void QORLifeCycleTransaction::Remove()
{
    QOR_ASSERT_TEXT(s_current, "_CurrentTransaction");
    // The pointer is cleared before the destructor runs, so code called while the graphs are torn
    // down finds no current transaction.
    delete std::exchange(s_current, nullptr);
}

// The next graph is made for the first late root and shared by those that follow; it removes even
// when the current graph unloads.
HRESULT QORLifeCycleTransaction::AddToNextGraph(const auto& root, QORLifeCycleRoot why)
{
    if (!m_nextGraph)
        m_nextGraph = std::make_unique<QORLifeCycleGraph>(QORLifeCycleOperation::REMOVE);
    const HRESULT result = m_nextGraph->AddRoot(root, why);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    return result;
}

HRESULT QORLifeCycleTransaction::AddRoot(const auto& root, QORLifeCycleRoot why)
{
    const HRESULT result = m_graph->AddRoot(root, why);
    // Only E_ACCESSDENIED leads to the next graph; other failures go back to the caller unchanged.
    return result == E_ACCESSDENIED ? AddToNextGraph(root, why) : result;
}

HRESULT QORLifeCycleTransaction::AddRootEntity(QORBaseUnknown* object, QORLifeCycleRoot why)
{
    return AddRoot(object, why);
}

HRESULT QORLifeCycleTransaction::AddRootComponent(const QORComponentId& component)
{
    QOR_ASSERT_TEXT(component, "SUCCEEDED(RC)");
    // The || binds tighter than the ?:, so either test alone is enough to add the root.
    return component.IsLoaded() || QORLifeCycleNode_Component::IsDeletedInsideOwner(component) ? AddRoot(component)
                                                                                               : S_FALSE;
}

HRESULT QORLifeCycleTransaction::Commit()
{
    HRESULT result = m_graph->Commit();
    while (SUCCEEDED(result) && m_nextGraph) {
        // The move leaves m_nextGraph null, so roots refused during this commit gather in a fresh
        // graph and the loop runs again. If the first commit refuses A and the second refuses B,
        // three graphs are committed. Afterwards the queries answer from the last one.
        m_graph = std::move(m_nextGraph);
        result = m_graph->Commit();
    }
    return result;
}

HRESULT QORLifeCycleTransaction::OnUnexpectedUnlock(QORBaseUnknown* object, QORLifeCycleRoot why)
{
    if (IsDead(object))
        return E_UNEXPECTED;
    const QORLifeCycleEntity* const entity = FindEntity(object);
    return entity && entity->GetGlobalStatus() == QORLifeCycleEntity::NotAuthorized ? AddToNextGraph(object, why)
                                                                                    : S_OK;
}

HRESULT QORLifeCycleTransaction::ExecuteTransaction(QORBaseUnknown* object, QORLifeCycleOperation operation,
                                                    QORLifeCycleRoot why)
{
    if (IsDead(object))
        return S_FALSE;
    // The operation is not looked at here: an UNLOAD asked for inside a REMOVE transaction follows
    // the graph already running, and takes effect when that transaction is committed.
    if (s_current)
        return s_current->AddRootEntity(object, why);

    const varnholt::ScopedLifeCycleTransaction transaction(operation);
    QOR_RETURN_IF_FAILED(transaction->AddRootEntity(object, why));
    return transaction->Commit();
}

HRESULT QORLifeCycleTransaction::ExecuteTransaction(const QORComponentId& component, QORLifeCycleOperation operation)
{
    const QORBaseUnknown_var object = component.GetObjectInSession();
    return object ? ExecuteTransaction(object.Get(), operation) : S_OK;
}

// Like the queries below, it reads the current graph only; roots waiting in m_nextGraph show up
// once Commit has moved on to them.
HRESULT QORLifeCycleTransaction::GetAuthorizedRootComponents(QORLifeCycleGraph::Components& components) const
{
    return m_graph->GetAuthorizedRootComponents(components);
}

HRESULT QORLifeCycleTransaction::GetNotAuthorizedRootComponents(QORLifeCycleGraph::Components& components) const
{
    return m_graph->GetNotAuthorizedRootComponents(components);
}

HRESULT
QORLifeCycleTransaction::GetRootComponentsWithImpactedModifications(QORLifeCycleGraph::Components& components) const
{
    return m_graph->GetRootComponentsWithImpactedModifications(components);
}

HRESULT QORLifeCycleTransaction::GetURComponents(std::vector<QORComponentId>& components,
                                                 std::vector<QORBaseUnknown_var>& objects) const
{
    return m_graph->GetURComponents(components, objects);
}

HRESULT QORLifeCycleTransaction::ListInProgressEntities(QORLifeCycleEntityList& entities) const
{
    return m_graph->ListInProgressEntities(entities);
}

HRESULT QORLifeCycleTransaction::ListOfInvolvedEntities(QORLifeCycleEntityList& entities) const
{
    return m_graph->ListOfInvolvedEntities(entities);
}

void QORLifeCycleTransaction::BeginUndoRedoLifeCycleObserver()
{
    if (!QORDevelopmentStage())
        return;
    // Ends an earlier observation first, so a repeated call does not lose the pointer needed to
    // cancel it.
    EndUndoRedoLifeCycleObserver();
    g_undoRedoObserver = new QORLifeCycleUndoRedoObserver;
    std::uint32_t transactionId = 0;
    // A development trace.
    static_cast<void>(QORTyxUndoRedoObserverServices::ObserverSubscription(g_undoRedoObserver, TyxObserverType::Model,
                                                                           transactionId));
}

void QORLifeCycleTransaction::EndUndoRedoLifeCycleObserver()
{
    if (!g_undoRedoObserver)
        return;
    // A development trace.
    static_cast<void>(
        QORTyxUndoRedoObserverServices::ObserverCancelSubscription(g_undoRedoObserver, TyxObserverType::Model));
    std::exchange(g_undoRedoObserver, nullptr)->Release();
    // When the observation ends between BeforeDelete and AfterDelete, no event is left to lower
    // the flag.
    QORLifeCycleGraph::SetDeletingUndoTransactions(false);
}
