/*
 * Lets an object subscribe to events of others and ends those subscriptions when it is destroyed.
 * Both ways of subscribing find the publisher's callback manager and meet in Subscribe, which
 * enters a record in the shared SubscriptionTable. Every removal goes through Unsubscribe, which
 * walks the records held by the same base object and picks its own by a predicate.
 */
#include "varnholt/platform/events/QOREventSubscriber.h"

#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/events/QORInterfaceEvents.h"
#include "varnholt/platform/events/SubscriptionTable.h"
#include "varnholt/platform/object/Registration.h"

#include <utility>

using varnholt::Subscription;
using varnholt::SubscriptionTable;

QOR_DEFINE_CLASS(QOREventSubscriber);

namespace {

template <class Predicate>
void Unsubscribe(const QOREventSubscriber* subscriber, const QORBaseUnknown* baseObject, Predicate matches)
{
    // Null until the first successful Subscribe, so there is nothing to remove.
    if (!baseObject)
        return;
    SubscriptionTable& table = SubscriptionTable::Instance();
    for (const auto& subscription : table.HeldBy(baseObject)) {
        // Records are filed under the base object, which other subscribers may share; the test on
        // the subscriber keeps theirs in place.
        if (subscription->subscriber == subscriber && matches(*subscription))
            table.Remove(*subscription);
    }
}

}  // namespace

QOREventSubscriber::~QOREventSubscriber()
{
    Unsubscribe(this, m_baseObject, [](const Subscription&) { return true; });
}

QORCallback QOREventSubscriber::AddCallback(QORBaseUnknown* publisher, const char* event, QORSubscriberMethod method,
                                            void* data)
{
    // A null publisher has no manager, and Subscribe then answers 0.
    return Subscribe(QORGetDefaultCallbackManager(publisher), event, std::move(method), nullptr, data);
}

void QOREventSubscriber::RemoveCallback(QORCallback callback)
{
    // An identifier that belongs to another subscriber, or to none, matches nothing and is
    // ignored.
    Unsubscribe(this, m_baseObject, [&](const Subscription& subscription) { return subscription.id == callback; });
}

QORCallback QOREventSubscriber::AddSubscription(QORInterfaceEvents* publisher, const char* event,
                                                QORSubscriberMethod method, const char* interfaceName, void* data)
{
    return Subscribe(publisher ? publisher->GetCallbackManager() : nullptr, event, std::move(method), interfaceName,
                     data);
}

void QOREventSubscriber::RemoveSubscriptionsOn(QORInterfaceEvents* publisher, const char* event,
                                               const char* interfaceName, void* data)
{
    if (!publisher)
        return;
    const QORCallbackManager* manager = publisher->GetCallbackManager();
    // A null event or null data matches any, but a null interface name matches only records made
    // without one. With event "Saved" and null data, every "Saved" record for that manager and
    // interface goes, whatever its data.
    Unsubscribe(this, m_baseObject, [&](const Subscription& subscription) {
        return subscription.manager == manager && subscription.interfaceName == (interfaceName ? interfaceName : "")
               && (!event || subscription.event == event) && (!data || subscription.data == data);
    });
}

void QOREventSubscriber::RemoveInterfaceSubscriptions(QORInterfaceEvents* publisher, const char* interfaceName)
{
    RemoveSubscriptionsOn(publisher, nullptr, interfaceName, nullptr);
}

QORCallbackManager* QOREventSubscriber::GetCallbackManager()
{
    return QORGetDefaultCallbackManager(this);
}

QORCallback QOREventSubscriber::Subscribe(QORCallbackManager* manager, const char* event, QORSubscriberMethod method,
                                          const char* interfaceName, void* data)
{
    // Since 0 is the answer for a refused subscription, callers can test the result for it.
    if (!manager || !event || !method)
        return 0;
    // Noted once and kept, because removal, also from the destructor, must search under the same
    // object that the records were filed under.
    if (!m_baseObject)
        m_baseObject = GetImpl();
    return SubscriptionTable::Instance().Add({.manager = manager,
                                              .subscriber = this,
                                              .baseObject = m_baseObject,
                                              .event = event,
                                              .interfaceName = interfaceName ? interfaceName : "",
                                              .method = std::move(method),
                                              .data = data});
}
