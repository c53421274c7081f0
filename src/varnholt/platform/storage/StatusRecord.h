#pragma once

#include "varnholt/platform/storage/StorageTypes.h"

#include <cstdint>
#include <string_view>

namespace varnholt {

/// A zero-terminated copy, to be freed with `CoTaskMemFree`; null when there is no memory left.
char16_t* CopyToTaskMemory(std::u16string_view text);

/// What every `Stat` does with its arguments.
[[nodiscard]] HRESULT FillStatus(STATSTG* status, STATFLAG flag, std::u16string_view name, STGTY type,
                                 std::uint64_t size);

}  // namespace varnholt
