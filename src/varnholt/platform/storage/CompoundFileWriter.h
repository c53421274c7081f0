#pragma once

#include "varnholt/platform/storage/CompoundFileFormat.h"
#include "varnholt/platform/storage/StorageElement.h"

class QORILockBytes;

namespace varnholt {

/// Replaces the content of `target` by the tree under `root`, whose streams are in memory, from the first byte to the
/// last. A file too large for version 3 is written in version 4. Equal trees give equal bytes.
[[nodiscard]] HRESULT WriteCompoundFile(const StorageElement& root, QORILockBytes& target,
                                        cfb::Version lowestVersion = cfb::Version::SmallSectors);

}  // namespace varnholt
