#include "varnholt/platform/components/QORIxoRelationalDescriptor.h"

#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"

namespace {

QORRef<QORIxoRelationalDescriptor>& CachedDescriptor(const QORComponentId& component, QORIxoRelationDirection direction)
{
    return varnholt::ComponentData::Of(component)->descriptors[direction == QORIxoRelationDirection::Inverse];
}

}  // namespace

HRESULT QORIxoRelationalDescriptorManagement::GetAppropriateDescriptor(const QORComponentId& component,
                                                                       QORIxoRelationDirection direction,
                                                                       QORIxoRelationalDescriptor*& descriptor)
{
    descriptor = nullptr;
    if (!component.IsValidForUsage())
        return E_INVALIDARG;

    QORRef<QORIxoRelationalDescriptor>& cached = CachedDescriptor(component, direction);
    if (!cached) {
        const QORIZogLinkServicesProvider_var provider = varnholt::GetLinkServicesProvider();
        const QORRef<QORIxoRelationalDescriptor> made =
            provider ? provider->CreateRelationsDescriptor(direction) : nullptr;
        if (!made)
            return E_FAIL;
        made->m_component = component.GetLastPathElement();
        made->m_valid = true;
        QOR_RETURN_IF_FAILED(made->Init(made->m_component));
        cached = made;
    }
    descriptor = QORAddRefed(cached.Get());
    return S_OK;
}

void QORIxoRelationalDescriptorManagement::Invalidate(const QORComponentId& component,
                                                      QORIxoRelationDirection direction)
{
    if (!component)
        return;
    if (const QORRef<QORIxoRelationalDescriptor> ended = std::move(CachedDescriptor(component, direction)))
        ended->m_valid = false;
}
