#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORUuid;

/// The lasting identity of a container.
class QORIUuid : public QORBaseUnknown {
    QOR_INTERFACE(QORIUuid, QORBaseUnknown);

public:
    /// Owned by the object; null when it has none.
    virtual const QORUuid* GetUuid() = 0;
};
QOR_HANDLE(QORIUuid);
QOR_TIE(QORIUuid, GetUuid);
