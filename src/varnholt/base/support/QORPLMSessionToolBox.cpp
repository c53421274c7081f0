#include "varnholt/base/support/QORPLMSessionToolBox.h"

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

namespace {

QORComponentId IdOf(const QORBaseUnknown* object)
{
    QORComponentId id;
    QORComponentId::Get(object, id);
    return id;
}

}  // namespace

HRESULT QORPLMSessionToolBox::IsRemotePersistencyEnabler(const QORBaseUnknown* object)
{
    return object && !object->IsNull() && CheckComponentUsage(IdOf(object)) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORPLMSessionToolBox::IsSamePLMComponentFamilly(const QORBaseUnknown* first, const QORBaseUnknown* second)
{
    return IdOf(first).HasSameLogicalFamily(IdOf(second));
}

HRESULT QORPLMSessionToolBox::CheckComponentUsage(const QORComponentId& component)
{
    if (!component)
        return E_FAIL;
    return YesOrNo(component.GetCIDPartialStatus() != QORCIDPartialStatus::Unusable && component.IsValidForUsage());
}
