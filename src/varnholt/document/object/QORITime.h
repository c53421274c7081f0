#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/system/QORTime.h"

/// The time stamp of a document.
class QORITime : public QORBaseUnknown {
    QOR_INTERFACE(QORITime, QORBaseUnknown);

public:
    virtual QORTime GetTimeStamp() = 0;
    virtual void SetTimeStamp(const QORTime& time) = 0;
};
QOR_HANDLE(QORITime);
QOR_TIE(QORITime, GetTimeStamp, SetTimeStamp);
