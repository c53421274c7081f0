/*
 * Keeps the entries side by side in one array, their hashes in a second array at the same indices,
 * and a multimap from hash to index for lookup. Insert, Locate and Remove go through Slot, which
 * narrows by hash and then asks the caller's comparison. The three containers must change
 * together, since an index in the multimap is trusted without a check.
 */
#include "varnholt/platform/collections/QORSysSimpleHashTable.h"

#include <algorithm>
#include <cstdint>

unsigned QORSimpleHashIt(const void* entry)
{
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(entry);
    // Pointers aligned to 8 have three low zero bits, so these are shifted out: 0x1000 gives 0x200
    // and 0x1008 gives 0x201.
    return static_cast<unsigned>((address >> 3) ^ (address >> 35));
}

int QORSimpleHashCompare(const void* first, const void* second)
{
    return first == second;
}

QORSysSimpleHashTable::QORSysSimpleHashTable(int size, HashFunction hash, CompareFunction compare)
    : m_hash(hash)
    , m_compare(compare)
{
    if (size > 0)
        m_index.reserve(size);
}

int QORSysSimpleHashTable::Insert(void* entry)
{
    if (!entry || Slot(entry) != m_index.end())
        return 0;
    const unsigned hash = m_hash(entry);
    m_index.emplace(hash, m_entries.size());
    m_entries.push_back(entry);
    m_hashes.push_back(hash);
    return 1;
}

void* QORSysSimpleHashTable::Locate(const void* entry) const
{
    const auto slot = Slot(entry);
    return slot == m_index.end() ? nullptr : m_entries[slot->second];
}

void* QORSysSimpleHashTable::Remove(const void* entry)
{
    const auto slot = Slot(entry);
    if (slot == m_index.end())
        return nullptr;
    const std::size_t index = slot->second;
    void* const removed = m_entries[index];
    m_index.erase(slot);

    // The last entry is about to fill the gap, so its slot must point there: removing index 1 of 4
    // turns the slot holding 3 into 1. If the last entry is the one removed, its slot is already
    // erased and nothing matches.
    for (auto [moved, last] = m_index.equal_range(m_hashes.back()); moved != last; ++moved) {
        if (moved->second == m_entries.size() - 1)
            moved->second = index;
    }
    m_entries[index] = m_entries.back();
    m_hashes[index] = m_hashes.back();
    m_entries.pop_back();
    m_hashes.pop_back();
    return removed;
}

void QORSysSimpleHashTable::RemoveAll()
{
    m_entries.clear();
    m_hashes.clear();
    m_index.clear();
}

void* QORSysSimpleHashTable::Get(int index) const
{
    return index >= 0 && index < Size() ? m_entries[index] : nullptr;
}

std::vector<void*> QORSysSimpleHashTable::WithHash(unsigned hash) const
{
    std::vector<std::size_t> indices;
    for (auto [slot, last] = m_index.equal_range(hash); slot != last; ++slot)
        indices.push_back(slot->second);
    // Slots with one hash come in no promised order, hence the sort.
    std::sort(indices.begin(), indices.end());

    std::vector<void*> entries;
    entries.reserve(indices.size());
    for (const std::size_t index : indices)
        entries.push_back(m_entries[index]);
    return entries;
}

QORSysSimpleHashTable::Index::const_iterator QORSysSimpleHashTable::Slot(const void* entry) const
{
    if (!entry)
        return m_index.end();
    for (auto [slot, last] = m_index.equal_range(m_hash(entry)); slot != last; ++slot) {
        if (m_compare(m_entries[slot->second], entry) == 1)
            return slot;
    }
    return m_index.end();
}
