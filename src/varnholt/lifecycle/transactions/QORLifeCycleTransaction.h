#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"

#include <memory>

class QORIReporter;

/// Every removal or unload goes through the one current transaction: create it, add roots, compute if the answer is
/// wanted first, commit, and remove it. Roots that come after the computation are REMOVED by a next graph, which the
/// same commit goes on with. The results not told here are those of `QORLifeCycleGraph`.
class QORLifeCycleTransaction {
public:
    /// There must be none: ask `Find` first.
    static QORLifeCycleTransaction* Create(QORLifeCycleOperation operation);
    /// The current transaction, or null.
    static QORLifeCycleTransaction* Find() { return s_current; }
    /// Destroys the current transaction.
    void Remove();

    /// All of the above for one object. Inside a running transaction it only becomes a root of that. S_FALSE for a dead
    /// object, S_OK for a component without object. A success does not say that the object was allowed to go.
    [[nodiscard]] static HRESULT ExecuteTransaction(QORBaseUnknown* object, QORLifeCycleOperation operation,
                                                    QORLifeCycleRoot why = QORLifeCycleRoot::Asked);
    [[nodiscard]] static HRESULT ExecuteTransaction(const QORComponentId& component, QORLifeCycleOperation operation);

    [[nodiscard]] HRESULT AddRootEntity(QORBaseUnknown* object, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);
    /// Makes room in the current graph for that many roots that are about to come.
    void ReserveRoots(std::size_t count) { m_graph->ReserveRoots(count); }
    /// A component that is not loaded is left out, with S_FALSE, unless it is a deleted one inside an owner.
    [[nodiscard]] HRESULT AddRootComponent(const QORComponentId& component);

    [[nodiscard]] HRESULT Compute(QORLifeCycleComputationMode mode, QORIReporter* /*unused*/ = nullptr)
    {
        return m_graph->Compute(mode);
    }
    bool AreAllAuthorized() const { return m_graph->AreAllAuthorized(); }
    bool IsClipboardFlushRequired() const { return m_graph->IsClipboardFlushRequired(); }
    [[nodiscard]] HRESULT Commit();

    /// In the current graph; never makes one.
    QORLifeCycleEntity* FindEntity(const QORComponentId& component) { return m_graph->GetEntity(component, false); }
    QORLifeCycleEntity* FindEntity(QORBaseUnknown* object) { return m_graph->GetEntity(object, false); }

    /// For a document whose last lock has just gone: if it was refused, the next graph looks at it again.
    [[nodiscard]] HRESULT OnUnexpectedUnlock(QORBaseUnknown* object, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);

    void AskForModificationStatus() { m_graph->AskForModificationStatus(); }
    [[nodiscard]] HRESULT IsThereAModifiedComponent(bool& modified) const
    {
        return m_graph->IsThereAModifiedComponent(modified);
    }
    [[nodiscard]] HRESULT GetAuthorizedRootComponents(QORLifeCycleGraph::Components& components) const;
    [[nodiscard]] HRESULT GetNotAuthorizedRootComponents(QORLifeCycleGraph::Components& components) const;
    [[nodiscard]] HRESULT GetRootComponentsWithImpactedModifications(QORLifeCycleGraph::Components& components) const;

    /// When set, a component that only the undo/redo bag holds may go.
    bool GetIgnoreUndoRedoBag() const { return m_ignoreUndoRedoBag; }
    void SetIgnoreUndoRedoBag(bool ignore = true) { m_ignoreUndoRedoBag = ignore; }
    /// A removal that the user asks for after an undo or a redo passes over the locks that the history takes on the
    /// documents.
    bool GetIgnoreHistoryLocks() const { return m_ignoreHistoryLocks; }
    void SetIgnoreHistoryLocks() { m_ignoreHistoryLocks = true; }
    void SetUndoRedoFlush() { m_graph->SetUndoRedoFlush(); }
    bool GetUndoRedoFlush() const { return m_graph->GetUndoRedoFlush(); }
    void SetFlushingURLog() { m_graph->SetRecordingEntities(true); }
    void UnsetFlushingURLog() { m_graph->SetRecordingEntities(false); }
    [[nodiscard]] HRESULT GetURComponents(std::vector<QORComponentId>& components,
                                          std::vector<QORBaseUnknown_var>& objects) const;

    /// For the current graph only.
    void SetRemoveMode() { m_graph->SetOperation(QORLifeCycleOperation::REMOVE); }
    void SetUnloadMode() { m_graph->SetOperation(QORLifeCycleOperation::UNLOAD); }

    [[nodiscard]] HRESULT ListInProgressEntities(QORLifeCycleEntityList& entities) const;
    [[nodiscard]] HRESULT ListOfInvolvedEntities(QORLifeCycleEntityList& entities) const;

    /// In the development stage, the life cycle observes the undo engine between these two.
    static void BeginUndoRedoLifeCycleObserver();
    static void EndUndoRedoLifeCycleObserver();

private:
    explicit QORLifeCycleTransaction(QORLifeCycleOperation operation);
    ~QORLifeCycleTransaction() = default;

    [[nodiscard]] HRESULT AddRoot(const auto& root, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);
    [[nodiscard]] HRESULT AddToNextGraph(const auto& root, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);

    static QORLifeCycleTransaction* s_current;

    std::unique_ptr<QORLifeCycleGraph> m_graph;
    std::unique_ptr<QORLifeCycleGraph> m_nextGraph;
    bool m_ignoreUndoRedoBag = false;
    bool m_ignoreHistoryLocks = false;
};

namespace varnholt {

/// The current transaction for the length of a scope. There must be none before.
class ScopedLifeCycleTransaction {
public:
    explicit ScopedLifeCycleTransaction(QORLifeCycleOperation operation)
        : m_transaction(QORLifeCycleTransaction::Create(operation))
    {
    }
    ScopedLifeCycleTransaction(const ScopedLifeCycleTransaction&) = delete;
    ~ScopedLifeCycleTransaction() { m_transaction->Remove(); }

    QORLifeCycleTransaction* operator->() const { return m_transaction; }
    QORLifeCycleTransaction& operator*() const { return *m_transaction; }

private:
    QORLifeCycleTransaction* m_transaction;
};

}  // namespace varnholt
