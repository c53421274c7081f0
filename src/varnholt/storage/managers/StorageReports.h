#pragma once

// How loads and saves tell of a failure: to the session, to the user, to the log and to the trace.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/Result.h"

class QORUnicodeString;

namespace varnholt {

inline constexpr char kSaveLoadCatalog[] = "QORDVSaveLoadError";

/// An error of that catalog.
struct SaveLoadMessage {
    unsigned id;
    const char* key;
    QORErrorType type = QORErrorType::Error;
};

inline constexpr SaveLoadMessage kMediumFull{70, "ERR_TYX_0070"};
/// A file that another document in session saves into, or is about to.
inline constexpr SaveLoadMessage kHeldByAnotherDocument{20, "ERR_TYX_0020"};
/// A file that the first save of a new document, under the name that the document was given, would replace.
inline constexpr SaveLoadMessage kNewDocumentWouldReplace{22, "ERR_TYX_0022"};

/// Makes the error the session's save/load error, when there is a session.
void RecordSaveLoadError(const SaveLoadMessage& message, QORMessageParameters parameters, HRESULT code = E_FAIL);

/// Without a session nothing is aborted, and there is nothing to abort.
bool IsTransferAborted();
void AbortTransfer();
/// Whether the session holds a save/load error, or its data transfer is aborted.
bool HasTransferFailed();
/// Clears both.
void ResetTransferState();

/// Writes a failed call on a storage to the abend log. Gives the result back.
HRESULT LogIfFailed(const char* operation, HRESULT result);

enum class StorageProblem { UnopenableRoot, NoStorageProperty };
/// Tells the session's listeners, in the development stage only.
void NotifyStorageProblem(StorageProblem problem, const QORUnicodeString& name, HRESULT result);

/// One element of the XML trace, when that is active.
template <class... Pieces>
void TraceStorage(const char* name, const char* type, const char* tag, const Pieces&... pieces)
{
    if (QORFepXmlTraces::IsActive())
        (QORTyxXmlTraces::GetTyxXmlTracer(name, type, InfoMessage(), 0, tag) << ... << pieces) << EndXmlMessage;
}

}  // namespace varnholt
