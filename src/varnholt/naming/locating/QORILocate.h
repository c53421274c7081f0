#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORDocument;
class QORIBindParameters;

/// Finds the root object of a link name. A locator extends the late type that is its key.
class QORILocate : public QORBaseUnknown {
    QOR_INTERFACE(QORILocate, QORBaseUnknown);

public:
    /// Gives the object as the named interface, with a reference for the caller. `document` may be null.
    [[nodiscard]] virtual HRESULT Seek(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet locatorKey,
                                       _SHAREDSEQUENCE_octet hint, QORDocument* document,
                                       QORIBindParameters* parameters, const char* interfaceName,
                                       QORBaseUnknown** object) = 0;
};
QOR_HANDLE(QORILocate);

/// Lets an object that was found in session finish its own loading before a link is bound to it.
class QORIInternalLoad : public QORBaseUnknown {
    QOR_INTERFACE(QORIInternalLoad, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT InternalLoad() = 0;
};
