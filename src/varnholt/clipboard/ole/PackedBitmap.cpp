#include "varnholt/clipboard/ole/PackedBitmap.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"

#include <cstring>

varnholt::GlobalPtr DibFromBitmap(const varnholt::Bitmap* bitmap, std::uint32_t compression, int bitCount)
{
    constexpr int kDeepest = 32;
    if (!bitmap || compression != BI_RGB || bitCount < 0 || bitCount > kDeepest)
        return nullptr;

    BITMAPINFOHEADER header{.biWidth = bitmap->GetSize().cx, .biHeight = bitmap->GetSize().cy};
    header.biBitCount = static_cast<std::uint16_t>(bitCount == 0 ? varnholt::Bitmap::kBitsPerPixel : bitCount);
    header.biSizeImage = static_cast<std::uint32_t>(bitmap->GetImageSize(header.biBitCount));

    varnholt::GlobalPtr block(GlobalAlloc(sizeof header + PaletteSize(header) + header.biSizeImage));
    const std::span<std::uint8_t> bytes = GlobalLock(block.get());
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!bitmap->GetDIBits(header.biBitCount, bytes.subspan(sizeof header, PaletteSize(header)),
                           bytes.last(header.biSizeImage)))
        return nullptr;
    return block;
}

int DibNumColors(const BITMAPINFOHEADER& header)
{
    const int bits = header.biBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? 1 << bits : 0;
}

std::size_t PaletteSize(const BITMAPINFOHEADER& header)
{
    constexpr std::uint32_t kOlderHeaderSize = 12;
    return static_cast<std::size_t>(DibNumColors(header)) * (header.biSize == kOlderHeaderSize ? 3 : 4);
}

_SEQUENCE_octet varnholt::MakeBitmapFile(std::span<const std::uint8_t> packed)
{
    constexpr std::size_t kFileHeaderSize = 14;
    QORWQuvBinaryStream header;
    header.WriteBytes("BM", 2).WriteSize(kFileHeaderSize + packed.size()).WriteUInt(0);
    header.WriteSize(kFileHeaderSize + sizeof(BITMAPINFOHEADER));

    _SEQUENCE_octet file(header.GetMemoryBytes());
    file.Append(packed);
    return file;
}
