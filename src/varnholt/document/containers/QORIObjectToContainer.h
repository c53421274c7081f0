#pragma once

#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Leads from an object to the container that holds it.
class QORIObjectToContainer : public QORBaseUnknown {
    QOR_INTERFACE(QORIObjectToContainer, QORBaseUnknown);

public:
    virtual QORIContainer_var GetContainer() = 0;
};
QOR_HANDLE(QORIObjectToContainer);
QOR_TIE(QORIObjectToContainer, GetContainer);
