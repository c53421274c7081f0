#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORStorage;

/// Lets a container read what describes it, such as its user identifier, without loading its data.
class QORIContPersistStorage : public QORBaseUnknown {
    QOR_INTERFACE(QORIContPersistStorage, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT LoadProperties(QORStorage* storage) = 0;
};
QOR_HANDLE(QORIContPersistStorage);
QOR_TIE(QORIContPersistStorage, LoadProperties);
