/*
 * Creates the process's one session and keeps its records of documents, attached objects and
 * broken links in step. Create_Session publishes the session in PtrSession and then starts its
 * undo management. Documents enter through Attach_DocumentToSession and leave through
 * Delete_DocumentFromSession, which parks them instead of destroying them; a later attachment may
 * purge the parked ones. The private data doubles as the sign of life: once Retire has dropped it,
 * IsNull answers true and the guarded operations do nothing or return an empty answer.
 */
#include "varnholt/document/session/QORSession.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/ParkedDocuments.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"

QOR_DEFINE_CLASS(QORSession);

QORSession* QORSession::PtrSession = nullptr;
QORDocument* QORSession::_currentDoc = nullptr;

namespace {

constexpr int kInitialTableDimension = 13;
constexpr int kExitHandlerOrder = 3;
constexpr int kSessionNotDeletedExitCode = 100;

/// Unlike QORSession::GetPtrSession, this still counts a session that was deleted quickly.
int liveSessions = 0;

/// Under the test harness, a run that would otherwise pass fails when it has not deleted its session.
int QORSessionCheckDeletedAtExit()
{
    QORFepXmlTraces::StopTrace();
    int exitCode = 0;
    QORGetExitCode(exitCode);
    // The check replaces only an exit code of 0: a run that already ends with 3 still ends with 3,
    // even with a session left over. Both environment variables must be set.
    if (liveSessions > 0 && exitCode == 0 && QORGetEnv("PESK_GWIN_IN") && QORGetEnv("PESK_GWIN_OUT")) {
        varnholt::WriteLog(
            {.kind = varnholt::LogKind::Fatal, .text = "QORSession has not been deleted. Exiting RC=100."});
        QORExit(kSessionNotDeletedExitCode);
    }
    return 0;
}

bool IsPurgeAllowed()
{
    // While a life cycle transaction is found nothing is purged, so documents parked during it
    // wait for a later attachment.
    return varnholt::IntVariable<"TYX_NO_QORDOCUMENT_RETENTION", 1>() != 0 && !QORLifeCycleTransaction::Find();
}

}  // namespace

QORSession::QORSession(const char* name)
    : m_name(varnholt::ViewOf(name))
    , m_documentsInSession(kInitialTableDimension)
    , m_privateData(std::make_unique<QORTyxSessionPrivateData>(this))
{
    // The static local registers the exit handler once, however many sessions the process creates
    // one after another.
    [[maybe_unused]] static const bool registered =
        (QORCallOnExit(QORSessionCheckDeletedAtExit, kExitHandlerOrder), true);
    ++liveSessions;
    QORFepXmlTraces::StartTrace();
    if (QORFepXmlTraces::IsActive())
        varnholt::TraceSession("Session " + m_name + " has been created");
}

QORSession::~QORSession()
{
    // A normal close has already called Retire before giving up its reference. Running it again
    // here would take liveSessions from 0 to -1 and clean the global objects a second time,
    // perhaps under a newer session.
    if (!IsNull())
        Retire();
}

void QORSession::Retire()
{
    --liveSessions;
    m_olderBrokenLinks.RemoveAll();
    CleanGlobalObjects(this);
    // From here on IsNull answers true, while the cleaning above still saw a live session.
    m_privateData.reset();
    m_documents.RemoveAll();  // the documents go after the session, and a retired one must not look at them
    m_pointingDocuments.RemoveAll();
}

QORSession* QORSession::Create_Session(const char* name)
{
    if (PtrSession) {
        QORSysLogAbend("Cannot create session, a session already exist");
        return nullptr;
    }

    // Published before the calls below, so code they reach already finds the session through
    // GetPtrSession.
    PtrSession = new QORSession(name);
    static_cast<void>(QORLinkPrivateServices::OnNewSession(PtrSession));  // always S_OK
    if (ActivePartialLoad == 0)
        QORStorageManager::SetLoadMode(QORLoadMode::Global);
    static_cast<void>(PtrSession->StartSessionUndoManagement());  // a session without undo has none to start
    return PtrSession;
}

HRESULT QORSession::StartSessionUndoManagement()
{
    // EndSessionUndoManagement makes the same test, so a session without undo neither begins nor
    // ends the life cycle observer.
    if (!QORSessionUndoRunning)
        return E_FAIL;
    const HRESULT result = m_privateData->GetSessionUndo().StartSessionUndo();
    // Runs even when StartSessionUndo failed; the caller gets that failure code only after the
    // observer and the statistics controller are in place.
    QORLifeCycleTransaction::BeginUndoRedoLifeCycleObserver();
    m_privateData->SetStatsController(QORTyxTransactionsStatsMakerAccess::GetController().Get());
    return result;
}

HRESULT QORSession::EndSessionUndoManagement()
{
    if (!QORSessionUndoRunning)
        return E_FAIL;
    const HRESULT result = m_privateData->GetSessionUndo().EndSessionUndo();
    QORLifeCycleTransaction::EndUndoRedoLifeCycleObserver();
    // Whoever still needs the controller must fetch it before this call, as Close does.
    m_privateData->SetStatsController(nullptr);
    return result;
}

QORTyxSessionContext* QORSession::GetContext() const
{
    return m_privateData.get();
}

void QORSession::Attach_DocumentToSession(QORDocument* document)
{
    if (!document || IsNull())
        return;
    // Each document of the session has room in the parked list, so that leaving the session asks nothing of the
    // allocator.
    varnholt::ReserveParking(static_cast<std::size_t>(m_documentsInSession.Size()) + 1);
    // When the set refuses the document, nothing below runs, so it is not listed, counted by type
    // or referenced a second time.
    if (!m_documentsInSession.Insert(document))
        return;
    // A document that memory does not suffice for leaves the session as it was.
    bool listed = false;
    // Records that this call really added the entry, so that the rollback leaves alone one that
    // was there before.
    bool attached = false;
    try {
        m_documents.Append(document);
        listed = true;
        if (QORIsOpenStarted() == S_OK)
            attached = m_privateData->GetAttachedDocuments().Insert(document);
        // Comes last in the block, so the rollback has no step of its own for it.
        m_privateData->AddDocOfType(*document);
    } catch (...) {
        if (attached)
            m_privateData->GetAttachedDocuments().Remove(document);
        if (listed)
            m_documents.Items().pop_back();
        // The set entry goes last, undoing the steps in reverse. With it gone, a later attempt to
        // attach the same document starts afresh.
        m_documentsInSession.Remove(document);
        throw;
    }

    // Taken only after all the bookkeeping has succeeded, so the rollback has no references to
    // give back.
    varnholt::TakeSessionReferences(*document);
    if (IsPurgeAllowed())
        QORSessionPurgeRemovedDocuments(false);
}

void QORSession::Delete_DocumentFromSession(QORDocument* document)
{
    if (!document || IsNull())
        return;
    QORStorageManager::Detach_Document(document);
    m_privateData->GetAttachedDocuments().Remove(document);
    if (GubTyxSession* older = GubTyxSession::GetSession(); older->isFeatureActive("TYX_RESOLUTION_LINK_CACHING"))
        // A document without an address is not in the cache.
        static_cast<void>(older->GetCacheDataSession()->RemoveDocument(document));

    m_pointingDocuments.Remove(document);
    m_privateData->ForgetGivenUpNames(*document);
    // Only a document that was really in the set is uncounted and parked, so a second call for it
    // does not park it twice. The cleaning above runs in either case.
    if (m_documentsInSession.Remove(document)) {
        m_privateData->RemoveDocOfType(*document);
        varnholt::ParkDocument(*document);
        // During the removal of everything each name is forgotten singly and the purge below is
        // skipped; Delete_Session purges the whole folder afterwards.
        if (m_removingAll)
            QORTyxNameFolder::Forget(document->StorageName());
    }
    if (!m_removingAll)
        QORTyxNameFolder::Purge(false);
}

const QORListPtrQORDocument* QORSession::SessionToDocuments()
{
    // Detaching leaves the list alone, so that removing many documents costs one pass here.
    const int size = m_documentsInSession.Size();
    // Detaching shrinks only the set, so equal sizes mean that there is nothing to weed out. With
    // 5 documents listed and 3 in the set, the first pass drops those that are dead. If 4 remain,
    // one was detached while still alive, and the second pass finds it by looking each up in the
    // set.
    if (m_documents.Size() == size)
        return &m_documents;

    QOR_ASSERT_TEXT(m_documents.Size() > size, "size > size2");
    std::erase_if(m_documents.Items(), [](const QORDocument* document) { return document->IsNull(); });
    if (m_documents.Size() != size)
        std::erase_if(m_documents.Items(), [&](auto* document) { return !m_documentsInSession.Contains(document); });
    QOR_ASSERT_TEXT(m_documents.Size() == size, "DocumentsInSession.Size() == size2");
    return &m_documents;
}

std::unique_ptr<QORListPtrQORDocument> QORSession::GetListOfPointedDocument(QORDocument* document) const
{
    const QORListPtrQORDocument* pointed = document ? document->IsPointingAt() : nullptr;
    // The caller gets its own copy of the list, so later changes to the link table do not show in
    // it.
    return pointed ? std::make_unique<QORListPtrQORDocument>(*pointed) : nullptr;
}

std::vector<QORDocument*> QORSession::ListPointingDocuments() const
{
    std::vector<QORDocument*> documents;
    for (QORDocument* document : m_pointingDocuments) {
        if (m_documentsInSession.Contains(document))
            documents.push_back(document);
    }
    return documents;
}

void QORSession::NotePointingDocument(QORDocument* document)
{
    if (document && !IsNull())
        m_pointingDocuments.Insert(document);
}

void QORSession::ForgetPointingDocument(QORDocument* document)
{
    m_pointingDocuments.Remove(document);
}

void QORSession::Attach_Object(QORBaseUnknown* object)
{
    if (object && !IsNull() && !m_attachedObjects.Contains(object))
        m_attachedObjects.Append(object);
}

void QORSession::Detach_Object(QORBaseUnknown* object)
{
    if (!object || object->IsNull())
        return;
    // The argument may refer to the very list entry being removed, and this reference also keeps
    // the object alive until RemoveValue has returned.
    const QORRef<QORBaseUnknown> dying = object;  // its destructor must find the list in order
    m_attachedObjects.RemoveValue(dying);
}

void QORSession::SetDataTransferAborted(unsigned char aborted)
{
    if (IsNull())
        return;
    // The flag is stored before the error is logged, so code reached by the logging already sees
    // the transfer as aborted. Each nonzero call logs again, even if the flag was set.
    m_dataTransferAborted = aborted;
    if (aborted)
        QORTyxErrorContext().LogTyxError("ERR_TYX_0014", "QORDVSaveLoadError", QORErrorType::Error);
}

HRESULT QORSession::AddBrokenLink(QORIDocId* id)
{
    if (!id || IsNull())
        return E_FAIL;
    QORUnicodeString identifier;
    QOR_RETURN_IF_FAILED(id->GetIdentifier(identifier));
    // Reached only with an identifier that was read successfully; otherwise the failure code of
    // GetIdentifier is returned and nothing is noted.
    return QORTyxRegisterBrokenLink(this, identifier);
}

void QORSession::InsertBrokenLink(const QORUnicodeString& storageName)
{
    if (!IsNull())
        m_privateData->InsertBrokenLink(storageName);
}

unsigned char QORSession::LocateBrokenLink(const QORUnicodeString& storageName) const
{
    // The links live in the private data, which a retired session no longer has, hence the test
    // before each access.
    return IsNull() ? 0 : m_privateData->LocateBrokenLink(storageName);
}

void QORSession::RemoveBrokenLink(const QORUnicodeString& storageName)
{
    if (!IsNull())
        m_privateData->RemoveBrokenLink(storageName);
}

void QORSession::RemoveAllBrokenLinks()
{
    if (!IsNull())
        m_privateData->RemoveAllBrokenLinks();
}

unsigned QORSession::GetBrokenLinksSize() const
{
    return IsNull() ? 0 : m_privateData->GetBrokenLinksSize();
}

QORQuvIter<QORUnicodeString> QORSession::GetBrokenLinksIterator() const
{
    return IsNull() ? QORQuvIter<QORUnicodeString>() : m_privateData->GetBrokenLinksIterator();
}
