#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace varnholt {

/// Blocks of one size, cut from slabs of a few pages; a slab goes back to the system when its last block comes back,
/// so that objects that die together, as the links of a session do when it ends, are freed a slab at a time. Taking or
/// giving back a block costs a few instructions. Any thread may take and give back.
class SlotPool {
public:
    /// Blocks of that size, rounded up to the alignment of any object; at most a quarter of a slab. A pool can be made
    /// at compile time.
    explicit constexpr SlotPool(std::size_t size)
        : m_blockSize(RoundUp(size < sizeof(void*) ? sizeof(void*) : size))
        , m_blocksPerSlab((kSlabSize - RoundUp(sizeof(Slab))) / m_blockSize)
    {
        if (m_blocksPerSlab < 4)
            throw std::bad_alloc();
    }
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    /// The slabs with no block out go back; those that still have some stay, as their blocks do.
    ~SlotPool();

    /// In line, as Give is: objects of every pooled class come and go through them.
    void* Take()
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
    /// A block that this pool gave.
    void Give(void* block)
    {
        if (!block)
            return;
        Slab& slab = Slab::Of(block);
        Lock();
        *static_cast<void**>(block) = slab.returned;
        slab.returned = block;
        if (--slab.out == 0 || !slab.isOpen) [[unlikely]]
            return SettleAndUnlock(slab);
        Unlock();
    }

    std::size_t BlockSize() const { return m_blockSize; }
    /// The slabs held now, full or not.
    std::size_t Slabs() const;

private:
    /// A slab is aligned on its size, so that a block finds its slab by its address.
    static constexpr std::size_t kSlabSize = 16 * 1024;

    static constexpr std::size_t RoundUp(std::size_t size)
    {
        constexpr std::size_t alignment = alignof(std::max_align_t);
        return (size + alignment - 1) / alignment * alignment;
    }

    /// The head of a slab; its blocks follow. The blocks that came back are chained through their first word; those
    /// never given out lie after the last one given.
    struct Slab {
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

    void Lock()
    {
        if (m_busy.test_and_set(std::memory_order_acquire)) [[unlikely]]
            Wait();
    }
    void Unlock() { m_busy.clear(std::memory_order_release); }
    [[gnu::noinline]] void Wait();
    /// A block of a new slab, when no slab has room; holds the lock, and gives it up if it throws.
    [[gnu::noinline]] void* TakeFromNewSlab();
    /// Opens a slab that was full, and takes out one with no block out unless it is the last open one; that one is
    /// then for the caller to free, once the lock is given up.
    [[gnu::noinline]] Slab* Settle(Slab& slab);
    /// Give's end for a slab that was full or has no block out any more: settles it, gives up the lock, and frees the
    /// slab that Settle took out.
    [[gnu::noinline]] void SettleAndUnlock(Slab& slab);
    Slab* MakeSlab();
    void Link(Slab& slab);
    [[gnu::noinline]] void Unlink(Slab& slab);

    const std::size_t m_blockSize;
    const std::size_t m_blocksPerSlab;
    Slab* m_open = nullptr;  ///< the slabs that have room, the last to get some first
    std::size_t m_slabs = 0;
    std::atomic_flag m_busy;
};

/// Whether the objects of pooled classes come from their pools. Under the sanitizers, and in a build made with
/// VARNHOLT_NO_POOLS for a checker of memory that sees only the system's allocations, they come from the system,
/// whose checks of use after release and of leaks then cover them.
#if defined(VARNHOLT_NO_POOLS) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPooledObjects = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kPooledObjects = false;
#else
inline constexpr bool kPooledObjects = true;
#endif
#else
inline constexpr bool kPooledObjects = true;
#endif

namespace detail {

/// Holds the pool of a class's objects, made at compile time and never destroyed: objects may come and go at any time
/// while the process starts or ends, and finding the pool asks nothing.
template <class Class>
union PoolOfClass {
    constexpr PoolOfClass()
        : pool(sizeof(Class))
    {
    }
    ~PoolOfClass() {}

    SlotPool pool;
};

template <class Class>
constinit inline PoolOfClass<Class> g_poolOfClass;

}  // namespace detail

/// The pool of a class's objects, which lives as long as the process.
template <class Class>
SlotPool& PoolOf()
{
    return detail::g_poolOfClass<Class>.pool;
}

}  // namespace varnholt

/// Defines the allocation functions that VARNHOLT_POOLED declares, in the source of the class.
#define VARNHOLT_DEFINE_POOLED(Class)                                                                                  \
    void* Class::operator new(std::size_t size)                                                                        \
    {                                                                                                                  \
        static_assert(alignof(Class) <= alignof(std::max_align_t), "the blocks of a pool are aligned as any object");  \
        if (!varnholt::kPooledObjects || size != sizeof(Class))                                                        \
            return ::operator new(size);                                                                               \
        return varnholt::PoolOf<Class>().Take();                                                                       \
    }                                                                                                                  \
    void Class::operator delete(void* block, std::size_t size)                                                         \
    {                                                                                                                  \
        if (!varnholt::kPooledObjects || size != sizeof(Class))                                                        \
            return ::operator delete(block, size);                                                                     \
        varnholt::PoolOf<Class>().Give(block);                                                                         \
    }                                                                                                                  \
    static_assert(true)
