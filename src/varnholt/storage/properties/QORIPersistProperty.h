#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

class QORStorage;

/// Keeps the values of a property set in a stream of its own. It extends the late type that is named like the set.
class QORIPersistProperty : public QORBaseUnknown {
    QOR_INTERFACE(QORIPersistProperty, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT Save(QORStorage* storage) = 0;
    [[nodiscard]] virtual HRESULT Load(QORStorage* storage) = 0;
    /// Destroys that stream. It is called on an empty object of the late type, since the set is gone.
    [[nodiscard]] virtual HRESULT Remove(QORStorage* storage) = 0;
};
QOR_HANDLE(QORIPersistProperty);
