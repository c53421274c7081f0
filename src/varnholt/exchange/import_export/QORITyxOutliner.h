#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"

/// Marks a class that computes the outline of a component. The library only hands such objects to its callers.
class QORITyxOutliner : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxOutliner, QORBaseUnknown, "64F7580D-F06F-4382-A908-0E10C89E7EA1");
};
QOR_HANDLE(QORITyxOutliner);
