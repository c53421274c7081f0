#pragma once

#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// The name under which an object is shown to the user.
class QORIAlias : public QORBaseUnknown {
    QOR_INTERFACE(QORIAlias, QORBaseUnknown);

public:
    virtual void SetAlias(const QORUnicodeString& alias) = 0;
    virtual QORUnicodeString GetAlias() = 0;
};
QOR_HANDLE(QORIAlias);
QOR_TIE(QORIAlias, SetAlias, GetAlias);
