#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace varnholt {

/// The place of a record that is in no list of that kind.
inline constexpr std::uint32_t kNoPlace = UINT32_MAX;

/// Counted records in the order they came, in one array. A record keeps its place in the list (the member `kPlace`),
/// so that finding and taking it out need no search, and a record costs the list a pointer rather than blocks of its
/// own: when a session ends, letting go of the list reads one array, not a node a record.
///
/// The places of records taken out stay empty until they outnumber the records, and the array is then packed. A place
/// is only believed where the array holds that very record, so a record may be in several lists of one kind in turn.
template <class Record, std::uint32_t Record::*kPlace>
class RecordList {
public:
    RecordList() = default;
    RecordList(RecordList&& other) noexcept
        : m_slots(std::exchange(other.m_slots, {}))
        , m_first(std::exchange(other.m_first, 0))
        , m_count(std::exchange(other.m_count, 0))
    {
    }
    RecordList& operator=(RecordList other) noexcept
    {
        std::swap(m_slots, other.m_slots);
        std::swap(m_first, other.m_first);
        std::swap(m_count, other.m_count);
        return *this;
    }

    int Size() const { return static_cast<int>(m_count); }
    bool IsEmpty() const { return m_count == 0; }

    bool Contains(const Record* record) const
    {
        if (!record)
            return false;
        const std::uint32_t place = record->*kPlace;
        return place < m_slots.size() && m_slots[place] == record;
    }

    /// Makes room for one more, so that the next `Append` cannot fail.
    void Reserve()
    {
        if (m_slots.size() == m_slots.capacity())
            m_slots.reserve(m_slots.empty() ? kSlack : 2 * m_slots.size());
    }

    /// False when it is there already, and keeps its place.
    bool Append(Record& record)
    {
        if (Contains(&record))
            return false;
        Reserve();
        record.*kPlace = static_cast<std::uint32_t>(m_slots.size());
        m_slots.push_back(QORRef<Record>(&record));
        ++m_count;
        return true;
    }

    /// False when it is not there.
    bool Remove(const Record* record)
    {
        if (!Contains(record))
            return false;
        const QORRef<Record> taken = std::move(m_slots[record->*kPlace]);
        --m_count;
        Tidy();
        return true;  // the record goes last, so that what it frees finds the list sound
    }

    /// The oldest record, out of a list that is not empty.
    QORRef<Record> TakeFirst()
    {
        while (!m_slots[m_first])
            ++m_first;
        QORRef<Record> first = std::move(m_slots[m_first]);
        ++m_first;
        --m_count;
        Tidy();
        return first;
    }

    /// Gives each record in order to `visit`, which must leave the list as it is.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t place = m_first; place < m_slots.size(); ++place) {
            if (Record* const record = m_slots[place].Get())
                visit(*record);
        }
    }

private:
    /// Drops the empty places at the end, and packs the array once the empty places outnumber the records.
    void Tidy()
    {
        if (m_count == 0) {
            m_slots.clear();
            m_first = 0;
            return;
        }
        while (!m_slots.back())
            m_slots.pop_back();
        if (m_slots.size() < 2 * m_count + kSlack)
            return;
        std::size_t kept = 0;
        for (std::size_t place = m_first; place < m_slots.size(); ++place) {
            if (Record* const record = m_slots[place].Get()) {
                record->*kPlace = static_cast<std::uint32_t>(kept);
                if (kept != place)
                    m_slots[kept] = std::move(m_slots[place]);
                ++kept;
            }
        }
        m_slots.resize(kept);
        m_first = 0;
    }

    /// Empty places that are left alone, so that a short list is not packed at every removal.
    static constexpr std::size_t kSlack = 16;

    std::vector<QORRef<Record>> m_slots;  ///< null in an empty place
    std::size_t m_first = 0;              ///< the places before it are empty
    std::size_t m_count = 0;
};

/// The records of one kind that the manager knows, each found by the object it stands for, and walked in the order
/// they came. The index and the list are flat arrays.
template <class Record, std::uint32_t Record::*kPlace>
class RecordTable {
public:
    /// Null when the object has no record.
    Record* Locate(const void* key) const
    {
        const Entry* const entry = m_index.Find(key);
        return entry ? entry->value : nullptr;
    }

    /// The object's record, which `make` gives when there is none yet.
    template <class Make>
    Record& FindOrAdd(const void* key, Make make)
    {
        if (Record* const record = Locate(key))
            return *record;
        const QORRef<Record> record = make();
        m_index.Reserve(m_index.size() + 1);
        m_list.Reserve();
        m_index.Insert({key, record.Get()});
        m_list.Append(*record);
        return *record;
    }

    /// False when the object has no record.
    bool Remove(const void* key)
    {
        Entry* const entry = m_index.Find(key);
        if (!entry)
            return false;
        const QORRef<Record> record = entry->value;  // lives until both have let go of it
        m_index.EraseFound(entry);
        m_list.Remove(record.Get());
        return true;
    }

    template <class Visit>
    void ForEach(Visit visit) const
    {
        m_list.ForEach(visit);
    }

private:
    using Entry = KeyedEntry<Record>;

    KeyedIndex<Record> m_index;
    RecordList<Record, kPlace> m_list;  ///< holds the references
};

}  // namespace varnholt
