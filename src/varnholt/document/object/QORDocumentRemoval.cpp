// How a document is kept in the session, and how it leaves: locks, the entry into removal, the removal sequence.

#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"
#include "varnholt/lifecycle/graph/QORLifeCycleGraph.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/object/Dictionary.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/undo/manager/UndoRedoRecords.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

QORDocument* QORDocumentPrivateData::s_documentToBeRemoved = nullptr;
int QORDocumentPrivateData::s_documentsUnderRemove = 0;

namespace {

/// The argument of LifeCycleObject::remove when the life cycle has already authorised the removal.
constexpr int kAuthorisedRemoval = 1;

/// Apart from the counting, so that a count that nobody follows saves no registers for the texts and the trace.
[[gnu::noinline]] void TellLockCount(QORDocument& document, const char* text, int count, const char* (*event)())
{
    if (QORFepXmlTraces::IsActive())
        varnholt::TraceLifeCycle(document, text + std::to_string(count));
    if (QORDevelopmentStage())
        varnholt::SendDocumentEvent<QORDocumentNotification>(event(), &document);
}

/// Mostly neither traces nor the development stage run, and the event's name is not even asked for.
inline void AnnounceLockCount(QORDocument& document, const char* text, int count, const char* (*event)())
{
    if (QORFepXmlTraces::IsActive() || QORDevelopmentStage()) [[unlikely]]
        TellLockCount(document, text, count, event);
}

}  // namespace

int QORDocument::AddRefForLock()
{
    if (!m_privateData)
        return 0;
    const int count = ++m_privateData->m_lockCount;
    AnnounceLockCount(*this, "Document has been locked ", count, QORSessionEventsExt::EvtAddRefForLockNotification);
    return count;
}

int QORDocument::ReleaseForLock(bool removeWhenFree)
{
    return ReleaseForLock(removeWhenFree, QORLifeCycleRoot::Asked);
}

int QORDocument::ReleaseLockOfLinks()
{
    return ReleaseForLock(true, QORLifeCycleRoot::Unheld);
}

int QORDocument::ReleaseForLock(bool removeWhenFree, QORLifeCycleRoot why)
{
    if (IsLocked() < 1)
        return 0;
    const int count = --m_privateData->m_lockCount;
    if (count == 0 && removeWhenFree && !IsNull())
        RemoveAfterLastUnlock(why);
    AnnounceLockCount(*this, "Document has been unlocked ", count, QORSessionEventsExt::EvtReleaseForLockNotification);
    return count;
}

void QORDocument::RemoveAfterLastUnlock(QORLifeCycleRoot why)
{
    HRESULT result = S_OK;
    if (m_privateData->TakeRemovalMark())
        result = m_privateData->RemoveDocumentSequence();
    else if (QORLifeCycleTransaction* transaction = QORLifeCycleTransaction::Find())
        result = transaction->OnUnexpectedUnlock(this, why);
    else
        result = QORLifeCycleTransaction::ExecuteTransaction(this, QORLifeCycleOperation::REMOVE, why);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
}

int QORDocument::IsLocked() const
{
    return m_privateData ? m_privateData->m_lockCount : 0;
}

void QORDocument::CountLockForTheHistory(int change)
{
    if (m_privateData)
        m_privateData->m_undoLockCount = std::max(0, m_privateData->m_undoLockCount + change);
}

int QORDocument::LocksForTheHistory() const
{
    return m_privateData ? m_privateData->m_undoLockCount : 0;
}

void QORDocument::remove(int /*unused*/)
{
    Remove(QORLifeCycleRoot::Asked);
}

void QORDocument::LetGo()
{
    Remove(QORLifeCycleRoot::Unheld);
}

void QORDocument::Remove(QORLifeCycleRoot why)
{
    if (IsNull())
        return;
    varnholt::TraceLifeCycle(*this, "START Document Removal", varnholt::trace::kInfo, varnholt::trace::kDeprecatedTag);

    // The transaction comes back here, with the mark set, when the document's turn has come.
    const HRESULT result = m_privateData->TakeRemovalMark()
                               ? m_privateData->RemoveDocumentSequence()
                               : QORLifeCycleTransaction::ExecuteTransaction(this, QORLifeCycleOperation::REMOVE, why);
    QOR_ASSERT_TEXT(SUCCEEDED(result), "SUCCEEDED(RC)");
    varnholt::TraceLifeCycle(*this, "Document has been removed");
}

void QORDocument::remove()
{
    remove(0);
}

HRESULT QORDocument::IsRemovable(bool& clipboardFlushRequired)
{
    if (IsNull())
        return E_FAIL;
    clipboardFlushRequired = false;

    QORLifeCycleTransaction* transaction = QORLifeCycleTransaction::Find();
    if (const QORLifeCycleEntity* entity = transaction ? transaction->FindEntity(this) : nullptr) {
        if (entity->GetGlobalStatus() == QORLifeCycleEntity::NotAuthorized)
            return S_FALSE;
        if (entity->GetGlobalStatus() == QORLifeCycleEntity::Authorized) {
            clipboardFlushRequired = transaction->IsClipboardFlushRequired();
            return S_OK;
        }
    }

    QORLifeCycleGraph graph(QORLifeCycleOperation::REMOVE);
    const bool computed =
        SUCCEEDED(graph.AddRoot(this)) && SUCCEEDED(graph.Compute(QORLifeCycleComputationMode::VALIDATE));
    QOR_ASSERT_TEXT(computed, "SUCCEEDED(RC)");
    if (!graph.AreAllAuthorized())
        return S_FALSE;
    clipboardFlushRequired = graph.IsClipboardFlushRequired();
    return S_OK;
}

int QORDocument::IsUnderRemove() const
{
    return m_privateData && m_privateData->Has(QORDocumentPrivateData::Flag::UnderRemove) ? 1 : 0;
}

int QORDocument::GetNumDocUnderRemove()
{
    return QORDocumentPrivateData::s_documentsUnderRemove;
}

HRESULT QORDocumentPrivateData::RemoveDocument()
{
    QOR_ASSERT_TEXT(!s_documentToBeRemoved, "!_DocumentToBeRemoved");
    const QORRef<QORDocument> document = m_document;  // this object dies on the way
    const varnholt::ScopedValue mark(s_documentToBeRemoved, document.Get());

    // A document that answers the life cycle through its own tie is asked directly, as the tie would forward it,
    // rather than through a tie made for this one call. A clipboard document is one whose late type is a kind of
    // "QORSpecClip", which the flag keeps.
    if (Has(Flag::ClipboardDocument) || AnswersLifeCycleItself(*document)) {
        document->remove(kAuthorisedRemoval);
    } else {
        const LifeCycleObject_var life = document;
        QOR_ASSERT_TEXT(life, "hLife != NULL_var");
        life->remove(kAuthorisedRemoval);
    }
    return S_OK;
}

bool QORDocumentPrivateData::AnswersLifeCycleItself(const QORDocument& document)
{
    // The answer is that of the late type. While the session removes all its documents, which are mostly of a few
    // types, the last one is kept rather than looked up in the dictionary for each, until the dictionary gains a row;
    // the session forgets it when such a removal starts.
    QORSession* session = QORSession::GetPtrSession();
    if (!session || !session->IsEndingAllDocuments())
        return QORFillDictionary::AnswersAs<QORDocument, LifeCycleObject>(document);
    QORSession::LifeCycleAnswer& kept = session->m_lifeCycleAnswer;
    const std::uint64_t generation = varnholt::Dictionary::Generation();
    if (kept.type != document.GetMetaObject() || kept.generation != generation) {
        kept.itself = QORFillDictionary::AnswersAs<QORDocument, LifeCycleObject>(document);
        kept.type = document.GetMetaObject();
        kept.generation = generation;
    }
    return kept.itself;
}

bool QORDocumentPrivateData::TakeRemovalMark()
{
    if (s_documentToBeRemoved != m_document.Get())
        return false;
    s_documentToBeRemoved = nullptr;
    return true;
}

HRESULT QORDocumentPrivateData::RemoveDocumentSequence()
{
    const QORRef<QORDocumentPrivateData> self = this;
    QORDocument& document = *m_document;
    QOR_ASSERT_TEXT(!document.IsNull() && !document.IsUnderRemove(), "!(_Doc.IsNull()) && !(_Doc.IsUnderRemove())");
    PrepareRemoval();

    QORTyxMonitor::Add(QORTyxMonitor::DocumentClosed, 1);
    if (const QORITyxNonZYREXDocument_var foreign = &document) {
        if (QORUnicodeString workingFile; foreign->GetProjectedFilePath(workingFile) == S_OK)
            // A working copy left behind is only a temporary file.
            static_cast<void>(foreign->RemoveProjectedFile(workingFile));
    }
    document.InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dying);
    {
        const varnholt::ScopedValue counted(s_documentsUnderRemove, s_documentsUnderRemove + 1);
        Set(Flag::UnderRemove);
        AnnounceRemoval();
        RemoveContainers();
        QORSymbolicLink::RemoveLinksOnDoc(&document);
        DropParts();
        QORTyxRemoveClipboardDocument(&document);
        LeaveSession();
    }
    document.m_privateData = nullptr;
    m_streamDescriptor = nullptr;
    document.InvokeChangeComponentState(QORComponentState::Dying, QORComponentState::Dead);

    if (Has(Flag::DeltaStreamAllowed))
        varnholt::TraceLifeCycle(document, "Document has been removed while DeltaStream is still allowed",
                                 varnholt::trace::kError);
    else
        varnholt::TraceLifeCycle(document, "Document has been removed");
    QORTyxFlushCallBacks(&document);
    QORTyxManageUndoRedoOnRemovedObject(&document, nullptr);
    return S_OK;
}

// The steps after UnderRemove cannot be taken back. What they make on their first use in a process is made here,
// before anything changes, so that a removal that runs out of memory there leaves the document whole in the session.
void QORDocumentPrivateData::PrepareRemoval() const
{
    static_cast<void>(QORSessionEventsExt::EvtRemoveDocumentNotification());
    static_cast<void>(QORLinkResolutionSpace::GetLinkResolutionSpace(m_document.Get()));
    static_cast<void>(QORClipIsDocSource(m_document.Get()));
    static_cast<void>(GubTyxSession::GetSession());
}

void QORDocumentPrivateData::AnnounceRemoval()
{
    QOR_ASSERT_TEXT(QORSession::GetPtrSession(), "PtrFromSession");
    const HRESULT told = QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutDocumentRemoval(*m_document);
    QOR_ASSERT_TEXT(SUCCEEDED(told),
                    "SUCCEEDED(QORTyxUndoRedoLifeCycleManager::UpdateUndoRedoEngineAboutDocumentRemoval(_Doc))");
    varnholt::SendDocumentEvent<QORRemoveDocumentNotification>(QORSessionEventsExt::EvtRemoveDocumentNotification(),
                                                               m_document.Get());
}

void QORDocumentPrivateData::RemoveContainers()
{
    if (!m_rootContainer)
        return;
    const QORITyxPlug_var parent = m_rootContainer->GetParent();
    if (const LifeCycleObject_var top = parent ? parent.Get() : m_rootContainer.Get())
        top->remove(kAuthorisedRemoval);
}

void QORDocumentPrivateData::DropParts()
{
    if (const QORRef<QORDocumentProperty> linkTable = m_linkTable)
        linkTable->remove(0);
    m_linkTable = nullptr;
    if (m_storageProperty)
        m_storageProperty->remove(0);
    m_storageProperty = nullptr;
    if (m_undoLists)
        m_undoLists->documents.clear();
    m_environment = nullptr;
    m_lockBytes = nullptr;
}

void QORDocumentPrivateData::LeaveSession()
{
    Set(Flag::Removed);
    m_undoLists.reset();
    DropRootContainer();
    QORSession::GetPtrSession()->Delete_DocumentFromSession(m_document.Get());
    const HRESULT unplugged = UnplugURLConnection(true);
    QOR_ASSERT_TEXT(SUCCEEDED(unplugged), "SUCCEEDED(RC)");
}

void QORDocumentPrivateData::DropRootContainer()
{
    if (const QORRef<QORITyxPlug> root = std::exchange(m_rootContainer, nullptr))
        root->SetDocument(nullptr);
}

void QORDocumentPrivateData::Abandon()
{
    const QORRef<QORDocumentPrivateData> self = this;
    DropParts();
    m_undoLists.reset();
    m_document->m_privateData = nullptr;
}

void QORTyxFlushCallBacks(QORBaseUnknown* object)
{
    QORDeactivateAllSubscribersCallbacks(object);
    if (QORCallbackManager* manager = QORFindDefaultCallbackManager(object))
        manager->RemoveAllCallbacks();
    QORSysRemoveAllRemainingCallbacks(object);
}
