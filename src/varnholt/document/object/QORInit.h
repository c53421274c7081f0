#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Brings a document or a container to a usable state, once it is made or read.
class QORInit : public QORBaseUnknown {
    QOR_INTERFACE(QORInit, QORBaseUnknown);

public:
    /// `isNew` is true after a creation, false after a load. Failure is a thrown QORError.
    virtual void Init(bool isNew) = 0;
    /// The root container through the named interface, or an empty handle.
    virtual QORBaseUnknown_var GetRootContainer(const char* interfaceName) = 0;
};
QOR_HANDLE(QORInit);
QOR_TIE(QORInit, Init, GetRootContainer);
