#pragma once

#include "varnholt/platform/object/Result.h"

#include <string_view>

/// The system's own sentence for a storage or general result code; empty for a code that it does not know.
std::string_view FormatMessageW(HRESULT code);
