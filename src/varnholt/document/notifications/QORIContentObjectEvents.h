#pragma once

#include "varnholt/platform/events/QORInterfaceEvents.h"
#include "varnholt/platform/object/QORTie.h"

/// Names the events of an object whose data changes.
class QORIDataEvents : public QORInterfaceEvents {
    QOR_INTERFACE(QORIDataEvents, QORInterfaceEvents);

public:
    virtual const char* EvtModifyNotification() = 0;
    virtual const char* EvtCreateNotification() = 0;
    virtual const char* EvtDeleteNotification() = 0;
};
QOR_HANDLE(QORIDataEvents);
QOR_TIE(QORIDataEvents, AddSubscription, RemoveSubscriptionsOn, RemoveInterfaceSubscriptions, GetCallbackManager,
        EvtModifyNotification, EvtCreateNotification, EvtDeleteNotification);

/// Names the events of content that another application shows and edits.
class QORIContentObjectEvents : public QORIDataEvents {
    QOR_INTERFACE_WITH_ID(QORIContentObjectEvents, QORIDataEvents, "819C728F-7B92-0000-0280-030BF0000000");

public:
    virtual const char* EvtViewNotification() = 0;
    virtual const char* EvtSaveNotification() = 0;
    virtual const char* EvtCloseNotification() = 0;
};
QOR_HANDLE(QORIContentObjectEvents);
QOR_TIE(QORIContentObjectEvents, AddSubscription, RemoveSubscriptionsOn, RemoveInterfaceSubscriptions,
        GetCallbackManager, EvtModifyNotification, EvtCreateNotification, EvtDeleteNotification, EvtViewNotification,
        EvtSaveNotification, EvtCloseNotification);
