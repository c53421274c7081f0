/*
 * Passes failures of loads and saves on to the session, its listeners and the abend log. The
 * session holds two marks, the save/load error and the aborted transfer: HasTransferFailed answers
 * for either, and ResetTransferState clears both. Without a session no transfer counts as aborted,
 * and aborting one does nothing.
 */
#include "varnholt/storage/managers/StorageReports.h"

#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <string>
#include <utility>

namespace varnholt {

void RecordSaveLoadError(const SaveLoadMessage& message, QORMessageParameters parameters, HRESULT code)
{
    const auto error = QORMakeRef<QORSaveLoadError>(message.id, message.key, kSaveLoadCatalog);
    error->SetInformationOnErrorType(message.type);
    error->SetNLSParameters(std::move(parameters));
    error->SetReturnCode(code);
    SetSaveLoadError(error);
}

bool IsTransferAborted()
{
    const QORSession* session = QORSession::GetPtrSession();
    return session && session->IsDataTransferAborted();
}

void AbortTransfer()
{
    if (QORSession* session = QORSession::GetPtrSession())
        session->SetDataTransferAborted(true);
}

bool HasTransferFailed()
{
    return GetSaveLoadError() || IsTransferAborted();
}

void ResetTransferState()
{
    // Both marks have to go, or HasTransferFailed would still tell of the former failure.
    ClearSaveLoadError();
    if (QORSession* session = QORSession::GetPtrSession())
        session->SetDataTransferAborted(false);
}

HRESULT LogIfFailed(const char* operation, HRESULT result)
{
    // Success codes such as S_FALSE pass unlogged. The code is written in decimal, so E_FAIL,
    // 0x80004005, shows as -2147467259.
    if (FAILED(result))
        QORSysLogAbend(std::string("QORStorage::") + operation + " failed with HRESULT = " + std::to_string(result));
    return result;
}

void NotifyStorageProblem(StorageProblem problem, const QORUnicodeString& name, HRESULT result)
{
    QORSession* session = QORSession::GetPtrSession();
    // Null outside the development stage, without a session, or when the session does not offer
    // the life events, so the notification is built only when it can be dispatched.
    const QORIDocLifeEvents_var events = QORDevelopmentStage() ? session : nullptr;
    if (!events)
        return;

    const auto notification = QORMakeRef<QORErrorNotification>();
    notification->FeedStorageName(name);
    notification->FeedHresult(result);
    const char* event = problem == StorageProblem::UnopenableRoot ? events->EvtUnableToOpenRootNotification()
                                                                  : events->EvtNoStoragePropertyNotification();
    events->GetCallbackManager()->DispatchCallbacks(event, notification.Get(), session);
}

}  // namespace varnholt
