#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORDocument;
QOR_HANDLE(QORILinkableObject);

/// Binds names through the link table of a document, entering them when they are absent.
class QORTyxBindServices {
public:
    /// The object one step below a linkable context, or the context itself for an empty step, with a reference for the
    /// caller. E_UNEXPECTED when a QORError is thrown on the way.
    [[nodiscard]] static HRESULT BindFromContext(QORBaseUnknown* context, _SHAREDSEQUENCE_octet step,
                                                 QORBaseUnknown** object);

    /// Loading is allowed. An entry that is made only for this bind does not count as a stored link.
    [[nodiscard]] static HRESULT BindFullSequenceInContext(QORDocument* document, const _SEQUENCE_octet& name,
                                                           QORILinkableObject_var& object);
};
