#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Makes applicative containers. The compound container answers it.
class QORIFactoryOfContainers : public QORBaseUnknown {
    QOR_INTERFACE(QORIFactoryOfContainers, QORBaseUnknown);

public:
    /// A new member of that late type, through the named interface; an empty handle on failure. An unknown late type
    /// is defined under `superType`, which may be null or empty.
    virtual QORBaseUnknown_var CreateContainer(const char* lateType, const char* interfaceName,
                                               const char* superType) = 0;
};
QOR_HANDLE(QORIFactoryOfContainers);
QOR_TIE(QORIFactoryOfContainers, CreateContainer);
