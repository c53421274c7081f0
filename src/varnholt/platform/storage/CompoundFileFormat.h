/*
 * Describes the records and special values of a compound file as they lie on disk, so that they
 * can be read in and written out whole. The header names the first sectors of the tables and the
 * directory, the tables link sectors into chains, and directory entries point to chains and to one
 * another by number. Field order and widths are the format itself, which the asserts on the sizes
 * guard.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// The published Compound File Binary format, and our stream of long names.
namespace varnholt::cfb {

static_assert(std::endian::native == std::endian::little, "the records and tables are read and written as they lie");

using Sector = std::uint32_t;
using EntryId = std::uint32_t;

inline constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint16_t kLittleEndianMark = 0xFFFE;

// The reader caps its sector count here, so that the marks that follow cannot pass its range check
// as places in the file.
inline constexpr Sector kLastSector = 0xFFFFFFFA;
inline constexpr Sector kDifatSector = 0xFFFFFFFC;
inline constexpr Sector kFatSector = 0xFFFFFFFD;
inline constexpr Sector kEndOfChain = 0xFFFFFFFE;
inline constexpr Sector kFreeSector = 0xFFFFFFFF;
inline constexpr EntryId kNoEntry = 0xFFFFFFFF;

inline constexpr std::uint16_t kMiniSectorShift = 6;
inline constexpr std::uint32_t kMiniSectorSize = 1 << kMiniSectorShift;
/// A stream smaller than this lies in the mini stream.
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
// In the header, 76 bytes of other fields precede the table: (512 - 76) / 4 = 109.
inline constexpr std::size_t kFatSectorsInHeader = 109;
inline constexpr std::size_t kLongestName = 31;

inline constexpr std::u16string_view kRootName = u"Root Entry";
inline constexpr std::u16string_view kLongNamesStream = u"\x04LongNames";
inline constexpr std::size_t kLongestAliasedName = 1024;

enum class Version : std::uint16_t { SmallSectors = 3, LargeSectors = 4 };

constexpr std::uint16_t SectorShiftOf(Version version)
{
    return version == Version::SmallSectors ? 9 : 12;
}

// Rounds up without the overflow that adding `unit - 1` to a huge size could bring: 100 bytes in
// units of 64 give 1 + 1 = 2.
constexpr std::uint64_t UnitsFor(std::uint64_t size, std::uint64_t unit)
{
    return size / unit + (size % unit != 0);
}

struct Header {
    std::array<std::uint8_t, 8> signature = kSignature;
    std::array<std::uint8_t, 16> unusedClassId{};
    std::uint16_t minorVersion = 0x3E;
    Version version = Version::SmallSectors;
    std::uint16_t byteOrder = kLittleEndianMark;
    std::uint16_t sectorShift = 0;
    std::uint16_t miniSectorShift = kMiniSectorShift;
    std::array<std::uint8_t, 6> reserved{};
    std::uint32_t directorySectors = 0;  ///< Zero in version 3.
    std::uint32_t fatSectors = 0;
    Sector firstDirectorySector = kEndOfChain;
    std::uint32_t transactionSignature = 0;
    std::uint32_t miniStreamCutoff = kMiniStreamCutoff;
    Sector firstMiniFatSector = kEndOfChain;
    std::uint32_t miniFatSectors = 0;
    Sector firstDifatSector = kEndOfChain;
    std::uint32_t difatSectors = 0;
    std::array<Sector, kFatSectorsInHeader> difat{};
};
static_assert(sizeof(Header) == 512);

enum class EntryType : std::uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
enum class Color : std::uint8_t { Red = 0, Black = 1 };

// Four entries fill a sector of 512 bytes. Siblings hang together by `left` and `right`, and their
// storage reaches them by `child`. In the root, `firstSector` and `size` describe the mini stream.
struct DirectoryEntry {
    std::array<char16_t, kLongestName + 1> name{};
    std::uint16_t nameBytes = 0;  ///< With the final zero.
    EntryType type = EntryType::Unused;
    Color color = Color::Red;
    EntryId left = kNoEntry;
    EntryId right = kNoEntry;
    EntryId child = kNoEntry;
    std::array<std::uint8_t, 16> classId{};
    std::uint32_t stateBits = 0;
    // Bytes, since 64-bit integers at offset 100 would be padded to 104.
    std::array<std::uint8_t, 16> times{};
    Sector firstSector = 0;
    std::uint64_t size = 0;
};
static_assert(sizeof(DirectoryEntry) == 128);

}  // namespace varnholt::cfb
