#pragma once

#include "varnholt/platform/object/Result.h"

class QORDocument;

/// Ties a clipboard document to the clip cell of the space in which its source lies.
class QORClipServices {
public:
    /// S_FALSE when the source belongs to no component, or the cell exists already.
    [[nodiscard]] static HRESULT AttachToVRIMClipCellIfNecessary(QORDocument& clipboardDocument, QORDocument& source);
    /// S_FALSE when the document has no stream descriptor.
    [[nodiscard]] static HRESULT DetachFromVRIMClipCellIfAny(const QORDocument& clipboardDocument);
};
