#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

/// Base of the interfaces that name an object's events. The operations are those of the QOREventSubscriber that
/// answers the interface.
class QORInterfaceEvents : public QORBaseUnknown {
    QOR_INTERFACE(QORInterfaceEvents, QORBaseUnknown);

public:
    virtual QORCallback AddSubscription(QORInterfaceEvents* publisher, const char* event, QORSubscriberMethod method,
                                        const char* interfaceName, void* data = nullptr) = 0;
    virtual void RemoveSubscriptionsOn(QORInterfaceEvents* publisher, const char* event, const char* interfaceName,
                                       void* data = nullptr) = 0;
    virtual void RemoveInterfaceSubscriptions(QORInterfaceEvents* publisher, const char* interfaceName) = 0;
    virtual QORCallbackManager* GetCallbackManager() = 0;
};
QOR_HANDLE(QORInterfaceEvents);
