#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"

#include "varnholt/platform/components/ComponentData.h"

using varnholt::ComponentData;

QORIVrimIterator_var QORPLMStreamAccess::GetIterator(const QORComponentId& component)
{
    QORBaseUnknown_var iterator;
    QORIxoStreamDescriptorsMediator* const mediator = QORIxoStreamDescriptorsMediator::Search(component);
    if (!mediator || FAILED(mediator->GetVrimIterator(iterator)))
        return {};
    return iterator;
}

QORIxoStreamDescriptorsMediator::QORIxoStreamDescriptorsMediator(const QORComponentId& owner)
    : m_owner(owner.GetLastPathElement())
{
    if (ComponentData* const component = ComponentData::Of(m_owner)) {
        QOR_ASSERT(!component->streams);
        component->streams = this;
    }
}

QORIxoStreamDescriptorsMediator::~QORIxoStreamDescriptorsMediator()
{
    if (ComponentData* const component = ComponentData::Of(m_owner))
        component->streams = nullptr;
}

QORIxoStreamDescriptorsMediator* QORIxoStreamDescriptorsMediator::Search(const QORComponentId& component)
{
    return component ? ComponentData::Of(component)->streams : nullptr;
}

QORPLMTypeH QORIxoStreamDescriptorsMediator::GetType() const
{
    return m_owner.GetPLMType();
}

HRESULT QORIxoStreamDescriptorsMediator::DispatchNotification(QORBaseUnknown*)
{
    return m_owner ? m_owner.ToModify(QORCIDModification::Streams) : S_FALSE;
}
