#include "varnholt/naming/linkables/QORComponentAdapter.h"

#include "varnholt/naming/linkables/QORITyxPortNamingInterface.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/object/QORIAlias.h"

HRESULT QORComponentAdapter::GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                                 QORListVal<QORUnicodeString>& values)
{
    const QORIPLMNavEntity_var entity = GetImpl();
    return entity ? entity->GetPublicAttributes(names, values) : E_NOTIMPL;
}

HRESULT QORComponentAdapter::IsOnceInstantiable()
{
    const QORIPLMNavRepReference_var representation = GetImpl();
    return representation ? representation->IsOnceInstantiable() : E_NOTIMPL;
}

HRESULT QORComponentAdapter::HasAlias(QORUnicodeString& alias)
{
    const QORIAlias_var named = GetImpl();
    if (!named)
        return E_FAIL;
    alias = named->GetAlias();
    return S_OK;
}

HRESULT QORComponentAdapter::HasFunctionalName(QORUnicodeString& name)
{
    const QORITyxPortNamingInterface_var naming = GetImpl();
    return naming ? naming->GetFunctionalName(name) : E_FAIL;
}
