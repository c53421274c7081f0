#pragma once

#include "varnholt/base/support/LinearProbing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnholt {

/// Members filed by a hash of a key of theirs: a power-of-two table of the entries themselves, at most half full and
/// probed linearly, so that filing a member takes no block of its own. Members that share a hash lie along its probe in
/// the order in which they came; an erasure moves the later ones back and keeps that order.
template <class Member>
class SlotsByHash {
public:
    void Insert(std::size_t hash, Member& member)
    {
        if (2 * (std::size_t{m_count} + 1) > m_size)
            Grow();
        Place({hash, &member});
        ++m_count;
    }

    /// False when the member is not filed under that hash.
    bool Erase(std::size_t hash, const Member& member)
    {
        if (m_size == 0)
            return false;
        std::size_t hole = hash & Mask();
        while (m_slots[hole].member != &member) {
            if (!m_slots[hole].member)
                return false;
            hole = (hole + 1) & Mask();
        }
        probing::Free(Slots(), hole, Slot{}, IsFree(), HomeOf());
        --m_count;
        return true;
    }

    /// The member that came last of those filed under that hash which `matches` accepts; null when none does.
    template <class Match>
    Member* FindLast(std::size_t hash, const Match& matches) const
    {
        Member* found = nullptr;
        if (m_size == 0)
            return found;
        for (std::size_t slot = hash & Mask(); m_slots[slot].member; slot = (slot + 1) & Mask()) {
            if (m_slots[slot].hash == hash && matches(*m_slots[slot].member))
                found = m_slots[slot].member;
        }
        return found;
    }

    /// Visits each member that is still filed at its turn, since a visit may take others out.
    template <class Visitor>
    void Visit(const Visitor& visitor) const
    {
        if (m_count == 0)
            return;
        std::vector<Slot> entries;
        entries.reserve(m_count);
        std::ranges::copy_if(Slots(), std::back_inserter(entries), [](const Slot& slot) { return slot.member; });
        for (const Slot& entry : entries) {
            if (Holds(entry))
                visitor(*entry.member);
        }
    }

    std::size_t size() const { return m_count; }

    /// Visits each member in place: the visitor may change neither the table nor what it files.
    template <class Visitor>
    void ForEach(const Visitor& visitor) const
    {
        for (const Slot& slot : Slots()) {
            if (slot.member)
                visitor(*slot.member);
        }
    }

    /// Appends each member of a table that is being taken out whole.
    void ListLeaving(std::vector<Member*>& leaving) const
    {
        if (m_count == 0)
            return;
        for (const Slot& slot : Slots()) {
            if (slot.member)
                leaving.push_back(slot.member);
        }
    }

private:
    /// Plain words, which a new table leaves as they are until it empties them itself.
    struct Slot {
        std::size_t hash;
        Member* member;  ///< null in a free slot
    };
    static constexpr std::size_t kSmallest = 8;

    std::size_t Mask() const { return m_size - 1; }
    std::span<const Slot> Slots() const { return {m_slots.get(), m_size}; }
    std::span<Slot> Slots() { return {m_slots.get(), m_size}; }
    /// An object rather than a function, so that the probing steps call it in line.
    struct IsFree {
        bool operator()(const Slot& slot) const { return !slot.member; }
    };
    auto HomeOf() const
    {
        return [mask = Mask()](const Slot& entry) { return entry.hash & mask; };
    }

    bool Holds(const Slot& entry) const
    {
        for (std::size_t slot = entry.hash & Mask(); m_slots[slot].member; slot = (slot + 1) & Mask()) {
            if (m_slots[slot].member == entry.member)
                return true;
        }
        return false;
    }

    void Place(const Slot& entry) { probing::Place(Slots(), entry.hash & Mask(), entry, IsFree()); }

    /// A table of `size` free slots, a multiple of four: it is emptied four slots a step, where a table made empty
    /// takes a step for each.
    static std::unique_ptr<Slot[]> MakeFreeSlots(std::size_t size)
    {
        static_assert(kSmallest % 4 == 0 && std::is_trivially_default_constructible_v<Slot>);
        auto slots = std::make_unique_for_overwrite<Slot[]>(size);
        for (Slot* slot = slots.get(); slot != slots.get() + size; slot += 4) {
            slot[0] = Slot{};
            slot[1] = Slot{};
            slot[2] = Slot{};
            slot[3] = Slot{};
        }
        return slots;
    }

    // Apart from the insertion, which then keeps few registers for the probe that nearly every member takes alone.
    [[gnu::noinline]] void Grow()
    {
        const std::size_t formerSize = m_size;
        const std::size_t size = std::max(kSmallest, 2 * formerSize);
        // The larger table is made before anything changes, so that a failure leaves this one as it was.
        const std::unique_ptr<Slot[]> former = std::exchange(m_slots, MakeFreeSlots(size));
        m_size = static_cast<std::uint32_t>(size);
        probing::Move(std::span<const Slot>(former.get(), formerSize), Slots(), IsFree(), HomeOf());
    }

    // An empty table costs no more than these words. Counts of 32 bits are plenty, since 2^31 members would take
    // 32 GiB of slots alone.
    std::unique_ptr<Slot[]> m_slots;
    std::uint32_t m_size = 0;
    std::uint32_t m_count = 0;
};

}  // namespace varnholt
