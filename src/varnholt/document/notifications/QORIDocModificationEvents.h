#pragma once

#include "varnholt/platform/events/QORInterfaceEvents.h"
#include "varnholt/platform/object/QORTie.h"

/// The modifications of one document, sent by that document. Each operation gives the name of one event.
class QORIDocModificationEvents : public QORInterfaceEvents {
    QOR_INTERFACE(QORIDocModificationEvents, QORInterfaceEvents);

public:
    virtual const char* EvtLinkAdditionNotification() = 0;
    virtual const char* EvtLinkDeletionNotification() = 0;
    virtual const char* EvtNameModificationNotification() = 0;
    virtual const char* EvtEditorModificationNotification() = 0;
    virtual const char* EvtContCreationNotification() = 0;
    virtual const char* EvtContDeletionNotification() = 0;
    virtual const char* EvtContPersistTypeModificationNotification() = 0;
    virtual const char* EvtContUserIdModificationNotification() = 0;
    virtual const char* EvtDocEnvModificationNotification() = 0;
    virtual const char* EvtFirstModificationNotification() = 0;
    virtual const char* EvtLoadContainerNotification() = 0;
    virtual const char* EvtUnLoadContainerNotification() = 0;
    virtual const char* EvtWSLoadVeldraDocNotification() = 0;
};
QOR_HANDLE(QORIDocModificationEvents);
QOR_TIE(QORIDocModificationEvents, AddSubscription, RemoveSubscriptionsOn, RemoveInterfaceSubscriptions,
        GetCallbackManager, EvtLinkAdditionNotification, EvtLinkDeletionNotification, EvtNameModificationNotification,
        EvtEditorModificationNotification, EvtContCreationNotification, EvtContDeletionNotification,
        EvtContPersistTypeModificationNotification, EvtContUserIdModificationNotification,
        EvtDocEnvModificationNotification, EvtFirstModificationNotification, EvtLoadContainerNotification,
        EvtUnLoadContainerNotification, EvtWSLoadVeldraDocNotification);
