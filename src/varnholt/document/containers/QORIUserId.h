#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// The name by which applications find a container within its document.
class QORIUserId : public QORBaseUnknown {
    QOR_INTERFACE(QORIUserId, QORBaseUnknown);

public:
    virtual QORUnicodeString GetUserId() = 0;
    virtual void SetUserId(const QORUnicodeString& userId) = 0;
};
QOR_HANDLE(QORIUserId);
QOR_TIE(QORIUserId, GetUserId, SetUserId);
