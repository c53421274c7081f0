#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"

#include "varnholt/platform/object/Instantiation.h"

QORIZogLinkServicesProvider_var varnholt::GetLinkServicesProvider()
{
    QORIZogLinkServicesProvider_var provider;
    // A class that is not registered leaves the handle null, which callers check.
    static_cast<void>(QORInstantiateComponent("QORTyxLinkServicesProvider", provider));
    return provider;
}
