#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

class QORIDocId;

/// The names of the pseudo-target at which links that the system has unset point.
class QORTyxUnsetBySystemServices {
public:
    /// The UUID part of those names.
    static const _SEQUENCE_octet& GetRootKey();
    /// The index is always 0.
    [[nodiscard]] static HRESULT GetLinkIndexLightName(int& index, _SEQUENCE_octet& name);
    /// The name within a document; E_INVALIDARG without its identifier.
    [[nodiscard]] static HRESULT GetCompleteLinkName(QORIDocId* documentId, _SEQUENCE_octet& name);
};
