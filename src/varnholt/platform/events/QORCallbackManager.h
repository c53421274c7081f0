#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORNotification;

/// Dispatches named events to the objects that subscribed to them.
class QORCallbackManager : public QORBaseUnknown {
    QOR_CLASS(QORCallbackManager, QORBaseUnknown);

public:
    QORCallbackManager() = default;
    /// Subscriptions are neither copied nor assigned.
    QORCallbackManager(const QORCallbackManager& other)
        : QORBaseUnknown(other)
    {
    }
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it assigns nothing
    QORCallbackManager& operator=(const QORCallbackManager&) { return *this; }
    ~QORCallbackManager() override;

    /// Calls the subscribers of the event, in the order in which they subscribed, before it returns. Without an event
    /// name, the event is the class name of the notification. A subscription that ends meanwhile is not called, nor is
    /// one that begins meanwhile.
    void DispatchCallbacks(const char* event, QORNotification* notification, QORBaseUnknown* sender);

    /// Ends every subscription to this manager.
    void RemoveAllCallbacks();
};

/// The manager that an object has for as long as it lives, made on first use. A manager is its own default manager.
/// No reference is added.
QORCallbackManager* QORGetDefaultCallbackManager(QORBaseUnknown* object);

/// The default manager of the object, or null when nobody has asked for it yet.
QORCallbackManager* QORFindDefaultCallbackManager(QORBaseUnknown* object);

/// Silences, for good, all who have subscribed to the object's default manager.
void QORDeactivateAllSubscribersCallbacks(QORBaseUnknown* object);

/// Ends the subscriptions that the object and its extensions hold on others.
void QORSysRemoveAllRemainingCallbacks(QORBaseUnknown* object);
