#pragma once

#include <atomic>
#include <cstddef>

namespace varnholt {

/// Blocks of one size, cut from slabs of a few pages; a slab goes back to the system when its last block comes back,
/// so that objects that die together, as the links of a session do when it ends, are freed a slab at a time. Taking or
/// giving back a block costs a few instructions. Any thread may take and give back.
class SlotPool {
public:
    /// Blocks of that size, rounded up to the alignment of any object; at most a quarter of a slab.
    explicit SlotPool(std::size_t size);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    /// The slabs with no block out go back; those that still have some stay, as their blocks do.
    ~SlotPool();

    void* Take();
    /// A block that this pool gave.
    void Give(void* block);

    std::size_t BlockSize() const { return m_blockSize; }
    /// The slabs held now, full or not.
    std::size_t Slabs() const;

private:
    struct Slab;

    void Lock();
    void Unlock();
    [[gnu::noinline]] void Wait();
    /// A block that no slab had back; holds the lock, and gives it up if it throws.
    [[gnu::noinline]] void* TakeFresh();
    /// Opens a slab that was full, and takes out one with no block out unless it is the last open one; that one is
    /// then for the caller to free, once the lock is given up.
    [[gnu::noinline]] Slab* Settle(Slab& slab);
    Slab* MakeSlab();
    void Link(Slab& slab);
    void Unlink(Slab& slab);

    const std::size_t m_blockSize;
    const std::size_t m_blocksPerSlab;
    Slab* m_open = nullptr;  ///< the slabs that have room, the last to get some first
    std::size_t m_slabs = 0;
    std::atomic_flag m_busy;
};

/// Whether the objects of pooled classes come from their pools. Under the sanitizers they come from the system, whose
/// checks of use after release and of leaks then cover them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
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

/// The pool of a class's objects, which lives as long as the process.
template <class Class>
SlotPool& PoolOf()
{
    static SlotPool& pool = *new SlotPool(sizeof(Class));
    return pool;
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
