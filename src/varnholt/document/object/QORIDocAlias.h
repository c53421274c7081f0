#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// Makes a late type another name for a document type. An application registers it on that late type.
class QORIDocAlias : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocAlias, QORBaseUnknown);

public:
    /// The real document type, which is also the suffix of the document's name.
    virtual QORUnicodeString GiveDocSuffix() = 0;
};
QOR_HANDLE(QORIDocAlias);
