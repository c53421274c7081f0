#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <span>

class QORUnicodeString;

/// Decodes stored octets. Those that are not UTF-8 come from an older writer: they are read as Latin-1, and
/// `converted` tells so.
[[nodiscard]] HRESULT QORSysBuildFromUTF8(std::span<const std::uint8_t> octets, QORUnicodeString& text,
                                          bool& converted);
