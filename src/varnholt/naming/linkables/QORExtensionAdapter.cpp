#include "varnholt/naming/linkables/QORExtensionAdapter.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_EXTENSION(QORExtensionAdapter, "QORImplementationAdapter", QORExtensionKind::Data);

QOREventSubscriber& QORExtensionAdapter::Subscriber() const
{
    auto* subscriber = dynamic_cast<QOREventSubscriber*>(GetImpl());
    QOR_ASSERT(subscriber);
    return *subscriber;
}

QORCallback QORExtensionAdapter::AddSubscription(QORInterfaceEvents* publisher, const char* event,
                                                 QORSubscriberMethod method, const char* interfaceName, void* data)
{
    return Subscriber().AddSubscription(publisher, event, std::move(method), interfaceName, data);
}

void QORExtensionAdapter::RemoveSubscriptionsOn(QORInterfaceEvents* publisher, const char* event,
                                                const char* interfaceName, void* data)
{
    Subscriber().RemoveSubscriptionsOn(publisher, event, interfaceName, data);
}

void QORExtensionAdapter::RemoveInterfaceSubscriptions(QORInterfaceEvents* publisher, const char* interfaceName)
{
    Subscriber().RemoveInterfaceSubscriptions(publisher, interfaceName);
}

QORCallbackManager* QORExtensionAdapter::GetCallbackManager()
{
    return Subscriber().GetCallbackManager();
}

_SEQUENCE_octet QORExtensionAdapter::GetName_B(QORNameKind kind)
{
    QORSymbolicLink* symbol = QORSymbolicLink::create(this);
    QOR_ASSERT(symbol);
    return symbol->GetName_B(kind);
}
