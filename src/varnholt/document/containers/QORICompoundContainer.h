#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORUnicodeString;

/// The container that holds the applicative containers of a document.
class QORICompoundContainer : public QORBaseUnknown {
    QOR_INTERFACE(QORICompoundContainer, QORBaseUnknown);

public:
    /// The member with that user identifier, or an empty handle.
    virtual QORBaseUnknown_var GetContainerByUserId(const QORUnicodeString& userId) = 0;
};
QOR_HANDLE(QORICompoundContainer);
QOR_TIE(QORICompoundContainer, GetContainerByUserId);
