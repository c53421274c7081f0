#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Leads from a container to the one that holds it.
class QORIAscendant : public QORBaseUnknown {
    QOR_INTERFACE(QORIAscendant, QORBaseUnknown);

public:
    /// Empty for the root.
    virtual QORBaseUnknown_var GetAscendant() = 0;
};
QOR_HANDLE(QORIAscendant);
QOR_TIE(QORIAscendant, GetAscendant);
