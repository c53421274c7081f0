#include "varnholt/platform/events/SubscriptionTable.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <utility>

namespace varnholt {

SubscriptionTable& SubscriptionTable::Instance()
{
    // Never destroyed: static subscribers and managers unsubscribe while the process exits.
    static auto* const table = varnholt::NeverFreed<SubscriptionTable>();
    return *table;
}

QORCallback SubscriptionTable::Add(Subscription subscription)
{
    subscription.id = ++m_lastId;
    const auto shared = std::make_shared<Subscription>(std::move(subscription));
    m_byManager[shared->manager][shared->event].emplace(shared->id, shared);
    m_byBaseObject[shared->baseObject].emplace(shared->id, shared);
    return shared->id;
}

void SubscriptionTable::Remove(Subscription& subscription)
{
    if (!subscription.manager)
        return;
    subscription.active = false;

    const auto events = m_byManager.find(std::exchange(subscription.manager, nullptr));
    const auto listeners = events->second.find(subscription.event);
    listeners->second.erase(subscription.id);
    if (listeners->second.empty())
        events->second.erase(listeners);
    if (events->second.empty())
        m_byManager.erase(events);

    const auto held = m_byBaseObject.find(subscription.baseObject);
    held->second.erase(subscription.id);
    if (held->second.empty())
        m_byBaseObject.erase(held);
}

SubscriptionTable::Snapshot SubscriptionTable::OnEvent(const QORCallbackManager* manager, std::string_view event) const
{
    Snapshot snapshot;
    if (const auto events = m_byManager.find(manager); events != m_byManager.end()) {
        if (const auto listeners = events->second.find(event); listeners != events->second.end())
            Append(listeners->second, snapshot);
    }
    return snapshot;
}

SubscriptionTable::Snapshot SubscriptionTable::OnManager(const QORCallbackManager* manager) const
{
    Snapshot snapshot;
    if (const auto events = m_byManager.find(manager); events != m_byManager.end()) {
        for (const auto& [event, listeners] : events->second)
            Append(listeners, snapshot);
    }
    return snapshot;
}

SubscriptionTable::Snapshot SubscriptionTable::HeldBy(const QORBaseUnknown* baseObject) const
{
    Snapshot snapshot;
    if (const auto held = m_byBaseObject.find(baseObject); held != m_byBaseObject.end())
        Append(held->second, snapshot);
    return snapshot;
}

void SubscriptionTable::Append(const InOrder& subscriptions, Snapshot& snapshot)
{
    for (const auto& [id, subscription] : subscriptions)
        snapshot.push_back(subscription);
}

}  // namespace varnholt
