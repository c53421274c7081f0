#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Ends the life of an object on request, whoever still refers to it.
class LifeCycleObject : public QORBaseUnknown {
    QOR_INTERFACE(LifeCycleObject, QORBaseUnknown);

public:
    virtual void remove(int mode = 0) = 0;
};
QOR_HANDLE(LifeCycleObject);
QOR_TIE(LifeCycleObject, remove);
