#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

#include <functional>

class QORCallbackManager;
class QORInterfaceEvents;
class QORNotification;

/// Identifies one subscription. 0 is none.
using QORCallback = int;

/// Called for each event subscribed to. The notification may be null; `data` is the pointer given when subscribing.
using QORSubscriberMethod =
    std::function<void(const char* event, QORBaseUnknown* sender, QORNotification* notification, void* data)>;

/// An object that listens to the events of others. A subscription keeps neither side alive and ends with either.
class QOREventSubscriber : public QORBaseUnknown {
    QOR_CLASS(QOREventSubscriber, QORBaseUnknown);

public:
    QOREventSubscriber() = default;
    /// Subscriptions are neither copied nor assigned.
    QOREventSubscriber(const QOREventSubscriber& other)
        : QORBaseUnknown(other)
    {
    }
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it assigns nothing
    QOREventSubscriber& operator=(const QOREventSubscriber&) { return *this; }
    ~QOREventSubscriber() override;

    /// Subscribes to an event of a callback manager, or of the default manager of any other object.
    virtual QORCallback AddCallback(QORBaseUnknown* publisher, const char* event, QORSubscriberMethod method,
                                    void* data = nullptr);
    virtual void RemoveCallback(QORCallback callback);

    /// Subscribes to an event named by an interface of events. Returns 0 when the publisher or the event is null.
    virtual QORCallback AddSubscription(QORInterfaceEvents* publisher, const char* event, QORSubscriberMethod method,
                                        const char* interfaceName, void* data = nullptr);
    /// Ends the matching subscriptions. A null event or null data matches any.
    virtual void RemoveSubscriptionsOn(QORInterfaceEvents* publisher, const char* event, const char* interfaceName,
                                       void* data = nullptr);
    virtual void RemoveInterfaceSubscriptions(QORInterfaceEvents* publisher, const char* interfaceName);

    /// The manager through which this object sends its own events: the default manager of its base object.
    virtual QORCallbackManager* GetCallbackManager();

private:
    [[nodiscard]] QORCallback Subscribe(QORCallbackManager* manager, const char* event, QORSubscriberMethod method,
                                        const char* interfaceName, void* data);

    const QORBaseUnknown* m_baseObject = nullptr;  // under which the subscriptions are filed; null until the first
};
