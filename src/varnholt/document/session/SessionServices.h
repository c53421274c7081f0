#pragma once

#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

class QORDocumentsInSession;
class QORSaveLoadError;
class QORSession;
class QORUnicodeString;

/// S_FALSE and the session when one of that name exists; E_FAIL and null when one of another name does.
[[nodiscard]] HRESULT Create_Session(const char* name, QORSession*& session);
/// Always S_OK, so that a program may end its session on the way out without reading the answer.
HRESULT Delete_Session(const char* name, int unused = 0, bool quick = false);
/// E_FAIL when there is none.
[[nodiscard]] HRESULT GetPtrSession(QORSession*& session);

/// These three give null without a session.
const QORListPtrQORDocument* ListDocuments();
const QORDocumentsInSession* ListDocuments2();
QORDocument* GetDocumentFromStorageName(const QORUnicodeString& storageName);

/// Open brackets nest. The outermost end tells the session's listeners of all documents attached meanwhile. Both
/// always answer S_OK; memory that runs out as the listeners hear of the open goes on to the caller, as std::bad_alloc,
/// once the bracket is closed.
[[nodiscard]] HRESULT QORStartOpen();
[[nodiscard]] HRESULT QOREndOpen();
/// S_OK inside a bracket, else E_FAIL.
[[nodiscard]] HRESULT QORIsOpenStarted();
/// Reading a file marks no document modified: one that the reading finds other than its file says (a link of it names
/// a document that has taken another name since) becomes modified once the outermost bracket ends, or at once outside.
/// With `unlessReadOnly`, a document that is read-only by then stays as it is.
void QORMarkModifiedOnceOpened(QORDocument& document, bool unlessReadOnly = false);

/// Save brackets nest. The session's listeners hear of the outermost start and end.
[[nodiscard]] HRESULT QORStartSave();
[[nodiscard]] HRESULT QOREndSave();
[[nodiscard]] HRESULT QORIsSaveStarted();

[[nodiscard]] HRESULT QORLockDocument(QORDocument& document);
/// Dropping the last lock asks for the document's removal. E_FAIL when it is not locked.
[[nodiscard]] HRESULT QORUnLockDocument(QORDocument& document);

/// Notes the name of a pointed document that could not be found. S_FALSE when it was known.
[[nodiscard]] HRESULT QORTyxRegisterBrokenLink(QORSession* session, const QORUnicodeString& storageName);
[[nodiscard]] HRESULT QORTyxRegisterBrokenLink(const QORUnicodeString& storageName);

namespace varnholt {

/// The session's save/load error, through its QORISaveLoadError. Without a session there is none to set or get.
void SetSaveLoadError(QORRef<QORSaveLoadError> error);
void ClearSaveLoadError();
QORSaveLoadError* GetSaveLoadError();

}  // namespace varnholt
