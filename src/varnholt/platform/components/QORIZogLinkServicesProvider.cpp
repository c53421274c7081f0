#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"

#include "varnholt/platform/object/Instantiation.h"

QORIZogLinkServicesProvider_var varnholt::GetLinkServicesProvider()
{
    QORIZogLinkServicesProvider_var provider;
    QORInstantiateComponent("QORTyxLinkServicesProvider", provider);
    return provider;
}
