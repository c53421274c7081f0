#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORUnicodeString;

QOR_HANDLE(QORISessionLinkDebugLinkAllowed);

/// What an application adds to the session so that link reports can say whom to turn to.
class QORISessionLinkDebugLinkAllowed : public QORBaseUnknown {
    QOR_INTERFACE(QORISessionLinkDebugLinkAllowed, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetFwResponsible(const char* lateType, QORUnicodeString& framework) = 0;
};
