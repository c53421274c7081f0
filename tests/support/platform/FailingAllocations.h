#pragma once

// Replaces the plain allocation functions of the test program, so that a test can make them fail as they would when
// memory runs out, and count what they hold. Include it in one source of the program only.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace varnholt::test {
namespace allocations {

/// How many plain allocations of the thread are still to succeed before one fails: none fails while it is 0, all do
/// while it is negative.
inline thread_local int g_beforeFailure = 0;
/// Whether every allocation fails once one has.
inline thread_local bool g_forGood = false;

inline bool NextFails()
{
    if (g_beforeFailure > 0 && --g_beforeFailure == 0) {
        g_beforeFailure = g_forGood ? -1 : 0;
        return true;
    }
    return g_beforeFailure < 0;
}

inline std::atomic<std::ptrdiff_t> g_heldBytes = 0;

inline void* Held(void* memory)
{
    if (memory)
        g_heldBytes.fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

inline void Free(void* memory)
{
    if (memory)
        g_heldBytes.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(memory)), std::memory_order_relaxed);
    std::free(memory);
}

}  // namespace allocations

/// The bytes that the plain allocations of the program hold now.
inline std::ptrdiff_t HeldBytes()
{
    return allocations::g_heldBytes.load(std::memory_order_relaxed);
}

/// While one lives, the plain allocations of the thread fail: every one, or only the given one from now on, or that
/// one and every one after it, as when memory runs out for good.
class FailingAllocations {
public:
    enum class After { Succeed, Fail };

    FailingAllocations() { allocations::g_beforeFailure = -1; }
    /// The first is 1.
    explicit FailingAllocations(int failing, After after = After::Succeed)
    {
        allocations::g_beforeFailure = failing;
        allocations::g_forGood = after == After::Fail;
    }
    ~FailingAllocations()
    {
        allocations::g_beforeFailure = 0;
        allocations::g_forGood = false;
    }
    /// Whether the given one has come and failed, though the caller may have been told nothing of it.
    bool HasFailed() const
    {
        return allocations::g_forGood ? allocations::g_beforeFailure < 0 : allocations::g_beforeFailure == 0;
    }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

/// Runs `attempt` with its allocations failing one after the other, from the first, until it runs out of memory no
/// more; calls `failed` with the failing allocation after each attempt that did. Gives how many did.
template <class Attempt, class Failed>
int RetriedUntilMemoryLasts(Attempt&& attempt, Failed&& failed)
{
    for (int failing = 1;; ++failing) {
        try {
            const FailingAllocations failure(failing);
            attempt();
            return failing - 1;
        } catch (const std::bad_alloc&) {
            failed(failing);
        }
    }
}

}  // namespace varnholt::test

void* operator new(std::size_t size)
{
    void* memory = varnholt::test::allocations::NextFails() ? nullptr : std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    return varnholt::test::allocations::Held(memory);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return varnholt::test::allocations::Held(varnholt::test::allocations::NextFails() ? nullptr
                                                                                      : std::malloc(size ? size : 1));
}

void operator delete(void* memory) noexcept
{
    varnholt::test::allocations::Free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    varnholt::test::allocations::Free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    varnholt::test::allocations::Free(memory);
}
