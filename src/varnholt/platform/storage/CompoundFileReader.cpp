/*
 * Reads the directory of a compound file into a tree of elements. Stream contents are not fetched,
 * save for tables of long names: a stream only gets the extents where its bytes lie. Reader goes
 * through header, FAT, directory, mini FAT and then the storages from the root down, as each step
 * needs those before it. Chains are claimed in the allocation tables while they are followed, so a
 * damaged one ends in an error and not in an endless walk. Long names are put back last in each
 * storage, when all its children are known.
 */
#include "varnholt/platform/storage/CompoundFileReader.h"

#include "varnholt/platform/storage/CompoundFileFormat.h"
#include "varnholt/platform/storage/LockBytes.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <utility>

namespace varnholt {
namespace {

using namespace cfb;

constexpr HRESULT kCorrupt = STG_E_DOCFILECORRUPT;

/// A FAT or mini FAT. Each sector may belong to one chain, once: that refuses loops and shared sectors alike.
class AllocationTable {
public:
    void SetSectorCount(std::uint64_t count) { m_claimed.assign(std::min<std::uint64_t>(count, kLastSector), false); }
    std::size_t SectorCount() const { return m_claimed.size(); }
    std::vector<Sector>& Links() { return m_next; }

    bool Claim(Sector sector)
    {
        if (sector >= m_claimed.size() || m_claimed[sector])
            return false;
        m_claimed[sector] = true;
        return true;
    }

    /// Claims the chain that starts at `first`, to its end.
    [[nodiscard]] HRESULT TakeChain(Sector first, std::vector<Sector>& chain)
    {
        chain.clear();
        for (Sector sector = first; sector != kEndOfChain; sector = m_next[sector]) {
            // The table may be longer or shorter than the file, so both bounds count, the second
            // in Claim. A mark other than the end of the chain lies beyond the claimable sectors
            // and is refused.
            if (sector >= m_next.size() || !Claim(sector))
                return kCorrupt;
            chain.push_back(sector);
        }
        return S_OK;
    }

private:
    std::vector<Sector> m_next;
    std::vector<bool> m_claimed;
};

/// Takes a 16-bit length and that many characters off the front.
std::optional<std::u16string_view> TakeCountedName(std::u16string_view& table)
{
    // The length must leave room for itself: of 4 characters in all, a length of 3 is the largest
    // that passes. The view returned points into the caller's text.
    if (table.empty() || table.front() >= table.size())
        return std::nullopt;
    const std::u16string_view name = table.substr(1, table.front());
    table.remove_prefix(name.size() + 1);
    return name;
}

/// Gives aliased children their long names back, and hides the stream that holds them.
[[nodiscard]] HRESULT RestoreLongNames(StorageElement& storage)
{
    static const std::u16string kTableKey = StorageElement::KeyOf(kLongNamesStream);
    const auto tableNode = storage.children.extract(kTableKey);
    if (!tableNode)
        return S_OK;
    const StorageElement& tableStream = *tableNode.mapped();
    if (tableStream.IsStorage() || tableStream.content.Size() % sizeof(char16_t) != 0)
        return kCorrupt;
    std::u16string characters(tableStream.content.Size() / sizeof(char16_t), u'\0');
    QOR_RETURN_IF_FAILED(tableStream.content.Read(0, characters.data(), tableStream.content.Size()));

    for (std::u16string_view table = characters; !table.empty();) {
        const auto alias = TakeCountedName(table);
        const auto longName = TakeCountedName(table);
        if (!alias || !longName || !StorageElement::IsValidName(*longName))
            return kCorrupt;
        auto node = storage.children.extract(StorageElement::KeyOf(*alias));
        if (!node)  // removed by a program that knows nothing of the table
            continue;
        // Key and name must change together, and the key of a map entry can be changed only while
        // it is out of the map.
        node.key() = StorageElement::KeyOf(*longName);
        node.mapped()->name = *longName;
        if (!storage.children.insert(std::move(node)).inserted)
            return kCorrupt;
    }
    return S_OK;
}

class Reader {
public:
    Reader(std::shared_ptr<const ContentSource> source, std::uint64_t fileSize,
           std::vector<std::weak_ptr<StorageElement>>& streams)
        : m_source(std::move(source))
        , m_fileSize(fileSize)
        , m_streams(streams)
    {
    }

    [[nodiscard]] HRESULT Read(StorageElement& root)
    {
        QOR_RETURN_IF_FAILED(ReadHeader());
        QOR_RETURN_IF_FAILED(ReadFat());
        QOR_RETURN_IF_FAILED(ReadChain(m_header.firstDirectorySector, m_directory));
        if (m_directory.empty() || m_directory.front().type != EntryType::Root)
            return kCorrupt;
        QOR_RETURN_IF_FAILED(ReadMiniFat());
        m_visited.assign(m_directory.size(), false);
        return ReadStorage(m_directory.front(), root);
    }

private:
    std::uint64_t SectorSize() const { return std::uint64_t{1} << m_header.sectorShift; }
    // The header takes the place of one sector, so sector 0 starts at 512 in version 3 and at 4096
    // in version 4. The sum is made in 64 bits, as sector numbers come close to the 32-bit limit.
    std::uint64_t OffsetOf(Sector sector) const { return (sector + std::uint64_t{1}) * SectorSize(); }

    std::uint64_t OffsetOfMini(Sector miniSector) const
    {
        // Mini sector 9 in version 3 has offset 576, which is 64 bytes into the second sector of
        // the mini stream. The index stays in range because ReadMiniFat checks that this chain
        // covers the root's size, from which the mini sectors are counted.
        const std::uint64_t offset = std::uint64_t{miniSector} * kMiniSectorSize;
        return OffsetOf(m_miniStream[offset / SectorSize()]) + offset % SectorSize();
    }

    /// Some writers of version 3 leave rubbish in the upper half.
    std::uint64_t SizeOf(const DirectoryEntry& entry) const
    {
        return m_header.version == Version::SmallSectors ? static_cast<std::uint32_t>(entry.size) : entry.size;
    }

    [[nodiscard]] HRESULT ReadHeader()
    {
        if (m_fileSize < sizeof m_header)
            return STG_E_INVALIDHEADER;
        QOR_RETURN_IF_FAILED(ReadExactly(*m_source->lockBytes, 0, &m_header, sizeof m_header));

        // SectorShiftOf takes every version but 3 as one with large sectors, so unknown ones have
        // to be refused by themselves.
        const bool knownVersion =
            m_header.version == Version::SmallSectors || m_header.version == Version::LargeSectors;
        if (m_header.signature != kSignature || m_header.byteOrder != kLittleEndianMark || !knownVersion
            || m_header.sectorShift != SectorShiftOf(m_header.version) || m_header.miniSectorShift != kMiniSectorShift
            || m_header.miniStreamCutoff != kMiniStreamCutoff)
            return STG_E_INVALIDHEADER;

        // Less one for the header: 1536 bytes in version 3 make 3 units and 2 sectors. A partial
        // sector at the end counts, and a stream may end in it, but ReadSectors needs whole ones.
        m_fat.SetSectorCount(UnitsFor(m_fileSize, SectorSize()) - 1);
        return S_OK;
    }

    [[nodiscard]] HRESULT AppendExtent(StreamContent& content, std::uint64_t offset, std::uint64_t length) const
    {
        if (offset + length > m_fileSize)
            return kCorrupt;
        content.AppendExtent(m_source, offset, length);
        return S_OK;
    }

    template <class Record>
    [[nodiscard]] HRESULT ReadSectors(std::span<const Sector> sectors, std::vector<Record>& records) const
    {
        StreamContent content;
        for (const Sector sector : sectors)
            QOR_RETURN_IF_FAILED(AppendExtent(content, OffsetOf(sector), SectorSize()));
        records.resize(content.Size() / sizeof(Record));
        return content.Read(0, records.data(), content.Size());
    }

    template <class Record>
    [[nodiscard]] HRESULT ReadChain(Sector first, std::vector<Record>& records)
    {
        QOR_RETURN_IF_FAILED(m_fat.TakeChain(first, m_chain));
        return ReadSectors<Record>(m_chain, records);
    }

    [[nodiscard]] HRESULT ReadFat()
    {
        if (m_header.fatSectors > m_fat.SectorCount())
            return kCorrupt;

        // Past the 109 numbers in the header, each DIFAT sector of version 3 gives 127 more and,
        // in its last place, the number of the next one. So 200 FAT sectors need one DIFAT sector,
        // which brings the list to 236, and the resize below cuts it to 200.
        std::vector<Sector> fatSectors(m_header.difat.begin(), m_header.difat.end());
        std::vector<Sector> difat;
        // The header's count ends the walk, not a mark; Claim fails when the chain loops or ends
        // too soon.
        for (Sector next = m_header.firstDifatSector; fatSectors.size() < m_header.fatSectors; next = difat.back()) {
            if (!m_fat.Claim(next))
                return kCorrupt;
            QOR_RETURN_IF_FAILED(ReadSectors<Sector>({&next, 1}, difat));
            fatSectors.insert(fatSectors.end(), difat.begin(), difat.end() - 1);
        }
        fatSectors.resize(m_header.fatSectors);

        // Claiming the table's own sectors before any chain is followed keeps streams from running
        // through them.
        if (!std::ranges::all_of(fatSectors, [this](Sector sector) { return m_fat.Claim(sector); }))
            return kCorrupt;
        return ReadSectors<Sector>(fatSectors, m_fat.Links());
    }

    [[nodiscard]] HRESULT ReadMiniFat()
    {
        const DirectoryEntry& root = m_directory.front();
        // Without a mini stream the mini FAT stays empty, and TakeChain refuses a stream that
        // needs a mini sector.
        if (SizeOf(root) == 0)
            return S_OK;
        QOR_RETURN_IF_FAILED(m_fat.TakeChain(root.firstSector, m_miniStream));
        if (UnitsFor(SizeOf(root), SectorSize()) > m_miniStream.size())
            return kCorrupt;
        m_miniFat.SetSectorCount(UnitsFor(SizeOf(root), kMiniSectorSize));
        return ReadChain(m_header.firstMiniFatSector, m_miniFat.Links());
    }

    [[nodiscard]] HRESULT LocateContent(const DirectoryEntry& entry, StreamContent& content)
    {
        const std::uint64_t size = SizeOf(entry);
        if (size == 0)
            return S_OK;
        // The size alone decides: 4095 bytes lie in mini sectors, 4096 in ordinary ones.
        const bool mini = size < kMiniStreamCutoff;
        const std::uint64_t unit = mini ? kMiniSectorSize : SectorSize();
        QOR_RETURN_IF_FAILED((mini ? m_miniFat : m_fat).TakeChain(entry.firstSector, m_chain));
        if (UnitsFor(size, unit) > m_chain.size())
            return kCorrupt;

        // A stream of 100 bytes gives two mini extents, of 64 and 36 bytes. The chain may be
        // longer than needed; what it holds beyond the size is left out.
        for (std::uint64_t done = 0; done < size; done += unit) {
            const Sector sector = m_chain[done / unit];
            const std::uint64_t offset = mini ? OffsetOfMini(sector) : OffsetOf(sector);
            QOR_RETURN_IF_FAILED(AppendExtent(content, offset, std::min(unit, size - done)));
        }
        return S_OK;
    }

    /// Siblings are walked without recursion, since some writers chain thousands of them in a line.
    [[nodiscard]] HRESULT ReadStorage(const DirectoryEntry& entry, StorageElement& storage)
    {
        storage.classId = std::bit_cast<IID>(entry.classId);
        for (std::vector<EntryId> pending{entry.child}; !pending.empty();) {
            const EntryId id = pending.back();
            pending.pop_back();
            if (id == kNoEntry)
                continue;
            // The marks cover the whole directory, so an entry reached twice is refused, whether
            // from one storage or from two.
            if (id >= m_directory.size() || m_visited[id])
                return kCorrupt;
            m_visited[id] = true;
            pending.insert(pending.end(), {m_directory[id].left, m_directory[id].right});
            QOR_RETURN_IF_FAILED(ReadChild(m_directory[id], storage));
        }
        return RestoreLongNames(storage);
    }

    [[nodiscard]] HRESULT ReadChild(const DirectoryEntry& entry, StorageElement& parent)
    {
        // The zero ends the name, and `nameBytes` is not consulted; a name that is empty or fills
        // all 32 places is refused. The depth limit bounds the recursion between ReadStorage and
        // ReadChild.
        const auto nameEnd = std::ranges::find(entry.name, u'\0');
        if (nameEnd == entry.name.begin() || nameEnd == entry.name.end()
            || parent.depth >= StorageElement::kDeepestNesting)
            return kCorrupt;

        const auto child = std::make_shared<StorageElement>();
        child->name = std::u16string_view(entry.name.data(), static_cast<std::size_t>(nameEnd - entry.name.begin()));
        child->depth = parent.depth + 1;
        if (!parent.children.emplace(StorageElement::KeyOf(child->name), child).second)
            return kCorrupt;

        if (entry.type == EntryType::Storage)
            return ReadStorage(entry, *child);
        // This also stops a link back to the root, which Read does not mark as visited.
        if (entry.type != EntryType::Stream)
            return kCorrupt;
        child->type = STGTY_STREAM;
        // Held weakly, so that the list keeps no removed stream alive until the next commit.
        m_streams.push_back(child);
        return LocateContent(entry, child->content);
    }

    const std::shared_ptr<const ContentSource> m_source;
    const std::uint64_t m_fileSize;
    std::vector<std::weak_ptr<StorageElement>>& m_streams;

    Header m_header;
    AllocationTable m_fat;
    AllocationTable m_miniFat;
    std::vector<Sector> m_miniStream;
    std::vector<DirectoryEntry> m_directory;
    std::vector<bool> m_visited;
    std::vector<Sector> m_chain;  ///< The chain at hand; a member so that its memory serves every stream.
};

}  // namespace

// `root` and `streams` are filled as the reading goes, so after a failure they may hold part of
// the file.
HRESULT ReadCompoundFile(const std::shared_ptr<const ContentSource>& source, std::uint64_t fileSize,
                         StorageElement& root, std::vector<std::weak_ptr<StorageElement>>& streams)
{
    return Reader(source, fileSize, streams).Read(root);
}

}  // namespace varnholt
