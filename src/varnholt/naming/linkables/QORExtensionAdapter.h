#pragma once

#include "varnholt/platform/object/QORImplementationAdapter.h"

/// A base for extensions: it subscribes to events in the name of the extended object, which must be a
/// QOREventSubscriber, and gives a neutral answer to each operation of a linkable object.
class QORExtensionAdapter : public varnholt::WithLinkableDefaults<QORBaseUnknown> {
    QOR_CLASS(QORExtensionAdapter, QORBaseUnknown);

public:
    virtual QORCallback AddSubscription(QORInterfaceEvents* publisher, const char* event, QORSubscriberMethod method,
                                        const char* interfaceName, void* data = nullptr);
    virtual void RemoveSubscriptionsOn(QORInterfaceEvents* publisher, const char* event, const char* interfaceName,
                                       void* data = nullptr);
    virtual void RemoveInterfaceSubscriptions(QORInterfaceEvents* publisher, const char* interfaceName);
    virtual QORCallbackManager* GetCallbackManager();

    /// The name of the object's symbolic link, which is made when there is none.
    _SEQUENCE_octet GetName_B(QORNameKind kind) override;

private:
    QOREventSubscriber& Subscriber() const;
};
