#pragma once

#include "varnholt/base/support/LinearProbing.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnholt {

/// A hash index of entries that each stand for a distinct pointer: a power-of-two table of the entries themselves, at
/// most half full, probed linearly. An entry costs a few bytes where a node-based map takes a block of its own.
/// `KeyOf` gives an entry's pointer; `kFree` marks an empty slot and is never an entry. `kMixesAddresses` is for keys
/// that are objects of many kinds, whose addresses the plain hash may lay in runs of neighbouring slots.
template <class Entry, Entry kFree, class KeyOf, bool kMixesAddresses = false>
class PointerIndex {
public:
    explicit PointerIndex(KeyOf keyOf = {})
        : m_keyOf(keyOf)
    {
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    /// Null when no entry has that pointer.
    Entry* Find(const void* key)
    {
        if (m_size == 0)
            return nullptr;
        Entry& slot = m_slots[SlotOf(key)];
        return slot == kFree ? nullptr : &slot;
    }
    const Entry* Find(const void* key) const { return const_cast<PointerIndex&>(*this).Find(key); }

    /// Visits each entry in place: the visitor may not change the index.
    template <class Visitor>
    void ForEach(const Visitor& visitor) const
    {
        for (const Entry& entry : Slots()) {
            if (entry != kFree)
                visitor(entry);
        }
    }

    /// Inserts the entry unless one with the same pointer is there already; false then, and the index is unchanged.
    bool InsertNew(Entry entry)
    {
        if (2 * (std::size_t{m_count} + 1) > m_size)
            Resize(m_size == 0 ? kSmallest : 2 * m_size);
        Entry& slot = m_slots[SlotOf(m_keyOf(entry))];
        if (slot != kFree)
            return false;
        slot = entry;
        ++m_count;
        return true;
    }

    /// No entry may have the same pointer yet.
    void Insert(Entry entry) { InsertNew(entry); }

    /// False when no entry has that pointer.
    bool Erase(const void* key)
    {
        if (m_size == 0)
            return false;
        const std::size_t slot = SlotOf(key);
        if (m_slots[slot] == kFree)
            return false;
        Free(slot);
        --m_count;
        return true;
    }

    /// Erases the entry that Find gave, without looking for it again. Nothing may have been inserted or erased since.
    void EraseFound(Entry* found)
    {
        Free(static_cast<std::size_t>(found - m_slots.get()));
        --m_count;
    }

    /// Makes room for that many entries in all, so that inserting them does not grow the table again.
    void Reserve(std::size_t count)
    {
        if (2 * count > m_size)
            Resize(SizeFor(count));
    }

    /// Empties the index into a table of the size for that many entries. When memory runs out, it throws and the index
    /// is as it was.
    void Reset(std::size_t count)
    {
        const std::size_t size = SizeFor(count);
        m_slots = MakeFreeSlots(size);
        m_size = size;
        m_count = 0;
        m_shift = static_cast<std::uint8_t>(64 - std::countr_zero(size));
    }

    /// Also gives the memory back.
    void Clear()
    {
        m_slots.reset();
        m_size = 0;
        m_count = 0;
        m_shift = 64;
    }

    /// Gives memory back once the entries fill at most an eighth of the table: they move into one of the size for twice
    /// their number, and an empty index keeps no table. When memory runs out, the index stays as it was.
    void Shrink() noexcept
    {
        if (m_count == 0) {
            Clear();
        } else if (m_size > kSmallest && 8 * std::size_t{m_count} <= m_size) {
            try {
                Resize(SizeFor(2 * std::size_t{m_count}));
            } catch (const std::bad_alloc&) {
                // the larger table serves as well
            }
        }
    }

private:
    static constexpr std::size_t kSmallest = 16;

    static std::size_t SizeFor(std::size_t count) { return std::bit_ceil(std::max(2 * count, kSmallest)); }

    std::size_t Home(const void* key) const
    {
        // Fibonacci hashing spreads consecutive integers, but heap and pool blocks are 16-byte aligned: multiplying the
        // raw address would multiply the object's number by 16 times the constant, which lays objects at a regular
        // stride in a few runs of neighbouring slots. The address is rotated first so that the multiplier meets the
        // object's number; a key that is not aligned still differs in the rotated bits, now at the top.
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
        std::uint64_t bits =
            std::rotr(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)), 4) * kMultiplier;
        // The blocks of one pool, a fixed stride apart, spread evenly; those of several pools, in slabs aligned on
        // their size among one another, can form runs that lookups walk. Folding the product's high half into its low
        // one and multiplying again lets every bit of the address reach those that pick the slot, at the price of
        // the even spread of a single stride.
        if constexpr (kMixesAddresses)
            bits = (bits ^ (bits >> 32)) * kMultiplier;
        return static_cast<std::size_t>(bits >> m_shift);
    }

    /// The slot of the entry of that pointer, else the empty slot where it would go.
    std::size_t SlotOf(const void* key) const
    {
        const std::size_t mask = m_size - 1;
        std::size_t slot = Home(key);
        while (m_slots[slot] != kFree && m_keyOf(m_slots[slot]) != key)
            slot = (slot + 1) & mask;
        return slot;
    }

    /// An object rather than a function, so that the probing steps call it in line.
    struct IsFree {
        bool operator()(const Entry& entry) const { return entry == kFree; }
    };
    auto HomeOf() const
    {
        return [this](const Entry& entry) { return Home(m_keyOf(entry)); };
    }

    void Free(std::size_t slot) { probing::Free(Slots(), slot, kFree, IsFree(), HomeOf()); }

    std::span<Entry> Slots() const { return {m_slots.get(), m_size}; }

    /// Gives a table's block back; its entries, plain values, need no destruction.
    struct FreeBlock {
        void operator()(Entry* slots) const { ::operator delete(slots); }
    };
    using Block = std::unique_ptr<Entry[], FreeBlock>;

    /// A table of `size` free slots, a power of two from kSmallest on. Each slot is written once, with the free
    /// entry, four slots a step: a list of free entries takes a step for each, and a table of entries made empty first
    /// writes each slot twice.
    static Block MakeFreeSlots(std::size_t size)
    {
        static_assert(kSmallest % 4 == 0);
        static_assert(std::is_trivially_copyable_v<Entry> && std::is_trivially_destructible_v<Entry>);
        static_assert(alignof(Entry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        Block slots(static_cast<Entry*>(::operator new(size * sizeof(Entry))));
        for (Entry* slot = slots.get(); slot != slots.get() + size; slot += 4) {
            ::new (static_cast<void*>(slot)) Entry(kFree);
            ::new (static_cast<void*>(slot + 1)) Entry(kFree);
            ::new (static_cast<void*>(slot + 2)) Entry(kFree);
            ::new (static_cast<void*>(slot + 3)) Entry(kFree);
        }
        return slots;
    }

    void Resize(std::size_t size)
    {
        // The larger table is made before anything changes, so that a failure leaves this one as it was.
        const Block former = std::exchange(m_slots, MakeFreeSlots(size));
        const std::size_t formerSize = std::exchange(m_size, size);
        m_shift = static_cast<std::uint8_t>(64 - std::countr_zero(size));
        probing::Move(std::span<const Entry>(former.get(), formerSize), Slots(), IsFree(), HomeOf());
    }

    Block m_slots;
    std::size_t m_size = 0;
    std::uint32_t m_count = 0;
    /// What the product of the hash is shifted by to give a slot of the table.
    std::uint8_t m_shift = 64;
    [[no_unique_address]] KeyOf m_keyOf;
};

/// An entry of a pointer index that keeps its key beside what it stands for, so that probing past it and moving it back
/// read the table alone, and nothing that other entries stand for. A free entry stands for nothing; a key may be null.
template <class Value>
struct KeyedEntry {
    const void* key;
    Value* value;

    bool operator==(const KeyedEntry& other) const { return value == other.value; }

    struct KeyOf {
        const void* operator()(const KeyedEntry& entry) const { return entry.key; }
    };
};

template <class Value, bool kMixesAddresses = false>
using KeyedIndex = PointerIndex<KeyedEntry<Value>, KeyedEntry<Value>{nullptr, nullptr},
                                typename KeyedEntry<Value>::KeyOf, kMixesAddresses>;

}  // namespace varnholt
