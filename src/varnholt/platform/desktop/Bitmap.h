#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct SIZEL {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

/// The right and the bottom edge are outside.
struct RECTL {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

/// The head of a device-independent bitmap, as it is stored.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = sizeof(BITMAPINFOHEADER);
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

inline constexpr std::uint32_t BI_RGB = 0;

namespace varnholt {

inline constexpr int kScreenPixelsPerInch = 96;

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// Pixels to draw in, white at first, counted from the top left.
class Bitmap {
public:
    static constexpr int kBitsPerPixel = 24;

    explicit Bitmap(SIZEL size);

    SIZEL GetSize() const { return m_size; }
    /// What lies outside the bitmap is cut off.
    void FillRect(const RECTL& rectangle, Colour colour);

    /// The bytes that GetDIBits writes at a depth: rows are padded to 4 bytes.
    std::size_t GetImageSize(int bitCount) const;
    /// Writes the rows, bottom-up, at a depth of 1, 4, 8, 24 or 32 bits, and for the first three the default palette of
    /// greys, 4 bytes an entry. False for another depth.
    bool GetDIBits(int bitCount, std::span<std::uint8_t> palette, std::span<std::uint8_t> image) const;

private:
    std::size_t RowSize(int bitCount) const;

    SIZEL m_size;
    std::vector<Colour> m_pixels;
};

}  // namespace varnholt
