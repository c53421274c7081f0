#include "varnholt/platform/storage/CompoundFileWriter.h"

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <bit>
#include <forward_list>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

using namespace cfb;
using Bytes = std::span<const std::uint8_t>;

/// Version 3 ends at 2 GiB; this much content leaves room for its tables.
constexpr std::uint64_t kMostContentInVersion3 = 2'000'000'000;

template <class Record>
Bytes BytesOf(std::span<const Record> records)
{
    return {reinterpret_cast<const std::uint8_t*>(records.data()), records.size_bytes()};
}

/// Writes from the start on, gathering small pieces. The first failure sticks.
class SequentialOutput {
public:
    /// `size` is that of the whole file, which a small file gathers at once.
    SequentialOutput(QORILockBytes& target, std::uint64_t size)
        : m_target(target)
        , m_result(target.SetSize(0))
        , m_gathered(std::exchange(t_spare, {}))
    {
        m_gathered.clear();
        m_gathered.reserve(std::min<std::uint64_t>(size, kGatherSize + kLargestAlignment));
    }
    SequentialOutput(const SequentialOutput&) = delete;
    SequentialOutput& operator=(const SequentialOutput&) = delete;
    /// The room it gathered in serves the next file that the thread writes: no more than a gathering takes.
    ~SequentialOutput()
    {
        if (m_gathered.capacity() <= kGatherSize + kLargestAlignment)
            t_spare = std::move(m_gathered);
    }

    /// Writes the bytes, then zeros up to a multiple of `alignment` in the file.
    void Write(Bytes bytes, std::uint64_t alignment)
    {
        if (m_gathered.size() + bytes.size() > kGatherSize)
            WriteGathered();
        if (bytes.size() > kGatherSize)
            WriteThrough(bytes);
        else
            m_gathered.insert(m_gathered.end(), bytes.begin(), bytes.end());
        m_gathered.resize(UnitsFor(m_offset + m_gathered.size(), alignment) * alignment - m_offset);
    }

    [[nodiscard]] HRESULT Finish()
    {
        WriteGathered();
        return m_result;
    }

private:
    static constexpr std::size_t kGatherSize = std::size_t{128} * 1024;
    static constexpr std::size_t kLargestAlignment = std::size_t{1} << SectorShiftOf(Version::LargeSectors);

    void WriteGathered()
    {
        WriteThrough(m_gathered);
        m_gathered.clear();
    }

    void WriteThrough(Bytes bytes)
    {
        if (SUCCEEDED(m_result) && !bytes.empty())
            m_result = WriteExactly(m_target, m_offset, bytes.data(), bytes.size());
        m_offset += bytes.size();
    }

    static thread_local std::vector<std::uint8_t> t_spare;

    QORILockBytes& m_target;
    HRESULT m_result;
    std::uint64_t m_offset = 0;
    std::vector<std::uint8_t> m_gathered;
};

thread_local std::vector<std::uint8_t> SequentialOutput::t_spare;

/// Appends a chain of `count` consecutive sectors to a FAT or mini FAT, and gives its first.
Sector AppendChain(std::vector<Sector>& table, std::uint64_t count)
{
    if (count == 0)
        return kEndOfChain;
    const auto first = static_cast<Sector>(table.size());
    table.resize(first + count);
    std::iota(table.begin() + first, table.end(), first + 1);
    table.back() = kEndOfChain;
    return first;
}

/// The directory entries of a tree, and the content of each stream.
class Directory {
public:
    struct Stream {
        EntryId id;
        Bytes content;
    };

    explicit Directory(const StorageElement& root)
    {
        // Room for a small file's entries, which would otherwise be moved at each doubling.
        constexpr std::size_t kFirstEntries = 16;
        entries.reserve(kFirstEntries);
        smallStreams.reserve(kFirstEntries);
        Add(kRootName, root);
        entries.front().type = EntryType::Root;
        entries.front().color = Color::Black;
    }

    std::vector<DirectoryEntry> entries;
    std::vector<Stream> smallStreams;
    std::vector<Stream> largeStreams;

private:
    using Siblings = std::map<std::u16string, EntryId, ElementKeyOrder>;

    EntryId AddEntry(std::u16string_view name, EntryType type)
    {
        DirectoryEntry& entry = entries.emplace_back();
        std::ranges::copy(name, entry.name.begin());
        entry.nameBytes = static_cast<std::uint16_t>((name.size() + 1) * sizeof(char16_t));
        entry.type = type;
        return static_cast<EntryId>(entries.size() - 1);
    }

    EntryId AddStream(std::u16string_view name, Bytes content)
    {
        const EntryId id = AddEntry(name, EntryType::Stream);
        entries[id].size = content.size();
        (content.size() < kMiniStreamCutoff ? smallStreams : largeStreams).push_back({id, content});
        return id;
    }

    EntryId Add(std::u16string_view name, const StorageElement& element)
    {
        if (!element.IsStorage())
            return AddStream(name, element.content.Bytes());

        const EntryId id = AddEntry(name, EntryType::Storage);
        const std::vector<EntryId> sorted = AddChildren(element);
        entries[id].classId = std::bit_cast<decltype(DirectoryEntry::classId)>(element.classId);
        entries[id].child = LinkSiblings(sorted, static_cast<int>(std::bit_width(sorted.size() + 1)) - 1);
        return id;
    }

    /// The entries of the children, in the order of their keys.
    std::vector<EntryId> AddChildren(const StorageElement& storage)
    {
        const auto isLong = [](const auto& child) { return child.second->name.size() > kLongestName; };
        if (std::ranges::any_of(storage.children, isLong))
            return AddChildrenUnderAliases(storage);
        // Their own keys order them.
        std::vector<EntryId> sorted;
        sorted.reserve(storage.children.size());
        for (const auto& [key, child] : storage.children)
            sorted.push_back(Add(child->name, *child));
        return sorted;
    }

    /// Those whose names are too long for an entry take aliases, whose keys order them among the others.
    std::vector<EntryId> AddChildrenUnderAliases(const StorageElement& storage)
    {
        Siblings siblings;
        std::u16string longNames;
        unsigned lastAliasNumber = 0;
        for (const auto& [key, child] : storage.children) {
            if (child->name.size() <= kLongestName) {
                siblings.emplace_hint(siblings.end(), key, Add(child->name, *child));
                continue;
            }
            const std::u16string alias = MakeAlias(child->name, storage, lastAliasNumber);
            siblings.emplace(StorageElement::KeyOf(alias), Add(alias, *child));
            longNames += static_cast<char16_t>(alias.size()) + alias;
            longNames += static_cast<char16_t>(child->name.size());
            longNames += child->name.View();
        }
        if (!longNames.empty()) {
            const Bytes table = BytesOf<char16_t>(m_longNameTables.emplace_front(std::move(longNames)));
            siblings.emplace(StorageElement::KeyOf(kLongNamesStream), AddStream(kLongNamesStream, table));
        }
        std::vector<EntryId> sorted;
        sorted.reserve(siblings.size());
        for (const auto& [key, child] : siblings)
            sorted.push_back(child);
        return sorted;
    }

    static std::u16string MakeAlias(std::u16string_view name, const StorageElement& storage, unsigned& lastNumber)
    {
        constexpr std::size_t kKeptCharacters = 20;
        std::u16string stem(name.substr(0, kKeptCharacters));
        std::ranges::replace_if(
            stem, [](char16_t character) { return character > u'~'; }, u'_');
        for (;;) {
            std::u16string alias = stem + u'~' + Utf8ToUtf16(std::to_string(++lastNumber));
            if (!storage.children.contains(StorageElement::KeyOf(alias)))
                return alias;
        }
    }

    /// Links a balanced tree. Its full levels are black and the rest red, which makes it a red-black tree.
    EntryId LinkSiblings(std::span<const EntryId> sorted, int fullLevels)
    {
        if (sorted.empty())
            return kNoEntry;
        const std::size_t middle = sorted.size() / 2;
        DirectoryEntry& entry = entries[sorted[middle]];
        entry.color = fullLevels > 0 ? Color::Black : Color::Red;
        entry.left = LinkSiblings(sorted.first(middle), fullLevels - 1);
        entry.right = LinkSiblings(sorted.subspan(middle + 1), fullLevels - 1);
        return sorted[middle];
    }

    std::forward_list<std::u16string> m_longNameTables;  ///< apart, as their streams' contents point into them
};

/// Lays the file out as: header, directory, mini FAT, mini stream, large streams, FAT, DIFAT.
class Writer {
    static constexpr std::size_t kSmallestSectorLinks =
        (std::size_t{1} << SectorShiftOf(Version::SmallSectors)) / sizeof(Sector);

public:
    Writer(const StorageElement& root, Version lowestVersion)
        : m_directory(root)
    {
        PlaceSmallStreams();
        m_header.version = ContentSize() > kMostContentInVersion3 ? Version::LargeSectors : lowestVersion;
        m_header.sectorShift = SectorShiftOf(m_header.version);
        PlaceChains();
        PlaceFat();
    }

    [[nodiscard]] HRESULT Write(QORILockBytes& target) const
    {
        SequentialOutput output(target, (1 + m_sectors) * SectorSize());
        output.Write(BytesOf<Header>({&m_header, 1}), SectorSize());
        output.Write(BytesOf<DirectoryEntry>(m_directory.entries), SectorSize());
        output.Write(BytesOf<Sector>(m_miniFat), SectorSize());
        for (const Directory::Stream& stream : m_directory.smallStreams)
            output.Write(stream.content, kMiniSectorSize);
        output.Write({}, SectorSize());
        for (const Directory::Stream& stream : m_directory.largeStreams)
            output.Write(stream.content, SectorSize());
        output.Write(BytesOf<Sector>(m_fat), SectorSize());
        output.Write(BytesOf<Sector>(m_difat), SectorSize());
        return output.Finish();
    }

private:
    std::uint64_t SectorSize() const { return std::uint64_t{1} << m_header.sectorShift; }
    std::uint64_t LinksPerSector() const { return SectorSize() / sizeof(Sector); }

    std::uint64_t ContentSize() const
    {
        std::uint64_t size =
            m_directory.entries.size() * sizeof(DirectoryEntry) + m_miniFat.size() * (kMiniSectorSize + sizeof(Sector));
        for (const Directory::Stream& stream : m_directory.largeStreams)
            size += stream.content.size() + kMiniStreamCutoff;
        return size;
    }

    /// Pads a table to whole sectors, and gives their number.
    template <class Record>
    std::uint32_t FillSectors(std::vector<Record>& table, const Record& filler) const
    {
        const std::uint64_t sectors = UnitsFor(table.size() * sizeof(Record), SectorSize());
        table.resize(sectors * SectorSize() / sizeof(Record), filler);
        return static_cast<std::uint32_t>(sectors);
    }

    void PlaceSmallStreams()
    {
        // A sector of the smaller size holds the mini FAT of a small file, which would otherwise be moved as it grows.
        m_miniFat.reserve(kSmallestSectorLinks);
        for (const auto& [id, content] : m_directory.smallStreams)
            m_directory.entries[id].firstSector = AppendChain(m_miniFat, UnitsFor(content.size(), kMiniSectorSize));
        m_directory.entries.front().size = m_miniFat.size() * kMiniSectorSize;
    }

    void PlaceChains()
    {
        m_fat.reserve(LinksPerSector());  // as much as a small file's FAT holds
        const std::uint32_t directorySectors = FillSectors(m_directory.entries, DirectoryEntry{});
        m_header.firstDirectorySector = AppendChain(m_fat, directorySectors);
        if (m_header.version == Version::LargeSectors)
            m_header.directorySectors = directorySectors;

        m_header.miniFatSectors = FillSectors(m_miniFat, kFreeSector);
        m_header.firstMiniFatSector = AppendChain(m_fat, m_header.miniFatSectors);

        DirectoryEntry& root = m_directory.entries.front();
        root.firstSector = AppendChain(m_fat, UnitsFor(root.size, SectorSize()));
        for (const auto& [id, content] : m_directory.largeStreams)
            m_directory.entries[id].firstSector = AppendChain(m_fat, UnitsFor(content.size(), SectorSize()));
    }

    /// The FAT also describes its own sectors and those of the DIFAT, so their numbers are found by approach.
    void CountFatSectors()
    {
        std::uint32_t before = 0;
        do {
            before = m_header.fatSectors;
            const std::uint64_t sectors = m_fat.size() + m_header.fatSectors + m_header.difatSectors;
            m_header.fatSectors = static_cast<std::uint32_t>(UnitsFor(sectors, LinksPerSector()));
            const std::uint64_t beyondHeader =
                m_header.fatSectors - std::min<std::uint64_t>(m_header.fatSectors, kFatSectorsInHeader);
            m_header.difatSectors = static_cast<std::uint32_t>(UnitsFor(beyondHeader, LinksPerSector() - 1));
        } while (m_header.fatSectors != before);
    }

    void PlaceFat()
    {
        CountFatSectors();
        const auto firstFatSector = static_cast<Sector>(m_fat.size());
        const Sector firstDifatSector = firstFatSector + m_header.fatSectors;
        m_fat.insert(m_fat.end(), m_header.fatSectors, kFatSector);
        m_fat.insert(m_fat.end(), m_header.difatSectors, kDifatSector);
        m_sectors = m_fat.size();
        FillSectors(m_fat, kFreeSector);

        Sector next = firstFatSector;
        const auto nextFatSector = [&] { return next < firstDifatSector ? next++ : kFreeSector; };
        std::ranges::generate(m_header.difat, nextFatSector);
        for (std::uint32_t done = 1; done <= m_header.difatSectors; ++done) {
            std::generate_n(std::back_inserter(m_difat), LinksPerSector() - 1, nextFatSector);
            m_difat.push_back(done < m_header.difatSectors ? firstDifatSector + done : kEndOfChain);
        }
        if (m_header.difatSectors > 0)
            m_header.firstDifatSector = firstDifatSector;
    }

    Directory m_directory;
    Header m_header;
    std::vector<Sector> m_miniFat;
    std::vector<Sector> m_fat;
    std::vector<Sector> m_difat;
    std::uint64_t m_sectors = 0;  ///< Those after the header, which the FAT describes.
};

}  // namespace

HRESULT WriteCompoundFile(const StorageElement& root, QORILockBytes& target, cfb::Version lowestVersion)
{
    return Writer(root, lowestVersion).Write(target);
}

}  // namespace varnholt
