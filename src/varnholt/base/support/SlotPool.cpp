#include "varnholt/base/support/SlotPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace varnholt {

namespace {

/// A slab is aligned on its size, so that a block finds its slab by its address.
constexpr std::size_t kSlabSize = 16 * 1024;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t RoundUp(std::size_t size)
{
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

/// The head of a slab; its blocks follow. The blocks that came back are chained through their first word; those never
/// given out lie after the last one given.
struct SlotPool::Slab {
    Slab* previous = nullptr;
    Slab* next = nullptr;
    void* returned = nullptr;
    std::size_t out = 0;
    std::size_t fresh = 0;  ///< the blocks ever given out
    bool isOpen = false;

    static Slab& Of(void* block)
    {
        return *reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabSize - 1));
    }
    char* Blocks() { return reinterpret_cast<char*>(this) + RoundUp(sizeof(Slab)); }
};

SlotPool::SlotPool(std::size_t size)
    : m_blockSize(RoundUp(size < sizeof(void*) ? sizeof(void*) : size))
    , m_blocksPerSlab((kSlabSize - RoundUp(sizeof(Slab))) / m_blockSize)
{
    if (m_blocksPerSlab < 4)
        throw std::bad_alloc();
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
    Slab* slab = m_open;
    void* block = slab ? slab->returned : nullptr;
    if (block) [[likely]] {
        slab->returned = *static_cast<void**>(block);
        if (++slab->out == m_blocksPerSlab) [[unlikely]]
            Unlink(*slab);
    } else {
        block = TakeFresh();
    }
    Unlock();
    return block;
}

void* SlotPool::TakeFresh()
{
    if (!m_open) {
        try {
            Link(*MakeSlab());
        } catch (...) {
            Unlock();
            throw;
        }
    }
    Slab& slab = *m_open;
    void* const block = slab.Blocks() + slab.fresh++ * m_blockSize;
    if (++slab.out == m_blocksPerSlab)
        Unlink(slab);
    return block;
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
