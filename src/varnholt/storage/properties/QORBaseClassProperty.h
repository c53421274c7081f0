#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

class QORStream;

/// The base of objects that store themselves whole in one stream, through their QORMarshallableCorba.
class QORBaseClassProperty : public QORBaseUnknown {
    QOR_CLASS(QORBaseClassProperty, QORBaseUnknown);

public:
    /// A failed write also marks the session's data transfer aborted.
    [[nodiscard]] HRESULT SaveInStream(QORStream* stream);
    /// E_FAIL for a damaged record, or one of a class that this object is no kind of.
    [[nodiscard]] HRESULT LoadFromStream(QORStream* stream);
};
