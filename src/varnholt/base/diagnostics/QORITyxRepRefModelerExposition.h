#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Ties a representation reference to the object through which a modeler exposes it. Applications implement it.
class QORITyxRepRefModelerExposition : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxRepRefModelerExposition, QORBaseUnknown, "ABAA64A8-DC89-4B1D-9957-34D49F95DF00");

public:
    /// Either may be empty.
    virtual QORBaseUnknown_var GetModelerObject() = 0;
    virtual QORBaseUnknown_var GetRepRef() = 0;
};
QOR_HANDLE(QORITyxRepRefModelerExposition);
