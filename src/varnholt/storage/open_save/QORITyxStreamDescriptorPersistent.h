#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/object/Result.h"

class QORILockBytes2;

/// A document whose stored form is one stream of its own format. It opens and closes the lock bytes itself.
class QORITyxStreamDescriptorPersistent : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxStreamDescriptorPersistent, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT Stream(QORILockBytes2* lockBytes) = 0;
    [[nodiscard]] virtual HRESULT Unstream(QORILockBytes2* lockBytes) = 0;
};
QOR_HANDLE(QORITyxStreamDescriptorPersistent);
QOR_TIE(QORITyxStreamDescriptorPersistent, Stream, Unstream);
