#include "varnholt/storage/open_save/QORITyxStreamReadAhead.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"

QORITyxStreamReadAhead& QORTyxGetStreamReadAhead()
{
    // Found by name, since the loading modes lie above the storage; the library always registers it.
    static QORITyxStreamReadAhead* const service = [] {
        QORITyxStreamReadAhead_var found;
        // A class that is not registered leaves the handle null, checked below.
        static_cast<void>(QORInstantiateComponent("QORTyxStreamReadAhead", found));
        QOR_ASSERT_TEXT(found, "QORTyxStreamReadAhead");
        return found.Detach();
    }();
    return *service;
}
