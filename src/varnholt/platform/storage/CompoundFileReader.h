#pragma once

#include "varnholt/platform/storage/StorageElement.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnholt {

/// Builds under `root` the tree of the compound file in `source`, reading its tables and directory but no content.
/// `streams` receives the elements whose content stays in the file.
///
/// Every chain is checked here, so time and memory are bounded by `fileSize` whatever the file claims.
[[nodiscard]] HRESULT ReadCompoundFile(const std::shared_ptr<const ContentSource>& source, std::uint64_t fileSize,
                                       StorageElement& root, std::vector<std::weak_ptr<StorageElement>>& streams);

}  // namespace varnholt
