#include "varnholt/platform/events/QORCallbackManager.h"

#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/events/SubscriptionTable.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Registration.h"

using varnholt::SubscriptionTable;

QOR_DEFINE_CLASS(QORCallbackManager);

namespace {

class QORIDefaultCallbackManager : public QORBaseUnknown {
    QOR_INTERFACE(QORIDefaultCallbackManager, QORBaseUnknown);

public:
    virtual QORRef<QORCallbackManager>& Manager() = 0;
};

/// Keeps an object's default manager in an extension, so that it dies with the object.
class QORDefaultCallbackManagerExt : public QORIDefaultCallbackManager {
    QOR_CLASS(QORDefaultCallbackManagerExt, QORIDefaultCallbackManager);

public:
    QORRef<QORCallbackManager>& Manager() override { return m_manager; }

private:
    QORRef<QORCallbackManager> m_manager;
};

QOR_DEFINE_EXTENSION(QORDefaultCallbackManagerExt, "QORBaseUnknown", QORExtensionKind::Data);
QOR_ANSWERS(QORDefaultCallbackManagerExt, QORIDefaultCallbackManager);

QORCallbackManager* DefaultManager(QORBaseUnknown* object, bool create)
{
    if (!object)
        return nullptr;
    // A class's description follows its C++ bases, so only an object whose class is described as a manager can be
    // one: asking the description spares the cast, which compares type names across libraries, for every other.
    QORBaseUnknown* const implementation = object->GetImpl();
    if (implementation->GetCompiledClass()->IsAKindOf(QORCallbackManager::MetaObject())) {
        if (auto* manager = dynamic_cast<QORCallbackManager*>(implementation))
            return manager;
    }

    if (!create) {
        // The keeper is made with the first manager: an object that has none has no keeper to ask.
        auto* const keeper = static_cast<QORDefaultCallbackManagerExt*>(
            QORFindBOA(*implementation, QORDefaultCallbackManagerExt::MetaObject()));
        return keeper ? keeper->Manager().Get() : nullptr;
    }
    const QORHandle<QORIDefaultCallbackManager> keeper(object);
    if (!keeper->Manager())
        keeper->Manager() = QORMakeRef<QORCallbackManager>();
    return keeper->Manager().Get();
}

}  // namespace

QORCallbackManager::~QORCallbackManager()
{
    RemoveAllCallbacks();
}

void QORCallbackManager::DispatchCallbacks(const char* event, QORNotification* notification, QORBaseUnknown* sender)
{
    if (!event && !notification)
        return;
    const char* name = event ? event : notification->IsA();
    for (const auto& subscription : SubscriptionTable::Instance().OnEvent(this, name)) {
        if (subscription->active)
            subscription->method(name, sender, notification, subscription->data);
    }
}

void QORCallbackManager::RemoveAllCallbacks()
{
    SubscriptionTable& table = SubscriptionTable::Instance();
    for (const auto& subscription : table.OnManager(this))
        table.Remove(*subscription);
}

QORCallbackManager* QORGetDefaultCallbackManager(QORBaseUnknown* object)
{
    return DefaultManager(object, true);
}

QORCallbackManager* QORFindDefaultCallbackManager(QORBaseUnknown* object)
{
    return DefaultManager(object, false);
}

void QORDeactivateAllSubscribersCallbacks(QORBaseUnknown* object)
{
    const QORCallbackManager* const manager = QORFindDefaultCallbackManager(object);
    if (!manager)
        return;
    for (const auto& subscription : SubscriptionTable::Instance().OnManager(manager))
        subscription->active = false;
}

void QORSysRemoveAllRemainingCallbacks(QORBaseUnknown* object)
{
    if (!object)
        return;
    SubscriptionTable& table = SubscriptionTable::Instance();
    for (const auto& subscription : table.HeldBy(object->GetImpl()))
        table.Remove(*subscription);
}
