#pragma once

#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORTyxStreamDescriptorObjectImpl;
class QORUnicodeString;

class QORTyxDocumentServices {
public:
    /// Makes an empty document, which the session owns, and initialises it once it is attached to the SD. A document
    /// that cannot be initialised is detached and removed, and `document` is null.
    [[nodiscard]] static HRESULT NewDocumentForSD(const QORUnicodeString& type, QORTyxStreamDescriptorObjectImpl& sd,
                                                  QORDocument*& document);
};
