#include "varnholt/platform/storage/ByteBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace varnholt {
namespace {

using Block = std::shared_ptr<std::uint8_t[]>;

constexpr std::size_t kHugePageSize = 2 << 20;
constexpr std::size_t kSlabSize = 4 * kHugePageSize;
constexpr std::size_t kSmallestInSlab = kHugePageSize / 4;

Block Own(void* memory)
{
    return {static_cast<std::uint8_t*>(memory), &std::free};
}

Block AllocateHugePages(std::size_t size)
{
    void* memory = nullptr;
    if (::posix_memalign(&memory, kHugePageSize, size) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(memory, size, MADV_HUGEPAGE);  // only a hint: ordinary pages serve as well
#endif
    return Own(memory);
}

/// A slab is handed out from its start to its end, and goes with the last of its blocks.
Block AllocateInSlab(std::size_t size)
{
    thread_local Block::weak_type currentSlab;
    thread_local std::size_t used = 0;

    Block slab = currentSlab.lock();
    if (!slab || used + size > kSlabSize) {
        currentSlab = slab = AllocateHugePages(kSlabSize);
        used = 0;
    }
    return slab ? Block(slab, slab.get() + std::exchange(used, used + size)) : nullptr;
}

Block Allocate(std::size_t size)
{
    // A small block and its count share one allocation: a save makes one for each of its many small streams.
    if (size < kSmallestInSlab) {
        try {
            return std::make_shared_for_overwrite<std::uint8_t[]>(size);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return size < kHugePageSize ? AllocateInSlab(size) : AllocateHugePages(size);
}

}  // namespace

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    m_bytes = std::move(other.m_bytes);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
}

bool ByteBuffer::Resize(std::size_t size)
{
    if (size > m_capacity) {
        const std::size_t capacity = std::max(size, 2 * m_size);
        Block bytes = Allocate(capacity);
        if (!bytes)
            return false;
        std::copy_n(Data(), m_size, bytes.get());
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }
    m_size = size;
    return true;
}

}  // namespace varnholt
