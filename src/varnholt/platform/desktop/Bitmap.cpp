#include "varnholt/platform/desktop/Bitmap.h"

#include <algorithm>
#include <array>

namespace varnholt {
namespace {

constexpr std::uint8_t kBrightest = 255;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kPaletteEntrySize = 4;

void WriteGreys(std::span<std::uint8_t> palette)
{
    const std::size_t count = palette.size() / kPaletteEntrySize;
    for (std::size_t i = 0; i < count; ++i)
        std::ranges::fill(palette.subspan(i * kPaletteEntrySize, 3), i * kBrightest / (count - 1));
}

void WritePixel(std::span<std::uint8_t> row, std::size_t column, int bitCount, Colour colour)
{
    const std::size_t bit = column * bitCount;
    if (bitCount > kBitsPerByte) {
        std::ranges::copy(std::array{colour.blue, colour.green, colour.red}, &row[bit / kBitsPerByte]);
        return;
    }
    const int grey = (colour.red + colour.green + colour.blue) / 3 >> (kBitsPerByte - bitCount);
    row[bit / kBitsPerByte] |= grey << (kBitsPerByte - bitCount - bit % kBitsPerByte);
}

}  // namespace

Bitmap::Bitmap(SIZEL size)
    : m_size(size)
    , m_pixels(static_cast<std::size_t>(size.cx) * size.cy, {kBrightest, kBrightest, kBrightest})
{
}

void Bitmap::FillRect(const RECTL& rectangle, Colour colour)
{
    for (std::int32_t y = std::max(rectangle.top, 0); y < std::min(rectangle.bottom, m_size.cy); ++y) {
        for (std::int32_t x = std::max(rectangle.left, 0); x < std::min(rectangle.right, m_size.cx); ++x)
            m_pixels[static_cast<std::size_t>(y) * m_size.cx + x] = colour;
    }
}

std::size_t Bitmap::RowSize(int bitCount) const
{
    return (static_cast<std::size_t>(bitCount) * m_size.cx + 31) / 32 * 4;
}

std::size_t Bitmap::GetImageSize(int bitCount) const
{
    return RowSize(bitCount) * m_size.cy;
}

bool Bitmap::GetDIBits(int bitCount, std::span<std::uint8_t> palette, std::span<std::uint8_t> image) const
{
    constexpr std::array kDepths = {1, 4, 8, 24, 32};
    if (std::ranges::count(kDepths, bitCount) == 0 || image.size() < GetImageSize(bitCount))
        return false;

    WriteGreys(palette);
    std::ranges::fill(image, 0);
    const std::size_t width = m_size.cx;
    for (std::size_t i = 0; i < m_pixels.size(); ++i)
        WritePixel(image.subspan((m_size.cy - 1 - i / width) * RowSize(bitCount)), i % width, bitCount, m_pixels[i]);
    return true;
}

}  // namespace varnholt
