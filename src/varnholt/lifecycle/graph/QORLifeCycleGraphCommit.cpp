#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/lifecycle/graph/CatalogOrder.h"
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"

#include <algorithm>
#include <string>

namespace {

/// Every stage looks. Only a document that points at another can point at a deleted one, and the session knows
/// those, so that a batch of removals or unloads, one commit each, does not walk the whole session each time.
void CheckPointedDocuments(const char* complaint)
{
    const QORSession* const session = QORSession::GetPtrSession();
    if (!session)
        return;

    for (QORDocument* document : session->ListPointingDocuments()) {
        const QORListPtrQORDocument* const pointed = document->IsPointingAt();
        for (int i = 1; pointed && i <= pointed->Size(); ++i) {
            if (!(*pointed)[i]->GetPrivateData() || (*pointed)[i]->IsNull())
                QORSysLogAbend(complaint);
        }
    }
}

bool StillOwnsComponents(const QORLifeCycleEntity& entity)
{
    QORListValQORComponentId inside;
    static_cast<void>(entity.GetComponentId().HasAggregatedComponents(inside));  // empty for none
    return !inside.IsEmpty();
}

}  // namespace

HRESULT QORLifeCycleGraph::Commit()
{
    const QORPLMExtendedNavigationUnlocker unlocker;
    const bool traced = varnholt::ActiveLifeCycleTrace();
    if (traced)
        QORPLMIsUnderGWIN::DumpRegisters("LifeCycleGraph_BeforeCommit_" + std::to_string(++s_graphNumber));
    CheckPointedDocuments("Before commit of the Life Cycle Graph, a document is pointing an already deleted document.");

    QOR_ASSERT_TEXT(m_step != StepCommit, "StepCommit != _RunningStep");
    if (m_step != StepCompute_FULL)
        static_cast<void>(Compute(QORLifeCycleComputationMode::FULL));  // always S_OK
    m_step = StepCommit;
    const HRESULT result = CarryOut(ListRequests());

    if (traced)
        QORPLMIsUnderGWIN::DumpRegisters("LifeCycleGraph_AfterCommit_" + std::to_string(s_graphNumber));
    CheckPointedDocuments("After commit of the Life Cycle Graph, a document is pointing an already deleted document.");
    return result;
}

QORLifeCycleEntityList QORLifeCycleGraph::ListRequests() const
{
    QORLifeCycleEntityList requests;
    requests.Items().reserve(static_cast<std::size_t>(m_entities.Size()));
    QORLifeCycleEntityList catalogs;
    for (const auto& entity : m_entities.Entities()) {
        if (entity->GetGlobalStatus() == Entity::Authorized)
            (entity->GetType() == Entity::Type::Catalog ? catalogs : requests).Append(entity);
    }
    if (m_operation == QORLifeCycleOperation::REMOVE_Forced)
        PutPointingDocumentsFirst(requests);
    varnholt::SortCatalogs(catalogs, requests);
    return requests;
}

/// A forced removal takes every document that points at one of its documents, so the links of a document die with
/// it. Carried out before the documents that they point at, they are not first unbound from each of them, which
/// would make an unbound solver for every link only to destroy it with its document. The documents take the places
/// that documents had in the list.
void QORLifeCycleGraph::PutPointingDocumentsFirst(QORLifeCycleEntityList& requests)
{
    QORLifeCycleEntityList documents;
    documents.Items().reserve(requests.Items().size());
    for (const auto& entity : requests) {
        if (entity->GetType() == Entity::Type::Document)
            documents.Append(entity);
    }
    QORLifeCycleEntityList sorted;
    varnholt::SortPointingFirst(documents, sorted);

    int next = 1;
    for (auto& entity : requests) {
        if (entity->GetType() == Entity::Type::Document)
            entity = sorted[next++];
    }
}

HRESULT QORLifeCycleGraph::CarryOut(const QORLifeCycleEntityList& requests)
{
    QORLifeCycleEntityList components;
    QORLifeCycleEntityList others;
    others.Items().reserve(requests.Items().size());
    for (const auto& entity : requests) {
        if (const HRESULT prepared = entity->PrepareRequest(); FAILED(prepared) && prepared != E_NOTIMPL)
            return prepared;
        (entity->GetType() == Entity::Type::Component ? components : others).Append(entity);
    }

    std::ranges::stable_partition(components, [](const auto& entity) {
        return entity->GetComponentId().IsMatchingCoreBehavior(QORPLMCoreBehavior::Aggregated) == S_OK;
    });
    QOR_RETURN_IF_FAILED(CarryOutComponents(components));
    for (const auto& entity : others)
        QOR_RETURN_IF_FAILED(entity->DoRequest(m_rank++));
    return S_OK;
}

/// An owner waits for a pass in which nothing is left inside it. Each pass repeats the requests of all the others.
HRESULT QORLifeCycleGraph::CarryOutComponents(const QORLifeCycleEntityList& components)
{
    for (std::vector<const Entity*> deferredBefore;;) {
        std::vector<const Entity*> deferred;
        for (const auto& entity : components) {
            if (StillOwnsComponents(*entity))
                deferred.push_back(entity.Get());
            else
                QOR_RETURN_IF_FAILED(entity->DoRequest(m_rank++));
        }
        if (deferred.empty())
            return S_OK;
        if (deferred == deferredBefore)
            return E_FAIL;
        deferredBefore = std::move(deferred);
    }
}
