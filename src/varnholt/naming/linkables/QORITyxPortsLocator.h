#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks an object through which modelers find ports. The library asks nothing of it.
class QORITyxPortsLocator : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxPortsLocator, QORBaseUnknown, "E5D37995-9C37-429C-9A94-4157858AEE4D");
};
QOR_HANDLE(QORITyxPortsLocator);
