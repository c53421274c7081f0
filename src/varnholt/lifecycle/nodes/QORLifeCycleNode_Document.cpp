#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Document.h"

#include "varnholt/base/support/SlotPool.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/services/QORTyxZerkBindingService.h"

#include <utility>

// A graph that removes a whole session makes an entity for each of its documents, and frees them all together.
VARNHOLT_DEFINE_POOLED(QORLifeCycleNode_Document);

namespace {

QORDocument* FirstPointingClipboardDocument(QORDocument& document)
{
    const QORListPtrQORDocument* const pointing = document.IsPointedBy();
    for (int i = 1; pointing && i <= pointing->Size(); ++i) {
        QORDocument* const candidate = (*pointing)[i];
        QOR_ASSERT_TEXT(candidate, "ptgFormat");
        QOR_ASSERT_TEXT(candidate->GetPrivateData(), "Dt");
        if (candidate->GetPrivateData()->Has(QORDocumentPrivateData::Flag::ClipboardDocument))
            return candidate;
    }
    return nullptr;
}

}  // namespace

QORLifeCycleNode_Document::QORLifeCycleNode_Document(QORLifeCycleGraph& graph, QORDocument& document)
    : QORLifeCycleEntity(graph)
    , m_document(&document)
    , m_isModel(document.IsAKindOf("QORWuddModel"))  // asked while the document is at hand, as it never changes
{
}

QORLifeCycleNode_Document::~QORLifeCycleNode_Document() = default;

bool QORLifeCycleNode_Document::IsNull() const
{
    return m_document->IsNull();
}

bool QORLifeCycleNode_Document::IsUnderRemove() const
{
    return m_document->IsUnderRemove();
}

QORLifeCycleEntity::RequestStatus QORLifeCycleNode_Document::GetLocalStatus()
{
    QOR_ASSERT(!IsNull() && !IsUnderRemove());
    return m_localStatus != Undefined ? m_localStatus : Evaluate();
}

QORLifeCycleEntity::RequestStatus QORLifeCycleNode_Document::Evaluate()
{
    // The locks that the history takes keep the document from the library's own removals, and from the user's while
    // a command records, not from the user's after an undo or a redo.
    const QORLifeCycleTransaction* const transaction = QORLifeCycleTransaction::Find();
    const int heldForTheHistory =
        transaction && transaction->GetIgnoreHistoryLocks() ? m_document->LocksForTheHistory() : 0;
    if (m_document->IsLocked() > heldForTheHistory)
        return Decide(NotAuthorized, LockInfo::AddRef);
    if (m_document->EditorMeter() != 0)
        return Decide(NotAuthorized, LockInfo::Editor);
    if (QORStorageManager::GetStorageManager(m_document.Get()))
        return Decide(NotAuthorized, LockInfo::OpenSave);
    if (SUCCEEDED(IsHeldByARootsBag(m_document.Get())))
        return Decide(NotAuthorized, LockInfo::AddRef);
    return Decide(Authorized, LockInfo::NoLock);
}

bool QORLifeCycleNode_Document::HoldsUnsavedWork() const
{
    // The document of a component lives as its component does, which says when it goes.
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(m_document.Get());
    if (descriptor && descriptor->GetComponentId())
        return false;
    return !m_document->IsSaved() || m_document->Dirty();
}

void QORLifeCycleNode_Document::ListComponent(QORLifeCycleListRoom& list)
{
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(m_document.Get());
    if (descriptor && descriptor->GetComponentId())
        list.push_back(m_graph.GetEntity(descriptor->GetComponentId(), true));
}

void QORLifeCycleNode_Document::AddDocuments(const QORListPtr<QORDocument>* documents, bool exceptModels,
                                             QORLifeCycleListRoom& list)
{
    if (!documents)
        return;
    for (QORDocument* document : *documents) {
        // A document that has its entity is not asked again: in a large removal it is far away by now.
        if (AddKnownDocument(document, exceptModels, list) || (exceptModels && document->IsAKindOf("QORWuddModel")))
            continue;
        QORLifeCycleEntity* const entity = m_graph.GetEntity(document, true);
        QOR_ASSERT_TEXT(entity, "LifeCycleEntity");
        list.push_back(entity);
    }
}

void QORLifeCycleNode_Document::AddClipboardIfSource(QORLifeCycleListRoom& list)
{
    if (QORTyxIsSourceDocument(m_document.Get()))
        list.push_back(m_graph.GetClipboardEntity(Type::Clipboard, m_document.Get()));
}

void QORLifeCycleNode_Document::ListPrerequisites(Request request, QORLifeCycleListRoom& list)
{
    if (request == Request::Unload) {
        AddClipboardIfSource(list);
        if (QORDocument* const clipboardDocument = FirstPointingClipboardDocument(*m_document))
            list.push_back(m_graph.GetEntity(clipboardDocument, true));
        return;
    }

    ListComponent(list);
    // The room of the list of pointing documents is the graph's, kept from one document to the next, so that the many
    // documents of a large removal ask for it once. It is taken while it is filled, so that a list asked for meanwhile
    // has a room of its own.
    QORListPtrQORDocument pointing = std::exchange(m_graph.m_pointingDocuments, {});
    pointing.RemoveAll();
    const HRESULT result = QORTYXPrivateServices::GetPointingDocs(*m_document, pointing);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    AddDocuments(&pointing, true, list);
    m_graph.m_pointingDocuments = std::move(pointing);
    AddClipboardIfSource(list);
}

void QORLifeCycleNode_Document::ListPostrequisites(Request, QORLifeCycleListRoom& list)
{
    ListComponent(list);
    AddDocuments(m_document->IsPointingAt(), true, list);
}

bool QORLifeCycleNode_Document::ListPostrequisitesAlong(QORLifeCycleListRoom& list)
{
    // The component's entity, if any, is made by now: it comes first among the prerequisites.
    ListComponent(list);
    return AddKnownDocuments(m_document->IsPointingAt(), true, list);
}

bool QORLifeCycleNode_Document::AddKnownDocuments(const QORListPtr<QORDocument>* documents, bool exceptModels,
                                                  QORLifeCycleListRoom& list)
{
    if (!documents)
        return true;
    for (QORDocument* document : *documents) {
        if (!AddKnownDocument(document, exceptModels, list))
            return false;
    }
    return true;
}

bool QORLifeCycleNode_Document::AddKnownDocument(QORDocument* document, bool exceptModels, QORLifeCycleListRoom& list)
{
    QOR_ASSERT_TEXT(document, "PointingDoc");
    QORLifeCycleNode_Document* const known = m_graph.FindDocumentEntity(document);
    if (known && (!exceptModels || !known->IsModel()))
        list.push_back(known);
    return known != nullptr;
}

HRESULT QORLifeCycleNode_Document::PrepareRequest()
{
    QORTyxWDoc(*m_document).SetAsUnderRemove();
    return S_OK;
}

HRESULT QORLifeCycleNode_Document::DoRemove()
{
    // A removal carried out earlier in the commit may have taken this document with it.
    QORDocumentPrivateData* const data = m_document->GetPrivateData();
    return data ? data->RemoveDocument() : S_FALSE;
}

HRESULT QORLifeCycleNode_Document::DoUnload()
{
    if (!m_document->GetPrivateData())
        return S_FALSE;
    const QORIUnload_var unload(m_document);
    QOR_ASSERT_TEXT(unload, "hUnload != NULL_var");
    QOR_RETURN_IF_FAILED(unload->UntieDocument());
    return DoRemove();
}

QORUnicodeString QORLifeCycleNode_Document::Describe(const char* label, const QORUnicodeString& name) const
{
    return QORLifeCycleEntity::ToUnicodeString() + label + ConvertToHexa(m_document->GetImpl()) + "] >" + name + "<";
}

QORUnicodeString QORLifeCycleNode_Document::ToUnicodeString() const
{
    QORUnicodeString name;
    // A failure gives the display name, which describes it well enough.
    static_cast<void>(QORTYXPrivateServices::GetDocName(*m_document, name));
    return Describe(" Document[", name);
}

QORLifeCycleEntity::RequestStatus QORLifeCycleNode_Catalog::Evaluate()
{
    const bool mayGo = QORTyxZerkBindingService::GetBinder()->CanRemoveCatalog(m_document.Get());
    return Decide(mayGo ? Authorized : NotAuthorized, LockInfo::Catalog);
}

QORUnicodeString QORLifeCycleNode_Catalog::ToUnicodeString() const
{
    return Describe(" Catalog[", m_document->StorageName());
}
