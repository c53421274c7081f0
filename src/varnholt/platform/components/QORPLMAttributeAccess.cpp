#include "varnholt/platform/components/QORPLMAttributeAccess.h"

#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <algorithm>

using varnholt::ComponentData;

namespace {

bool HasType(const ComponentData& component, const QORPLMTypeH& type)
{
    const auto isKind = [&](const QORPLMTypeH& own) { return QORPLMTypeDescriptor::IsKindOf(own, type) == S_OK; };
    return type.IsNull() || isKind(component.identifier.GetType())
           || std::ranges::any_of(component.properties.extensions, isKind);
}

}  // namespace

HRESULT QORPLMAttributeAccess::GetAttributeValue(const QORComponentId& component, const QORPLMTypeH& type,
                                                 QORQuvKeyString name, QORQuvAny& value)
{
    value.Unset();
    const ComponentData* const data = ComponentData::Of(component);
    if (!data)
        return E_FAIL;
    if (!data->IsLoaded())
        return E_PENDING;
    if (!HasType(*data, type))
        return E_INVALIDARG;

    const QORQuvAny* const found = data->properties.attributes.Locate(name);
    if (!found)
        return E_NOTIMPL;
    value = *found;
    return S_OK;
}

HRESULT QORPLMAttributeAccess::IsOnceInstantiable(const QORComponentId& component)
{
    const ComponentData* const data = ComponentData::Of(component);
    if (!data)
        return E_FAIL;
    const QORIComponent_var object = data->object.Get();
    return YesOrNo(data->properties.onceInstantiable || (object && object->IsOnceInstantiable() == S_OK));
}

const QORIxoKey& QORIxoKey::Get()
{
    static const QORIxoKey keys;
    return keys;
}

HRESULT QORIxoRestrictedServices::GetMasterStamp(const QORComponentId& component, QORQuvAny& stamp)
{
    stamp.Unset();
    const ComponentData* const data = ComponentData::Of(component);
    if (!data)
        return E_FAIL;
    if (!data->IsLoaded())
        return E_PENDING;
    stamp = data->masterStamp;
    return S_OK;
}

HRESULT QORIxoLifeCycleCouplingServices::GetAllLifeCycleCouplingComponents(const QORComponentId& component,
                                                                           QORListValQORComponentId& coupled)
{
    const ComponentData* const data = ComponentData::Of(component);
    if (!data)
        return E_FAIL;
    for (const auto& [number, other] : data->coupled)
        coupled.Append(QORComponentId(other));
    return YesOrNo(!data->coupled.empty());
}
