#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks a container whose storage carries the property set "QORProjectFlags".
class QORIProjectFlag : public QORBaseUnknown {
    QOR_INTERFACE(QORIProjectFlag, QORBaseUnknown);
};
QOR_HANDLE(QORIProjectFlag);
