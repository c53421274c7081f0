/*
 * Declares an interface of argument-free operations, each returning a C string that names one
 * moment in a document's life or one failure while its data is read or written. It holds no state
 * and sends nothing itself. QORSessionEventsExt answers it on behalf of QORSession and offers
 * static functions of the same names, and varnholt::SendLifeEvent dispatches such a name through
 * the session's callback manager. So a listener that holds the session can get the names here,
 * while a sender needs no object.
 */
#pragma once

#include "varnholt/platform/events/QORInterfaceEvents.h"
#include "varnholt/platform/object/QORTie.h"

/// The events of every document's life, sent by the session. Each operation gives the name of one event.
class QORIDocLifeEvents : public QORInterfaceEvents {
    QOR_INTERFACE(QORIDocLifeEvents, QORInterfaceEvents);

public:
    virtual const char* EvtCreateDocumentNotification() = 0;
    virtual const char* EvtBeforeDocInitNotification() = 0;
    virtual const char* EvtAfterDocInitNotification() = 0;
    virtual const char* EvtInitializeDocumentNotification() = 0;
    virtual const char* EvtRemoveDocumentNotification() = 0;
    virtual const char* EvtStartOpenNotification() = 0;
    virtual const char* EvtEndOpenNotification() = 0;
    virtual const char* EvtLoadContainerNotification() = 0;
    virtual const char* EvtUnLoadContainerNotification() = 0;
    virtual const char* EvtStartSaveNotification() = 0;
    virtual const char* EvtEndSaveNotification() = 0;
    virtual const char* EvtReplaceUUIDsNotification() = 0;
    virtual const char* EvtBeforeSaveNotification() = 0;
    // This and the next three names follow another spelling than their neighbours. Keep it, since
    // the tie below and the static functions of QORSessionEventsExt use exactly the same names.
    virtual const char* QORDocUnloadNotif() = 0;
    virtual const char* QORBeginDocUnloadNotif() = 0;
    virtual const char* QORPrepareDocUnloadNotif() = 0;
    virtual const char* QOREndDocUnloadNotif() = 0;
    virtual const char* EvtNoStorageForContainer() = 0;
    virtual const char* EvtUnableToUnstreamNotification() = 0;
    virtual const char* EvtUnableToStreamNotification() = 0;
    virtual const char* EvtUnableToOpenRootNotification() = 0;
    virtual const char* EvtDataStreamErrorNotification() = 0;
    virtual const char* EvtInitDocErrorNotification() = 0;
    virtual const char* EvtAddRefForLockNotification() = 0;
    virtual const char* EvtReleaseForLockNotification() = 0;
    virtual const char* EvtNoStoragePropertyNotification() = 0;
    virtual const char* EvtSpecsErrorNotification() = 0;
};
QOR_HANDLE(QORIDocLifeEvents);
// The first four names are not declared in this class and come from its base interface; the rest
// follow the order of the declarations above. An operation added to the interface has to be named
// here too, and needs a static function in QORSessionEventsExt with its own QOR_DEFINE_EVENT line.
QOR_TIE(QORIDocLifeEvents, AddSubscription, RemoveSubscriptionsOn, RemoveInterfaceSubscriptions, GetCallbackManager,
        EvtCreateDocumentNotification, EvtBeforeDocInitNotification, EvtAfterDocInitNotification,
        EvtInitializeDocumentNotification, EvtRemoveDocumentNotification, EvtStartOpenNotification,
        EvtEndOpenNotification, EvtLoadContainerNotification, EvtUnLoadContainerNotification, EvtStartSaveNotification,
        EvtEndSaveNotification, EvtReplaceUUIDsNotification, EvtBeforeSaveNotification, QORDocUnloadNotif,
        QORBeginDocUnloadNotif, QORPrepareDocUnloadNotif, QOREndDocUnloadNotif, EvtNoStorageForContainer,
        EvtUnableToUnstreamNotification, EvtUnableToStreamNotification, EvtUnableToOpenRootNotification,
        EvtDataStreamErrorNotification, EvtInitDocErrorNotification, EvtAddRefForLockNotification,
        EvtReleaseForLockNotification, EvtNoStoragePropertyNotification, EvtSpecsErrorNotification);
