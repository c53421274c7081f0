#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

/// Answers QORIDocModificationEvents, and gives the names of its events to those who have no object at hand.
class QORDocumentEventsExt : public QOREventSubscriber {
    QOR_CLASS(QORDocumentEventsExt, QOREventSubscriber);

public:
    static const char* EvtLinkAdditionNotification();
    static const char* EvtLinkDeletionNotification();
    static const char* EvtNameModificationNotification();
    static const char* EvtEditorModificationNotification();
    static const char* EvtContCreationNotification();
    static const char* EvtContDeletionNotification();
    static const char* EvtContPersistTypeModificationNotification();
    static const char* EvtContUserIdModificationNotification();
    static const char* EvtDocEnvModificationNotification();
    static const char* EvtFirstModificationNotification();
    static const char* EvtLoadContainerNotification();
    static const char* EvtUnLoadContainerNotification();
    static const char* EvtWSLoadVeldraDocNotification();
};
