#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnholt {

struct Subscription {
    QORCallback id = 0;
    const QORCallbackManager* manager = nullptr;
    const QOREventSubscriber* subscriber = nullptr;
    const QORBaseUnknown* baseObject = nullptr;  ///< The subscriber, or the object that it extends.
    std::string event;
    std::string interfaceName;
    QORSubscriberMethod method;
    void* data = nullptr;
    bool active = true;
};

/// Every subscription of the process, found from either side, so that an object that has none carries no table.
class SubscriptionTable {
public:
    /// A copy that stays valid while its callbacks add and remove subscriptions.
    using Snapshot = std::vector<std::shared_ptr<Subscription>>;

    static SubscriptionTable& Instance();

    [[nodiscard]] QORCallback Add(Subscription subscription);
    void Remove(Subscription& subscription);

    Snapshot OnEvent(const QORCallbackManager* manager, std::string_view event) const;
    Snapshot OnManager(const QORCallbackManager* manager) const;
    Snapshot HeldBy(const QORBaseUnknown* baseObject) const;

private:
    using InOrder = std::map<QORCallback, std::shared_ptr<Subscription>>;
    using ByEvent = std::map<std::string, InOrder, std::less<>>;

    static void Append(const InOrder& subscriptions, Snapshot& snapshot);

    std::unordered_map<const QORCallbackManager*, ByEvent> m_byManager;
    std::unordered_map<const QORBaseUnknown*, InOrder> m_byBaseObject;
    QORCallback m_lastId = 0;
};

}  // namespace varnholt
