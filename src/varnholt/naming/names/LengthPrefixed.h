#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <initializer_list>

/// The one shape that names, hints and document-identifier sequences share: parts, each after a little-endian length
/// of a fixed width, with the trailing empty parts left out.
namespace varnholt {

struct PartToWrite {
    std::size_t lengthWidth;
    _SHAREDSEQUENCE_octet octets;
};

struct PartToRead {
    std::size_t lengthWidth;
    _SHAREDSEQUENCE_octet& octets;
};

/// `head` followed by the parts. E_FAIL, and `joined` as it was, when a length does not fit.
HRESULT JoinParts(_SEQUENCE_octet& joined, _SHAREDSEQUENCE_octet head, std::initializer_list<PartToWrite> parts);

/// JoinParts(joined, head, {{lengthWidth, part}}) for a part that `joined` holds already: the head and the part's
/// length go in front of it, in its room when it has enough. `head` must not lie in `joined`. E_FAIL, and `joined`
/// empty, when the length does not fit.
HRESULT PrefixPart(_SEQUENCE_octet& joined, _SHAREDSEQUENCE_octet head, std::size_t lengthWidth);

/// True when `joined` ends exactly after one of the parts. Those that it does not reach are empty.
bool SplitParts(_SHAREDSEQUENCE_octet joined, std::initializer_list<PartToRead> parts);

/// The number in the first `width` octets, which must be there.
std::size_t ReadLittleEndian(_SHAREDSEQUENCE_octet octets, std::size_t width);

}  // namespace varnholt
