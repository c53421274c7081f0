#pragma once

#include "varnholt/lifecycle/graph/LifeCycleTypes.h"
#include "varnholt/lifecycle/graph/QORLifeCycleEntityHT.h"

#include <cstdint>
#include <vector>

class QORDocument;
class QORIPLMComponent;
class QORLifeCycleNode_Document;

/// The work of one life-cycle operation: takes roots, computes which may go and what goes with them, and commits.
/// A transaction owns one; a caller that only asks whether something could go may make its own.
class QORLifeCycleGraph {
public:
    using Components = QORListPtr<QORIPLMComponent>;

    explicit QORLifeCycleGraph(QORLifeCycleOperation operation);
    QORLifeCycleGraph(const QORLifeCycleGraph&) = delete;
    ~QORLifeCycleGraph();

    QORLifeCycleOperation GetOperation() const { return m_operation; }
    void SetOperation(QORLifeCycleOperation operation) { m_operation = operation; }

    /// S_FALSE when the graph has it already; E_UNEXPECTED for a null or dead object; E_INVALIDARG for one that is
    /// neither document nor component; E_ACCESSDENIED once the graph has been computed.
    [[nodiscard]] HRESULT AddRoot(QORBaseUnknown* object, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);
    /// Makes room for that many roots at once, for a caller that knows how many will come.
    void ReserveRoots(std::size_t count);
    [[nodiscard]] HRESULT AddRoot(const QORComponentId& component, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);
    [[nodiscard]] HRESULT InsertRoot(QORLifeCycleEntity* entity, QORLifeCycleRoot why = QORLifeCycleRoot::Asked);

    /// The graph's one entity for it, or null.
    QORLifeCycleEntity* GetEntity(const QORComponentId& component, bool create);
    QORLifeCycleEntity* GetEntity(QORBaseUnknown* object, bool create);
    /// The entity that the graph has made for the document, of whichever kind, or null; asks nothing of the document,
    /// whose kind its entity knows.
    QORLifeCycleNode_Document* FindDocumentEntity(const QORDocument* document) const;
    /// Null for any type but `Clipboard`. Made at the first call, for whichever source document comes first.
    QORLifeCycleEntity* GetClipboardEntity(QORLifeCycleEntity::Type type, QORDocument* source);

    /// `VALIDATE` at most once, then `FULL` at most once.
    [[nodiscard]] HRESULT Compute(QORLifeCycleComputationMode mode);
    /// Computes in full if that was not done, then carries out the requests, up to the first that fails: components
    /// before their owners, then documents, then catalogs. A forced removal takes a document before those that it
    /// points at. A document that an earlier request took with it is skipped.
    [[nodiscard]] HRESULT Commit();

    // These three need a computation.
    bool AreAllAuthorized() const;
    bool IsClipboardFlushRequired() const;
    /// E_FAIL, leaving `modified` alone, unless the modification status was asked for before the computation.
    [[nodiscard]] HRESULT IsThereAModifiedComponent(bool& modified) const;

    void AskForModificationStatus() { m_collectsModifications = true; }
    bool CollectsModificationStatus() const { return m_collectsModifications; }

    /// These lend the components. E_FAIL unless the status was asked for and the graph is computed in full and not
    /// committed.
    [[nodiscard]] HRESULT GetAuthorizedRootComponents(Components& components) const;
    [[nodiscard]] HRESULT GetNotAuthorizedRootComponents(Components& components) const;
    [[nodiscard]] HRESULT GetRootComponentsWithImpactedModifications(Components& components) const;

    /// The undo log must be emptied, since a component that only it holds goes.
    void SetUndoRedoFlush() { m_undoRedoFlush = true; }
    bool GetUndoRedoFlush() const { return m_undoRedoFlush; }
    /// While on, the graph remembers for what it makes entities.
    void SetRecordingEntities(bool recording) { m_recordsEntities = recording; }
    /// What it remembered. S_FALSE when the log need not be emptied; E_UNEXPECTED while it still records.
    [[nodiscard]] HRESULT GetURComponents(std::vector<QORComponentId>& components,
                                          std::vector<QORBaseUnknown_var>& objects) const;

    /// Appends the roots and what the computation has pulled in.
    [[nodiscard]] HRESULT ListInProgressEntities(QORLifeCycleEntityList& entities) const;
    /// What will go. E_INVALIDARG when the list is not empty.
    [[nodiscard]] HRESULT ListOfInvolvedEntities(QORLifeCycleEntityList& entities) const;

    /// E_INVALIDARG for an entity that is no component.
    [[nodiscard]] static HRESULT GetPLMComponent(const QORLifeCycleEntity& entity, QORRef<QORIPLMComponent>& component);

    /// Whether undo transactions are being deleted; only followed in the development stage.
    static void SetDeletingUndoTransactions(bool deleting);

    /// Writes the graph to the life-cycle trace, when it is active, always with every entity's requisites. Allowed at
    /// any step: before a computation the graph is written as it stands.
    void Dump(const char* comments, bool withDetails = true);

private:
    enum class Step { StepCapture, StepCompute_VALIDATE, StepCompute_FULL, StepCommit };
    using enum Step;
    using Entity = QORLifeCycleEntity;
    using HeldComponents = std::vector<QORRef<QORIPLMComponent>>;

    QORRef<Entity> CreateEntity(QORBaseUnknown& object);
    /// Of the kind that the document's private data tells.
    QORRef<Entity> MakeDocumentEntity(Entity::Type type, QORDocument& document);

    /// Keeps a list after the others and tells where it starts.
    std::uint32_t KeepRequisites(const QORLifeCycleListRoom& list);
    QORLifeCycleRequisites RequisitesAt(std::uint32_t first, std::uint32_t size) const
    {
        return QORLifeCycleRequisites(m_requisites).subspan(first, size);
    }

    void ComputeRoots(QORLifeCycleComputationMode mode);
    void DropDeadRoots();
    void ForceRoots();
    void ComputeEntity(Entity& entity);
    void ValidateRoot(Entity& entity);
    bool PushClosure(Entity& entity, QORLifeCycleEntityHT& closure);
    /// Whether a candidate that is no root, or a root that nothing holds any more, would take work that the user did
    /// not save with it.
    static bool TakesUnsavedWork(const Entity& entity, const QORLifeCycleEntityHT& closure);
    void Authorize(Entity& entity, Entity::LockInfo why);
    void NoteModificationStatus(Entity& entity);
    [[nodiscard]] HRESULT CopyComponents(const HeldComponents& held, Components& components) const;

    [[nodiscard]] HRESULT CarryOut(const QORLifeCycleEntityList& requests);
    [[nodiscard]] HRESULT CarryOutComponents(const QORLifeCycleEntityList& components);
    QORLifeCycleEntityList ListRequests() const;
    /// `IsClipboardFlushRequired` without its guard of the step.
    bool FlushesClipboard() const;
    static void PutPointingDocumentsFirst(QORLifeCycleEntityList& requests);

    /// Counts the commits that were traced.
    static std::uint32_t s_graphNumber;

    QORLifeCycleEntityHT m_entities{QORLifeCycleEntityHT::LifeMngt::PurgeLists};
    QORLifeCycleEntityIdxHT m_computed;
    QORRef<Entity> m_clipboard;
    std::uint16_t m_rank = 0;
    Step m_step = StepCapture;
    QORLifeCycleOperation m_operation;
    bool m_allAuthorized = true;
    bool m_collectsModifications = false;
    bool m_undoRedoFlush = false;
    bool m_recordsEntities = false;
    HeldComponents m_modifiedRoots;
    HeldComponents m_impactedRoots;
    HeldComponents m_authorizedRoots;
    HeldComponents m_refusedRoots;
    std::vector<QORComponentId> m_recordedComponents;
    std::vector<QORBaseUnknown_var> m_recordedObjects;

    friend class QORLifeCycleEntity;
    friend class QORLifeCycleNode_Document;
    /// The room of the stack that the entities' pushes walk with.
    std::vector<QORLifeCycleEntity*> m_pushStack;
    /// The lists of all entities, one after the other, in one block that grows by doubling: a large computation asks
    /// for no memory for each entity's lists and gives none back. The graph's tables hold the entities listed.
    std::vector<QORLifeCycleEntity*> m_requisites;
    /// The room in which an entity lists, kept from one list to the next.
    QORLifeCycleListRoom m_listRoom;
    /// On while a forced removal lists what its roots take with them: each entity then lists what its going lets go
    /// in the same visit, when it can.
    bool m_listsPostrequisitesAlong = false;
    /// The room of the list of the documents that point at a document, which its entity fills to list what it needs.
    QORListPtr<QORDocument> m_pointingDocuments;
};
