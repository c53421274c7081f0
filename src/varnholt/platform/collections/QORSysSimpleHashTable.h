#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

/// Hash and comparison by pointer.
unsigned QORSimpleHashIt(const void* entry);
int QORSimpleHashCompare(const void* first, const void* second);

/// A growing set of pointers, which it does not own, under the caller's hash and comparison. An entry's hash must not
/// change while it is in the table. Where no signature asks for this class, the typed `QORQuvSet` is handier.
class QORSysSimpleHashTable {
public:
    using HashFunction = unsigned (*)(const void* entry);
    /// Gives 1 for equal entries.
    using CompareFunction = int (*)(const void* first, const void* second);

    explicit QORSysSimpleHashTable(int size = 0, HashFunction hash = QORSimpleHashIt,
                                   CompareFunction compare = QORSimpleHashCompare);

    /// 1 when added; 0 for null, or when an equal entry is there, which stays.
    int Insert(void* entry);

    /// The table's entry that is equal to this one, or null.
    void* Locate(const void* entry) const;

    /// Gives back the entry removed, or null. The last entry takes its index.
    void* Remove(const void* entry);
    void RemoveAll();

    int Size() const { return static_cast<int>(m_entries.size()); }

    /// Counted from 0; null outside the table.
    void* Get(int index) const;
    void* operator[](int index) const { return Get(index); }

    /// The entries with this hash, by rising index.
    std::vector<void*> WithHash(unsigned hash) const;

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    using Index = std::unordered_multimap<unsigned, std::size_t>;

    Index::const_iterator Slot(const void* entry) const;

    HashFunction m_hash;
    CompareFunction m_compare;
    std::vector<void*> m_entries;
    std::vector<unsigned> m_hashes;
    Index m_index;
};
