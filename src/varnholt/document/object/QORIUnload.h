#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Takes a document out of memory although others may point at it.
class QORIUnload : public QORBaseUnknown {
    QOR_INTERFACE(QORIUnload, QORBaseUnknown);

public:
    /// S_FALSE when it is gone already, E_UNEXPECTED inside a life-cycle transaction, E_FAIL when it is still needed.
    [[nodiscard]] virtual HRESULT Unload() = 0;
    /// Detaches the links that point at the document. E_FAIL when some remain.
    [[nodiscard]] virtual HRESULT UntieDocument() = 0;
};
QOR_HANDLE(QORIUnload);
