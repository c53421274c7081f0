/*
 * Does the rarer work of the pool: it makes slabs, keeps the linked list of those with room, and
 * frees the empty ones. TakeFromNewSlab and SettleAndUnlock are entered with the lock held and
 * give it up themselves.
 */
#include "varnholt/base/support/SlotPool.h"

#include <cstdlib>
#include <new>
#include <thread>

namespace varnholt {

SlotPool::~SlotPool()
{
    for (Slab* slab = m_open; slab;) {
        // Read before the slab, which holds the link, may be freed.
        Slab* const next = slab->next;
        if (slab->out == 0)
            std::free(slab);
        slab = next;
    }
}

std::size_t SlotPool::Slabs() const
{
    return m_slabs;
}

SlotPool::Slab* SlotPool::MakeSlab()
{
    void* const memory = std::aligned_alloc(kSlabSize, kSlabSize);
    if (!memory)
        throw std::bad_alloc();
    ++m_slabs;
    return new (memory) Slab;
}

void SlotPool::Link(Slab& slab)
{
    slab.isOpen = true;
    slab.previous = nullptr;
    slab.next = m_open;
    if (m_open)
        m_open->previous = &slab;
    m_open = &slab;
}

void SlotPool::Unlink(Slab& slab)
{
    slab.isOpen = false;
    if (slab.previous)
        slab.previous->next = slab.next;
    else
        m_open = slab.next;
    if (slab.next)
        slab.next->previous = slab.previous;
}

void SlotPool::Wait()
{
    // Yields first, as the caller's own attempt has just failed.
    do
        std::this_thread::yield();
    while (m_busy.test_and_set(std::memory_order_acquire));
}

void* SlotPool::TakeFromNewSlab()
{
    Slab* slab = nullptr;
    try {
        slab = MakeSlab();
    } catch (...) {
        Unlock();
        throw;
    }
    Link(*slab);
    // The first block is out at once. A slab has at least four, so it still has room and belongs
    // in the list.
    slab->fresh = slab->out = 1;
    Unlock();
    return slab->Blocks();
}

void SlotPool::SettleAndUnlock(Slab& slab)
{
    Slab* const empty = Settle(slab);
    Unlock();
    // Freed after the unlock, so that no other thread waits on the system's allocator.
    if (empty)
        std::free(empty);
}

SlotPool::Slab* SlotPool::Settle(Slab& slab)
{
    // A slab that was full had left the list; the block just given back makes room in it again.
    if (!slab.isOpen)
        Link(slab);
    // The last slab with room stays, so that a block taken and given back in turn at its edge makes no slab each time.
    if (slab.out != 0 || (!slab.previous && !slab.next))
        return nullptr;
    Unlink(slab);
    --m_slabs;
    return &slab;
}

}  // namespace varnholt
