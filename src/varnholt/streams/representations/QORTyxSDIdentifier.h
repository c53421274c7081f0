#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

class QORTyxLoadableDataUniqueKey;

/// The octets by which a link names a stream descriptor inside its component (see docs/formats.md).
class QORTyxSDIdentifier {
public:
    /// Only the keys `Authoring` and, with full access to older-generation data, `AuthoringZYREXGubINZil` have one.
    [[nodiscard]] static HRESULT Encode(const QORTyxLoadableDataUniqueKey& key, _SEQUENCE_octet& identifier);
    /// S_FALSE for another kind of identifier, E_FAIL for a damaged one.
    [[nodiscard]] static HRESULT Decode(const _SEQUENCE_octet& identifier, QORTyxLoadableDataUniqueKey& key);
};
