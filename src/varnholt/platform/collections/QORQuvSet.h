#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

/// How a set or map hashes and compares its keys unless told otherwise: `std::hash`, else the key's `ComputeHashKey`,
/// else the address that a counted reference holds; and `==`. Another element manager has the same two functions.
template <class T>
struct QORQuvDefaultCollecManager {
    static std::size_t Hash(const T& key)
    {
        if constexpr (requires { std::hash<T>()(key); })
            return std::hash<T>()(key);
        else if constexpr (requires { key.ComputeHashKey(); })
            return key.ComputeHashKey();
        else
            return std::hash<const void*>()(key.Get());
    }

    static bool Equal(const T& first, const T& second) { return first == second; }
};

namespace varnholt {

/// What sets and maps share: entries with distinct keys, walked in insertion order. Finding, adding and removing take
/// constant time, and an entry stays where it is until it is removed.
template <class Key, class Entry, class Manager>
class OrderedTable {
public:
    using value_type = Entry;

    OrderedTable() = default;
    OrderedTable(OrderedTable&&) noexcept = default;
    OrderedTable(const OrderedTable& other)
    {
        for (const Entry& entry : other.m_entries)
            Add(entry);
    }

    OrderedTable& operator=(OrderedTable other)
    {
        m_entries.swap(other.m_entries);
        m_index.swap(other.m_index);
        return *this;
    }

    int Size() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    bool Contains(const Key& key) const { return Slot(key) != m_index.end(); }

    /// False when the key is absent.
    bool Remove(const Key& key)
    {
        const auto slot = Slot(key);
        if (slot == m_index.end())
            return false;
        std::list<Entry> removed;  // dies last, so that an element's destructor finds the table sound
        removed.splice(removed.end(), m_entries, slot->second);
        m_index.erase(slot);
        return true;
    }

    void RemoveAll() { *this = OrderedTable(); }

    /// The entries whose key has this hash, in no particular order.
    std::vector<const Entry*> WithHash(std::size_t hash) const
    {
        std::vector<const Entry*> entries;
        for (auto [slot, last] = m_index.equal_range(hash); slot != last; ++slot)
            entries.push_back(&*slot->second);
        return entries;
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto rbegin() const { return m_entries.rbegin(); }
    auto rend() const { return m_entries.rend(); }

protected:
    Entry* Find(const Key& key) const
    {
        const auto slot = Slot(key);
        return slot == m_index.end() ? nullptr : &*slot->second;
    }

    /// An entry that memory does not suffice for is not added.
    Entry& Add(Entry entry)
    {
        const auto added = m_entries.insert(m_entries.end(), std::move(entry));
        try {
            m_index.emplace(Manager::Hash(KeyOf(added)), added);
        } catch (...) {
            m_entries.erase(added);
            throw;
        }
        return *added;
    }

    std::list<Entry> m_entries;

private:
    static const Key& KeyOf(typename std::list<Entry>::const_iterator entry)
    {
        if constexpr (std::is_same_v<Key, Entry>)
            return *entry;
        else
            return entry->first;
    }

    auto Slot(const Key& key) const
    {
        for (auto [slot, last] = m_index.equal_range(Manager::Hash(key)); slot != last; ++slot) {
            if (Manager::Equal(KeyOf(slot->second), key))
                return slot;
        }
        return m_index.end();
    }

    std::unordered_multimap<std::size_t, typename std::list<Entry>::iterator> m_index;
};

}  // namespace varnholt

/// A set that walks in insertion order. With `TakeFirst` it is also a queue without duplicates.
template <class T, class Manager = QORQuvDefaultCollecManager<T>>
class QORQuvSet : public varnholt::OrderedTable<T, T, Manager> {
public:
    QORQuvSet() = default;
    QORQuvSet(std::initializer_list<T> items) { InsertAll(items); }

    /// False when an equal element is already there; that one stays.
    bool Insert(T item)
    {
        if (this->Contains(item))
            return false;
        this->Add(std::move(item));
        return true;
    }

    template <class Range>
    void InsertAll(const Range& items)
    {
        for (const auto& item : items)
            Insert(item);
    }

    /// The set's element that is equal to this one, or null.
    const T* Locate(const T& item) const { return this->Find(item); }

    /// Removes and gives the oldest element of a set that is not empty.
    T TakeFirst()
    {
        T first = *this->begin();
        this->Remove(first);
        return first;
    }

    std::vector<T> ToVector() const { return std::vector<T>(this->begin(), this->end()); }
};

/// A map that walks its (key, value) pairs in insertion order.
template <class Key, class Value, class Manager = QORQuvDefaultCollecManager<Key>>
class QORQuvOMap : public varnholt::OrderedTable<Key, std::pair<const Key, Value>, Manager> {
public:
    QORQuvOMap() = default;
    QORQuvOMap(std::initializer_list<std::pair<Key, Value>> pairs)
    {
        for (const auto& [key, value] : pairs)
            Insert(key, value);
    }

    /// False when the key is already there; its value stays.
    bool Insert(const Key& key, Value value)
    {
        if (this->Contains(key))
            return false;
        this->Add({key, std::move(value)});
        return true;
    }

    /// Adds the pair, or replaces the value of a key, which keeps its place.
    void Set(const Key& key, Value value)
    {
        if (Value* held = Locate(key))
            *held = std::move(value);
        else
            this->Add({key, std::move(value)});
    }

    /// The key's value, added as a default one when absent.
    Value& operator[](const Key& key)
    {
        Value* held = Locate(key);
        return held ? *held : this->Add({key, Value()}).second;
    }

    /// The key's value, or null.
    Value* Locate(const Key& key)
    {
        auto* pair = this->Find(key);
        return pair ? &pair->second : nullptr;
    }

    const Value* Locate(const Key& key) const { return const_cast<QORQuvOMap*>(this)->Locate(key); }

    auto begin() { return this->m_entries.begin(); }
    auto end() { return this->m_entries.end(); }
    auto begin() const { return this->m_entries.begin(); }
    auto end() const { return this->m_entries.end(); }

    /// The same keys with equal values, in any order.
    bool operator==(const QORQuvOMap& other) const
    {
        for (const auto& [key, value] : *this) {
            const Value* theirs = other.Locate(key);
            if (!theirs || !(*theirs == value))
                return false;
        }
        return this->Size() == other.Size();
    }
};
