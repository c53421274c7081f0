/*
 * Answers the questions and requests that callers put to the one current session, and counts the
 * nested open and save brackets around file work. Documents marked inside an open bracket wait in
 * a list; the outermost end takes that list, tells the listeners which documents were attached,
 * and only then marks the waiting ones. Each start needs exactly one end, because the counters
 * alone decide which call is the outermost. The lookups fetch the session anew at each call and
 * give null or E_FAIL without one.
 */
#include "varnholt/document/session/SessionServices.h"

#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <utility>
#include <vector>

namespace {

int openBrackets = 0;
int saveBrackets = 0;

/// A document to mark, and whether it stays as it is when it is read-only.
using ToMark = std::pair<QORRef<QORDocument>, bool>;

// Only a pointer is static here, so the references in the list are not released while the program
// destroys its static objects.
std::vector<ToMark>& ModifiedOnceOpened()
{
    static auto* const documents = varnholt::NeverFreed<std::vector<ToMark>>();
    return *documents;
}

// Read-only is tested when the mark is made, so a document that waited in the list is judged by
// its state after the open.
void MarkModified(QORDocument& document, bool unlessReadOnly = false)
{
    if (!document.IsNull() && !(unlessReadOnly && document.DocReadOnly()))
        // A document under removal, or whose stamps are off, is left as it is.
        static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(&document));
}

void AnnounceEndOfOpen()
{
    // A listener that follows links must not load documents that the list does not hold.
    const bool loadingWasAllowed = QORBindParameters::GetDefaultParams(QORParameterKind::LoadProhibited) != 1;
    // Loading is prohibited only if it was allowed before. Under a prohibition that is already in
    // force, neither this call nor ResetDefault runs, and the caller's setting survives.
    if (loadingWasAllowed)
        QORBindParameters::ProhibitLoad();
    // Runs on an exception too, so a listener that runs out of memory leaves neither the
    // prohibition nor the attached documents behind. The private data is fetched again and tested,
    // as it may be gone once the listeners have run.
    const varnholt::ScopeExit restore([&] {
        if (QORTyxSessionPrivateData* data = QORTyxSessionPrivateData::Get())
            data->GetAttachedDocuments().RemoveAll();
        if (loadingWasAllowed)
            QORBindParameters::ResetDefault();
    });

    QORListPtrQORDocument opened = QORTyxSessionPrivateData::GetRef().GetAttachedDocuments().ToVector();
    QOREndOpenNotification notification(opened);
    varnholt::SendLifeEvent(QORSessionEventsExt::EvtEndOpenNotification(), &notification);
}

}  // namespace

HRESULT Create_Session(const char* name, QORSession*& session)
{
    session = QORSession::GetPtrSession();
    if (!session) {
        session = QORSession::Create_Session(name);
        return session ? S_OK : E_FAIL;
    }
    // With a session named "A", asking for "A" again gives S_FALSE and that session; asking for
    // "B" gives E_FAIL and null, so the caller can't go on with a session it did not ask for.
    if (varnholt::ViewOf(name) == session->Get_Id_Session())
        return S_FALSE;
    session = nullptr;
    return E_FAIL;
}

HRESULT Delete_Session(const char* name, int unused, bool quick)
{
    QORSession::Delete_Session(name, unused, quick);
    return S_OK;
}

HRESULT GetPtrSession(QORSession*& session)
{
    session = QORSession::GetPtrSession();
    return session ? S_OK : E_FAIL;
}

const QORListPtrQORDocument* ListDocuments()
{
    QORSession* session = QORSession::GetPtrSession();
    return session ? session->SessionToDocuments() : nullptr;
}

const QORDocumentsInSession* ListDocuments2()
{
    const QORSession* session = QORSession::GetPtrSession();
    return session ? session->SessionToDocuments2() : nullptr;
}

QORDocument* GetDocumentFromStorageName(const QORUnicodeString& storageName)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    return documents ? documents->Locate(storageName) : nullptr;
}

HRESULT QORStartOpen()
{
    ++openBrackets;
    return S_OK;
}

HRESULT QOREndOpen()
{
    // With two nested starts the count goes 2, 1, 0, and only the second end passes this line. The
    // count is already 0 when the listeners run, so a mark they ask for is made at once.
    if (--openBrackets != 0)
        return S_OK;
    // Emptied before the listeners run, so that an open bracket which one of them starts and ends
    // does not handle these entries again. Without a session they are dropped unmarked.
    const std::vector<ToMark> modified = std::exchange(ModifiedOnceOpened(), {});
    if (!QORSession::GetPtrSession())
        return S_OK;
    AnnounceEndOfOpen();
    for (const auto& [document, unlessReadOnly] : modified)
        MarkModified(*document, unlessReadOnly);
    return S_OK;
}

void QORMarkModifiedOnceOpened(QORDocument& document, bool unlessReadOnly)
{
    if (openBrackets == 0)
        MarkModified(document, unlessReadOnly);
    else
        ModifiedOnceOpened().emplace_back(&document, unlessReadOnly);
}

HRESULT QORIsOpenStarted()
{
    return openBrackets != 0 ? S_OK : E_FAIL;
}

HRESULT QORStartSave()
{
    // The old value is compared, so only the outermost start sends the event, and QORIsSaveStarted
    // already answers S_OK to its listeners.
    if (saveBrackets++ == 0)
        varnholt::SendLifeEvent(QORSessionEventsExt::EvtStartSaveNotification());
    // Nested starts clear the list as well. It is the list that AnnounceEndOfOpen reads, so
    // documents attached before the save are not announced by a later end of open.
    QORTyxSessionPrivateData::GetRef(true).GetAttachedDocuments().RemoveAll();
    varnholt::TraceSession("Start of save document");
    return S_OK;
}

HRESULT QOREndSave()
{
    if (--saveBrackets == 0)
        varnholt::SendLifeEvent(QORSessionEventsExt::EvtEndSaveNotification());
    varnholt::TraceSession("End of save document");
    return S_OK;
}

HRESULT QORIsSaveStarted()
{
    return saveBrackets != 0 ? S_OK : E_FAIL;
}

HRESULT QORLockDocument(QORDocument& document)
{
    document.AddRefForLock();
    return S_OK;
}

HRESULT QORUnLockDocument(QORDocument& document)
{
    // Without this test a release could go out that no AddRefForLock stands against.
    if (!document.IsLocked())
        return E_FAIL;
    document.ReleaseForLock(true);
    return S_OK;
}

HRESULT QORTyxRegisterBrokenLink(QORSession* session, const QORUnicodeString& storageName)
{
    QOR_ASSERT_TEXT(session, "Session");
    if (session->IsNull())
        return E_FAIL;
    if (storageName.IsEmpty())
        return S_OK;
    // The setting chooses which of two stores holds the name. Either way the first registration of
    // a name gives S_OK and the second S_FALSE.
    if (!QORIxoDevStatus::env().brokenLinksInSession)
        return session->m_olderBrokenLinks.Insert(storageName) ? S_OK : S_FALSE;

    if (session->LocateBrokenLink(storageName))
        return S_FALSE;
    session->InsertBrokenLink(storageName);
    return S_OK;
}

HRESULT QORTyxRegisterBrokenLink(const QORUnicodeString& storageName)
{
    QORSession* session = QORSession::GetPtrSession();
    return session ? QORTyxRegisterBrokenLink(session, storageName) : E_FAIL;
}
