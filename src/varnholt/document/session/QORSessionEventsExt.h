#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

class QORDocument;

/// Answers QORIDocLifeEvents, and gives the names of its events to those who have no object at hand.
class QORSessionEventsExt : public QOREventSubscriber {
    QOR_CLASS(QORSessionEventsExt, QOREventSubscriber);

public:
    static const char* EvtCreateDocumentNotification();
    static const char* EvtBeforeDocInitNotification();
    static const char* EvtAfterDocInitNotification();
    static const char* EvtInitializeDocumentNotification();
    static const char* EvtRemoveDocumentNotification();
    static const char* EvtStartOpenNotification();
    static const char* EvtEndOpenNotification();
    static const char* EvtLoadContainerNotification();
    static const char* EvtUnLoadContainerNotification();
    static const char* EvtStartSaveNotification();
    static const char* EvtEndSaveNotification();
    static const char* EvtReplaceUUIDsNotification();
    static const char* EvtBeforeSaveNotification();
    static const char* QORDocUnloadNotif();
    static const char* QORBeginDocUnloadNotif();
    static const char* QORPrepareDocUnloadNotif();
    static const char* QOREndDocUnloadNotif();
    static const char* EvtNoStorageForContainer();
    static const char* EvtUnableToUnstreamNotification();
    static const char* EvtUnableToStreamNotification();
    static const char* EvtUnableToOpenRootNotification();
    static const char* EvtDataStreamErrorNotification();
    static const char* EvtInitDocErrorNotification();
    static const char* EvtAddRefForLockNotification();
    static const char* EvtReleaseForLockNotification();
    static const char* EvtNoStoragePropertyNotification();
    static const char* EvtSpecsErrorNotification();
};

namespace varnholt {

/// Sends one of the events above to the session's listeners. Does nothing without a session.
void SendLifeEvent(const char* event, QORNotification* notification = nullptr);

/// The same, with a document notification of the given class.
template <class Notification>
void SendDocumentEvent(const char* event, QORDocument* document)
{
    Notification notification;
    notification.FeedDocument(document);
    SendLifeEvent(event, &notification);
}

}  // namespace varnholt
