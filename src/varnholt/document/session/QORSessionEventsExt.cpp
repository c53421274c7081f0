/*
 * Attaches the document life events to QORSession as a data extension, and sends them. The
 * extension answers QORIDocLifeEvents, its static functions supply the event names, and
 * SendLifeEvent passes a name with an optional notification to the callback manager found for the
 * current session. SendDocumentEvent builds a document notification and goes through the same
 * function.
 */
#include "varnholt/document/session/QORSessionEventsExt.h"

#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/object/Registration.h"

// The extended class is named by a string, so renaming QORSession would not be caught here by the
// compiler.
QOR_DEFINE_EXTENSION(QORSessionEventsExt, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORSessionEventsExt, QORIDocLifeEvents);

// Every static name function declared in the class has its line in this list.
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtCreateDocumentNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtBeforeDocInitNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtAfterDocInitNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtInitializeDocumentNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtRemoveDocumentNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtStartOpenNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtEndOpenNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtLoadContainerNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtUnLoadContainerNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtStartSaveNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtEndSaveNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtReplaceUUIDsNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtBeforeSaveNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, QORDocUnloadNotif)
QOR_DEFINE_EVENT(QORSessionEventsExt, QORBeginDocUnloadNotif)
QOR_DEFINE_EVENT(QORSessionEventsExt, QORPrepareDocUnloadNotif)
QOR_DEFINE_EVENT(QORSessionEventsExt, QOREndDocUnloadNotif)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtNoStorageForContainer)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtUnableToUnstreamNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtUnableToStreamNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtUnableToOpenRootNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtDataStreamErrorNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtInitDocErrorNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtAddRefForLockNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtReleaseForLockNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtNoStoragePropertyNotification)
QOR_DEFINE_EVENT(QORSessionEventsExt, EvtSpecsErrorNotification)

void varnholt::SendLifeEvent(const char* event, QORNotification* notification)
{
    // Taken once, so the manager that is looked up and the sender given to listeners belong to the
    // same session.
    QORSession* session = QORSession::GetPtrSession();
    if (QORCallbackManager* manager = QORFindDefaultCallbackManager(session))
        manager->DispatchCallbacks(event, notification, session);
}
