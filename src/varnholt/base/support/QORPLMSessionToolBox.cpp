#include "varnholt/base/support/QORPLMSessionToolBox.h"

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

HRESULT QORPLMSessionToolBox::IsRemotePersistencyEnabler(const QORBaseUnknown* object)
{
    return object && !object->IsNull() && CheckComponentUsage(varnholt::ComponentIdOf(object)) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORPLMSessionToolBox::IsSamePLMComponentFamilly(const QORBaseUnknown* first, const QORBaseUnknown* second)
{
    return varnholt::ComponentIdOf(first).HasSameLogicalFamily(varnholt::ComponentIdOf(second));
}

HRESULT QORPLMSessionToolBox::CheckComponentUsage(const QORComponentId& component)
{
    if (!component)
        return E_FAIL;
    return YesOrNo(component.GetCIDPartialStatus() != QORCIDPartialStatus::Unusable && component.IsValidForUsage());
}
