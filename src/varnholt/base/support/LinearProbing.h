#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace varnholt::probing {

// The steps shared by the tables of entries held in place in a power-of-two array, at most half full, whose probes go
// from an entry's home slot to the next ones in turn. An erasure leaves no mark: it moves back the entries after it
// that its hole would cut off from their homes. `isFree` tells a free slot, and `homeOf` gives the home of an entry.

/// Puts the entry in the first free slot of its probe.
template <class Slot, class IsFree>
void Place(std::span<Slot> slots, std::size_t home, const Slot& entry, const IsFree& isFree)
{
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = home;
    while (!isFree(slots[slot]))
        slot = (slot + 1) & mask;
    slots[slot] = entry;
}

/// Empties a slot, and moves back each later entry of its run that could no longer be found from its home. The
/// entries of one home keep their order.
template <class Slot, class IsFree, class HomeOf>
void Free(std::span<Slot> slots, std::size_t hole, Slot free, const IsFree& isFree, const HomeOf& homeOf)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = (hole + 1) & mask; !isFree(slots[slot]); slot = (slot + 1) & mask) {
        // An entry may fill the hole when its probe passes the hole before it reaches its own slot.
        if (((slot - homeOf(slots[slot])) & mask) >= ((slot - hole) & mask)) {
            slots[hole] = slots[slot];
            hole = slot;
        }
    }
    slots[hole] = free;
}

/// Places the entries of a former table in an empty one of another size. From a free slot on, each run of entries is
/// met in the order of its probes, which the new table keeps.
template <class Slot, class IsFree, class HomeOf>
void Move(std::span<const Slot> former, std::span<Slot> slots, const IsFree& isFree, const HomeOf& homeOf)
{
    const std::size_t start = static_cast<std::size_t>(std::ranges::find_if(former, isFree) - former.begin());
    // The slots after the free one, then those before it: two straight walks, with no wrapping at each step.
    const auto placeEach = [&](std::span<const Slot> run) {
        for (const Slot& entry : run) {
            if (!isFree(entry))
                Place(slots, homeOf(entry), entry, isFree);
        }
    };
    placeEach(former.subspan(start));
    placeEach(former.first(start));
}

}  // namespace varnholt::probing
