#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks the members of a container that are specifications, and so may point at other documents.
class QORISpecObject : public QORBaseUnknown {
    QOR_INTERFACE(QORISpecObject, QORBaseUnknown);
};
QOR_HANDLE(QORISpecObject);
