#include "varnholt/base/support/SlotPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace varnholt {

SlotPool::Slab& SlotPool::Slab::Of(void* block)
{
    return *reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
}

SlotPool::~SlotPool()
{
    for (Slab* slab = m_open; slab;) {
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

void SlotPool::Lock()
{
    if (m_busy.test_and_set(std::memory_order_acquire)) [[unlikely]]
        Wait();
}

void SlotPool::Unlock()
{
    m_busy.clear(std::memory_order_release);
}

void SlotPool::Wait()
{
    do
        std::this_thread::yield();
    while (m_busy.test_and_set(std::memory_order_acquire));
}

void* SlotPool::Take()
{
    Lock();
    Slab* const slab = m_open;
    if (!slab) [[unlikely]]
        return TakeFromNewSlab();
    // An open slab has room: a block that came back, or else one that was never given out.
    void* block = slab->returned;
    if (block)
        slab->returned = *static_cast<void**>(block);
    else
        block = slab->Blocks() + slab->fresh++ * m_blockSize;
    if (++slab->out == m_blocksPerSlab) [[unlikely]]
        Unlink(*slab);
    Unlock();
    return block;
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
    slab->fresh = slab->out = 1;
    Unlock();
    return slab->Blocks();
}

void SlotPool::Give(void* block)
{
    if (!block)
        return;
    Slab& slab = Slab::Of(block);
    Lock();
    *static_cast<void**>(block) = slab.returned;
    slab.returned = block;
    Slab* const empty = --slab.out == 0 || !slab.isOpen ? Settle(slab) : nullptr;
    Unlock();
    if (empty)
        std::free(empty);
}

SlotPool::Slab* SlotPool::Settle(Slab& slab)
{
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
