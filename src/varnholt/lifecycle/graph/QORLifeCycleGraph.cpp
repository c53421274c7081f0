/*
 * Gathers the entities of one life-cycle operation and answers questions about what was computed
 * for them. A root given as an object or a component id is turned by GetEntity into the graph's
 * one entity for it, kept in m_entities, and InsertRoot then queues that entity in m_computed.
 * Roots are accepted only in StepCapture; the later steps freeze the set. The getters read the
 * status and the component lists that belong to a computation, so they assert or return a failure
 * when the step does not fit. Dump has no such guard and writes whatever is there.
 */
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Clipboard.h"
#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Component.h"
#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Document.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/LifeCycleObject.h"

namespace {

// Shared by all graphs of the process. Both AddRoot overloads read it, but it never changes what
// they return.
bool g_deletingUndoTransactions = false;

/// The kind of entity that stands for a document.
QORLifeCycleEntity::Type DocumentEntityType(const QORDocumentPrivateData& data)
{
    // The order decides: a document that carries both flags counts as a catalog.
    if (data.Has(QORDocumentPrivateData::Flag::Catalog))
        return QORLifeCycleEntity::Type::Catalog;
    if (data.Has(QORDocumentPrivateData::Flag::ClipboardDocument))
        return QORLifeCycleEntity::Type::ClipFormat;
    return QORLifeCycleEntity::Type::Document;
}

bool IsVirtualObject(QORBaseUnknown& object)
{
    const QORHandle<LifeCycleObject> lifeCycle(&object);
    return lifeCycle && lifeCycle->GetImpl(QORImplLevel::Answering)->IsAKindOf("QORTyxVO");
}

const char* NameOf(QORLifeCycleOperation operation)
{
    // Indexed by the enumerator's value, so the names must stand in the order of the enum. An
    // operation added after UNLOAD needs a name here and a new bound in the assertion.
    constexpr const char* kNames[] = {"REMOVE", "REMOVE FORCED", "UNLOAD"};
    QOR_ASSERT_TEXT(operation <= QORLifeCycleOperation::UNLOAD, "0");
    return kNames[static_cast<std::size_t>(operation)];
}

void DumpRequisites(QORLifeCycleTraceManager& trace, QORLifeCycleEntity& entity)
{
    // Traces are best effort.
    static_cast<void>(trace.AppendTrace("\n %s\n", entity.ToUnicodeString().ConvertToChar()));
    // Made with the default KeepLists, so that the destruction of this local table drops its
    // references without purging the lists of entities that the graph still uses.
    QORLifeCycleEntityHT prerequisites;
    entity.PushList(prerequisites, QORLifeCycleEntity::Prerequisite, QORLifeCycleEntity::Transitive);
    for (int i = 1; i <= prerequisites.Size(); ++i)
        static_cast<void>(
            trace.AppendTrace("   + Prereq[%d] %s\n", i, prerequisites[i].ToUnicodeString().ConvertToChar()));

    // Stays empty for an entity that is not authorized, and the loop below then writes nothing.
    QORLifeCycleEntityHT postrequisites;  // traced as best effort too
    if (entity.GetGlobalStatus() == QORLifeCycleEntity::Authorized)
        entity.PushList(postrequisites, QORLifeCycleEntity::Postrequisite, QORLifeCycleEntity::Direct);
    for (int i = 1; i <= postrequisites.Size(); ++i)
        static_cast<void>(
            trace.AppendTrace("   + Propag[%d] %s\n", i, postrequisites[i].ToUnicodeString().ConvertToChar()));
}

}  // namespace

std::uint32_t QORLifeCycleGraph::s_graphNumber = 0;

QORLifeCycleGraph::QORLifeCycleGraph(QORLifeCycleOperation operation)
    : m_operation(operation)
{
}

// Members go in reverse order of declaration: m_clipboard and m_computed drop their references
// before m_entities purges each entity and lets it go.
QORLifeCycleGraph::~QORLifeCycleGraph() = default;

void QORLifeCycleGraph::SetDeletingUndoTransactions(bool deleting)
{
    g_deletingUndoTransactions = deleting;
}

HRESULT QORLifeCycleGraph::AddRoot(QORBaseUnknown* object, QORLifeCycleRoot why)
{
    QORBaseUnknown* const implementation = QORImplOf(object);
    if (!implementation || implementation->IsNull())
        return E_UNEXPECTED;
    // With this setting on, S_OK does not mean that the graph holds the object: a virtual object
    // is passed over and gets no entity.
    if (QORIxoDevStatus::env().skipVirtualObjectRoots && IsVirtualObject(*implementation))
        return S_OK;
    if (g_deletingUndoTransactions)
        QORIxoBag::IsInUndoRedoBag(implementation);  // for a breakpoint there; the answer changes nothing

    Entity* const entity = GetEntity(implementation, true);
    // Null comes from CreateEntity, for an object without a component id or a document without
    // private data.
    return entity ? InsertRoot(entity, why) : E_INVALIDARG;
}

void QORLifeCycleGraph::ReserveRoots(std::size_t count)
{
    // Reserve takes a total, hence the present size is added. With 10 entities and a count of 100
    // it gets 110, asks for at least 220 slots and rounds up to 256, so the index does not grow
    // while those 100 come in.
    m_entities.Reserve(static_cast<std::size_t>(m_entities.Size()) + count);
    m_computed.Reserve(static_cast<std::size_t>(m_computed.Size()) + count);
    // Where one document points at each of the others, each of those lists it as a prerequisite and it lists them all
    // as postrequisites: two places for each root.
    m_requisites.reserve(m_requisites.size() + 2 * count);
}

HRESULT QORLifeCycleGraph::AddRoot(const QORComponentId& component, QORLifeCycleRoot why)
{
    if (g_deletingUndoTransactions)
        QORIxoBag::IsInUndoRedoBag(component);
    return InsertRoot(GetEntity(component, true), why);
}

HRESULT QORLifeCycleGraph::InsertRoot(QORLifeCycleEntity* entity, QORLifeCycleRoot why)
{
    if (!entity || entity->IsNull())
        return E_UNEXPECTED;
    // Once a computation has begun the set is closed: an entity already in m_computed gives
    // S_FALSE, which is still a success code, and one that is not there is refused.
    if (m_step != StepCapture)
        return m_computed.SearchEntity(*entity) ? S_FALSE : E_ACCESSDENIED;
    // The table keeps the entity it has. A repeated root is only told the new reason; its request
    // is not defined again.
    if (!m_computed.InsertEntity(entity)) {
        if (entity->IsRoot())
            entity->DefineAsRoot(why);
        return S_FALSE;
    }

    // The operation is read as each root comes in, so a later SetOperation does not change the
    // request of roots already inserted.
    if (m_operation == QORLifeCycleOperation::UNLOAD)
        entity->DefineRequest(Entity::Request::Unload);
    entity->DefineAsRoot(why);
    return S_OK;
}

QORLifeCycleEntity* QORLifeCycleGraph::GetEntity(const QORComponentId& component, bool create)
{
    QOR_ASSERT_TEXT(component, "!!iCID");
    // The search goes by equality and needs an entity to compare with. This one is dropped on
    // return if the table knows an equal one or if nothing is to be created.
    const auto entity = QORMakeRef<QORLifeCycleNode_Component>(*this, component);
    if (Entity* const known = m_entities.SearchEntity(*entity); known || !create)
        return known;

    // The table takes its own reference, which keeps the returned plain pointer valid after the
    // local one is released.
    m_entities.InsertEntity(entity.Get());
    if (m_recordsEntities)
        m_recordedComponents.push_back(component);
    return entity.Get();
}

QORLifeCycleEntity* QORLifeCycleGraph::GetEntity(QORBaseUnknown* object, bool create)
{
    QOR_ASSERT_TEXT(object, "iObject");
    QORBaseUnknown& implementation = *object->GetImpl();
    QORRef<Entity> entity;
    // A document's entity is found by the document, and made of the kind found, without a second look at it.
    auto* const document = dynamic_cast<QORDocument*>(&implementation);
    // A document without private data takes the other branch, where CreateEntity logs the error
    // and returns null.
    if (const QORDocumentPrivateData* const data = document ? document->GetPrivateData() : nullptr) {
        const Entity::Type type = DocumentEntityType(*data);
        if (Entity* const known = m_entities.SearchObject({type}, document); known || !create)
            return known;
        entity = MakeDocumentEntity(type, *document);
    } else {
        entity = CreateEntity(implementation);
        if (!entity)
            return nullptr;
        if (Entity* const known = m_entities.SearchEntity(*entity); known || !create)
            return known;
    }

    m_entities.InsertEntity(entity.Get());
    // Reached only for an entity made just now; one that was known before recording began is not
    // remembered. The pointer is kept as the caller gave it, not as the implementation that the
    // search used.
    if (m_recordsEntities)
        m_recordedObjects.emplace_back(object);
    return entity.Get();
}

// The hash depends on the object alone and not on the type, so a single probe serves all three
// kinds.
QORLifeCycleNode_Document* QORLifeCycleGraph::FindDocumentEntity(const QORDocument* document) const
{
    // Only the graph makes the entities of its table, and those of these kinds stand for documents.
    return static_cast<QORLifeCycleNode_Document*>(
        m_entities.SearchObject({Entity::Type::Document, Entity::Type::Catalog, Entity::Type::ClipFormat}, document));
}

// Returns an index and not a pointer, because growth may move the whole block. With 5 entries
// stored, a list of 3 returns 5 and fills places 5 to 7. For the same reason a span from
// RequisitesAt must not be kept across a later call.
std::uint32_t QORLifeCycleGraph::KeepRequisites(const QORLifeCycleListRoom& list)
{
    const auto first = static_cast<std::uint32_t>(m_requisites.size());
    m_requisites.insert(m_requisites.end(), list.begin(), list.end());
    return first;
}

// Only makes the entity; searching for an equal one and inserting it are left to GetEntity.
QORRef<QORLifeCycleEntity> QORLifeCycleGraph::CreateEntity(QORBaseUnknown& object)
{
    // A "QORRaster" is a document too, whatever its late type derives from.
    auto* const document = dynamic_cast<QORDocument*>(&object);
    if (!document) {
        QORComponentId component;
        static_cast<void>(QORComponentId::Get(&object, component));  // null for none
        return component ? QORMakeRef<QORLifeCycleNode_Component>(*this, component) : nullptr;
    }

    const QORDocumentPrivateData* const data = document->GetPrivateData();
    if (!data) {
        QORSysLogAbend("ERROR: QORLifeCycleGraph - PrivateData is null.");
        return nullptr;
    }
    return MakeDocumentEntity(DocumentEntityType(*data), *document);
}

QORRef<QORLifeCycleEntity> QORLifeCycleGraph::MakeDocumentEntity(Entity::Type type, QORDocument& document)
{
    switch (type) {
    case Entity::Type::Catalog:
        return QORMakeRef<QORLifeCycleNode_Catalog>(*this, document);
    case Entity::Type::ClipFormat:
        return QORMakeRef<QORLifeCycleNode_ClipFormat>(*this, document);
    default:
        return QORMakeRef<QORLifeCycleNode_Document>(*this, document);
    }
}

// One entity serves the whole graph, so the source document is ignored. It enters m_entities like
// the others but is not recorded, even while recording is on.
QORLifeCycleEntity* QORLifeCycleGraph::GetClipboardEntity(QORLifeCycleEntity::Type type, QORDocument*)
{
    if (type != Entity::Type::Clipboard)
        return nullptr;
    if (!m_clipboard) {
        m_clipboard = QORMakeRef<QORLifeCycleNode_Clipboard>(*this);
        m_entities.InsertEntity(m_clipboard.Get());
    }
    return m_clipboard.Get();
}

bool QORLifeCycleGraph::AreAllAuthorized() const
{
    // m_allAuthorized starts as true, so before a computation the answer would be yes without
    // anything having been examined.
    QOR_ASSERT_TEXT(m_step != StepCapture, "StepCapture != _RunningStep");
    return m_allAuthorized;
}

bool QORLifeCycleGraph::IsClipboardFlushRequired() const
{
    QOR_ASSERT_TEXT(m_step != StepCapture, "StepCapture != _RunningStep");
    return FlushesClipboard();
}

// Without a guard of the step, so that Dump can ask at any time. The answer is no as long as
// nobody has requested the clipboard entity.
bool QORLifeCycleGraph::FlushesClipboard() const
{
    return m_clipboard && m_clipboard->GetGlobalStatus() == Entity::Authorized;
}

HRESULT QORLifeCycleGraph::IsThereAModifiedComponent(bool& modified) const
{
    QOR_ASSERT_TEXT(m_step != StepCapture, "StepCapture != _RunningStep");
    if (!m_collectsModifications)
        return E_FAIL;
    modified = !m_modifiedRoots.empty() || !m_impactedRoots.empty();
    return S_OK;
}

HRESULT QORLifeCycleGraph::CopyComponents(const HeldComponents& held, Components& components) const
{
    // The step must be exactly StepCompute_FULL: a validation alone is too early, and a commit
    // ends the access. On failure the caller's list keeps its content; on success it is replaced.
    if (m_step != StepCompute_FULL || !m_collectsModifications)
        return E_FAIL;
    components.RemoveAll();
    for (const auto& component : held)
        components.Append(component.Get());
    return S_OK;
}

HRESULT QORLifeCycleGraph::GetAuthorizedRootComponents(Components& components) const
{
    return CopyComponents(m_authorizedRoots, components);
}

HRESULT QORLifeCycleGraph::GetNotAuthorizedRootComponents(Components& components) const
{
    return CopyComponents(m_refusedRoots, components);
}

HRESULT QORLifeCycleGraph::GetRootComponentsWithImpactedModifications(Components& components) const
{
    // Modified roots come first, then impacted ones; a component held in both lists would appear
    // twice.
    HeldComponents both = m_modifiedRoots;
    both.insert(both.end(), m_impactedRoots.begin(), m_impactedRoots.end());
    return CopyComponents(both, components);
}

HRESULT QORLifeCycleGraph::GetURComponents(std::vector<QORComponentId>& components,
                                           std::vector<QORBaseUnknown_var>& objects) const
{
    // Tested before the recording state, so S_FALSE is returned even while the graph still
    // records. Neither result touches the output vectors.
    if (!m_undoRedoFlush)
        return S_FALSE;
    if (m_recordsEntities)
        return E_UNEXPECTED;
    components = m_recordedComponents;
    objects = m_recordedObjects;
    return S_OK;
}

HRESULT QORLifeCycleGraph::ListInProgressEntities(QORLifeCycleEntityList& entities) const
{
    entities.AppendAll(m_computed.Entities());
    return S_OK;
}

HRESULT QORLifeCycleGraph::ListOfInvolvedEntities(QORLifeCycleEntityList& entities) const
{
    if (!entities.IsEmpty())
        return E_INVALIDARG;
    // Applies the same status test to the same table as ListRequests, but leaves the entities in
    // insertion order instead of the order in which a commit carries them out.
    for (const auto& entity : m_entities.Entities()) {
        if (entity->GetGlobalStatus() == Entity::Authorized)
            entities.Append(entity);
    }
    return S_OK;
}

HRESULT QORLifeCycleGraph::GetPLMComponent(const QORLifeCycleEntity& entity, QORRef<QORIPLMComponent>& component)
{
    // Cleared first, so that the caller does not keep an earlier component when the entity has no
    // id.
    component.Reset();
    if (!entity.GetComponentId())
        return E_INVALIDARG;
    QORIPLMComponent_var found;
    const HRESULT result = entity.GetComponentId().QueryObjectInSession(found, QORPLMQueryFilter::All);
    component = found.Get();
    return result;
}

void QORLifeCycleGraph::Dump(const char* comments, bool)
{
    QORLifeCycleTraceManager* const trace = varnholt::ActiveLifeCycleTrace();
    if (!trace)
        return;

    // Traces are best effort.
    static_cast<void>(trace->AppendTrace("\n\n Comments        : >%s<", comments));
    // Only a traced commit advances this number, so dumps between two such commits show the same
    // one, and 0 before the first.
    static_cast<void>(trace->AppendTrace("\n Graph number    : [%d]", s_graphNumber));
    static_cast<void>(trace->AppendTrace("\n Graph Op. Mode  : [%s]", NameOf(m_operation)));
    static_cast<void>(trace->AppendTrace("\n Clipboard flush : [%s]", FlushesClipboard() ? "Yes" : "No"));
    static_cast<void>(trace->AppendTrace("\n All Authorized  : [%s]\n", m_allAuthorized ? "Yes" : "No"));
    m_entities.Dump("Graph", "WORKING GRAPH");
    for (const auto& entity : m_computed.Entities())
        DumpRequisites(*trace, *entity);
    m_computed.Dump("Computed", "COMPUTED ENTITIES");

    QORLifeCycleEntityList authorized;
    // The list is new and empty, so the refusal of a filled list cannot occur. When nothing is
    // authorized, the true passed below writes an explicit line for the empty list.
    static_cast<void>(ListOfInvolvedEntities(authorized));  // for a trace
    varnholt::DumpEntities(authorized, "Authorized", "ENTITIES TO BE REMOVED OR UNLOADED", true);
}
