#include "varnholt/base/extensions/QORFactoryToken.h"
#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/base/settings/QOREditabilityManager.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORTyxAutoSaveManager.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/document/session/ParkedDocuments.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/platform/vault/QORHovLocalFileLocker.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"

#include <limits>
#include <utility>

namespace {

using Phase = QORVrimQORSessionListener::Phase;

/// Its address is the key under which the session uses the incident and vault services.
constexpr char kSessionModuleKey = 0;

void ReleaseSharedServices(QORSession& session)
{
    if (const QORIReporter_var reporter = &session)
        static_cast<void>(reporter->Clear());  // the session ends: nobody reads its reports after
    QORRuzIncidentCollectorFactory::ReleaseCollector(&kSessionModuleKey);
    ReleaseLocalStorageLocker(&kSessionModuleKey);
}

}  // namespace

void QORSession::Delete_Session(const char* name, int /*unused*/, bool quick)
{
    const std::string wanted(varnholt::ViewOf(name));  // the argument may be the dying session's own name
    QORVrimQORSessionListener::OnQORSessionDeleted(wanted.c_str(), Phase::Starting, quick);
    const HRESULT prepared = QORSysPrepareLogOff(LOGOFF_SETTINGS_CLEAN);
    QOR_ASSERT(SUCCEEDED(prepared));

    if (!PtrSession && !quick) {
        CleanGlobalObjects(nullptr);
    } else if (PtrSession && PtrSession->m_name == wanted) {
        PtrSession->Close(quick);
        QORObjectMetaType::RemoveAllMeta();
        QORTyxNameFolder::Purge(true);
        QORTyxRunOnSessionDestruction(TYX_CALL_AFTER);
    }
    QORVrimQORSessionListener::OnQORSessionDeleted(wanted.c_str(), Phase::Ending, quick);
}

void QORSession::Close(bool quick)
{
    QORTyxRunOnSessionDestruction(TYX_CALL_BEFORE);
    if (QORITyxTransactionsStatsController* statistics = m_privateData->GetStatsController())
        static_cast<void>(statistics->NoticeLocalSaveEnd());  // only counts for the statistics
    InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dead);
    static_cast<void>(EndSessionUndoManagement());  // on the way out: a session without undo has none to end
    QOROpenClipboard();
    QORCloseClipboard();
    GubTyxSession::close_Session();
    varnholt::EndClipboardSession();

    if (quick) {
        QORVrimQORSessionListener::OnQORSessionDeleted(m_name.c_str(), Phase::DocumentsRemoved, true);
        ReleaseSharedServices(*this);
        PtrSession = nullptr;
        return;
    }

    RemoveAllDocuments();
    RemoveAttachedObjects();
    QORVrimQORSessionListener::OnQORSessionDeleted(m_name.c_str(), Phase::DocumentsRemoved, false);
    QORStorageManager::RemoveAll();
    ReleaseSharedServices(*this);
    GubTyxSession::close_Session();  // detaching the documents has made it again

    _currentDoc = nullptr;
    PtrSession = nullptr;
    Retire();
    Release();  // a caller's reference keeps the retired object, and frees it when it goes
    QORSessionPurgeRemovedDocuments(true);
}

void QORSession::RemoveAllDocuments()
{
    m_removingAll = true;
    m_privateData->GetSessionUndo().ClearRegistrations();
    m_privateData->GetAttachedDocuments().RemoveAll();
    QORIxoBag::FinalRemoveAll();

    // A listener may make documents while they go: those go in a removal of their own after, and so on, as long as
    // each removal leaves fewer than it took, so that a listener that makes one at every removal cannot hold the end.
    for (int took = std::numeric_limits<int>::max();;) {
        const QORListPtrQORDocument documents = *SessionToDocuments();
        if (documents.IsEmpty() || documents.Size() >= took)
            return;
        took = documents.Size();
        RemoveDocuments(documents);
    }
}

void QORSession::RemoveDocuments(const QORListPtrQORDocument& documents)
{
    QOR_ASSERT(!QORLifeCycleTransaction::Find());
    varnholt::ReserveParking(documents.Size());  // before the removal frees anything
    QORLinkResolutionSpace::ReserveForTheEnd();
    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::REMOVE_Forced);
    transaction->ReserveRoots(static_cast<std::size_t>(documents.Size()));
    for (QORDocument* document : documents) {
        const HRESULT added = transaction->AddRootEntity(document);
        QOR_ASSERT_TEXT(SUCCEEDED(added), "SUCCEEDED(RC)");
    }
    QOR_ASSERT_TEXT(documents.Size() == m_documents.Size(), "size == pDocuments->Size()");
    m_lifeCycleAnswer = {};
    const varnholt::ScopedValue ending(m_endingAllDocuments, true);
    const HRESULT committed = transaction->Commit();
    QOR_ASSERT_TEXT(SUCCEEDED(committed), "SUCCEEDED(RC)");
}

void QORSession::RemoveAttachedObjects()
{
    // A removal may attach and detach objects, so each is taken off the list before its turn and released at the end.
    std::vector<QORRef<QORBaseUnknown>> removed;
    while (!m_attachedObjects.IsEmpty()) {
        removed.push_back(m_attachedObjects[1]);
        m_attachedObjects.RemovePosition(1);
        if (const LifeCycleObject_var life = removed.back())
            life->remove(0);
    }
}

void QORSession::CleanGlobalObjects(QORSession* session)
{
    // The session ends: nobody waits for the answer.
    static_cast<void>(QORLinkPrivateServices::RemoveOnSessionDelete(session));
    QORStorageManager::RemoveAll();
    QORFactoryToken::RemoveAll();
    QORObjectMetaType::RemoveAllMeta();
    QORDocEnvManager::DeleteDocEnvManager();
    QORDocLocatorManager::DeleteDocLocatorManager();
    QORTyxAutoSaveManager::DeleteAutoSaveManager();
    QOREditabilityManager::DeleteEditabilityManager();
    QORFepXmlTraces::StopTrace();
}
