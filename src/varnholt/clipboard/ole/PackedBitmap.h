#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/desktop/Bitmap.h"
#include "varnholt/platform/desktop/GlobalMemory.h"

/// A device-independent bitmap in one block: header, colour table, rows. A bit count of 0 is the bitmap's own. Null for
/// a null bitmap, and for a depth or a compression that the desktop cannot make.
varnholt::GlobalPtr DibFromBitmap(const varnholt::Bitmap* bitmap, std::uint32_t compression, int bitCount);

/// The entries of the colour table, and its size in bytes.
int DibNumColors(const BITMAPINFOHEADER& header);
std::size_t PaletteSize(const BITMAPINFOHEADER& header);

namespace varnholt {

/// The bytes of a bitmap file: its header, then a packed bitmap that has no colour table.
_SEQUENCE_octet MakeBitmapFile(std::span<const std::uint8_t> packed);

}  // namespace varnholt
