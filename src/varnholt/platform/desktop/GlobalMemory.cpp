#include "varnholt/platform/desktop/GlobalMemory.h"

#include <new>
#include <vector>

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
};

HGLOBAL GlobalAlloc(std::size_t size)
{
    return new GlobalBlock{std::vector<std::uint8_t>(size)};
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t size)
{
    if (!block)
        return nullptr;
    try {
        block->bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the block stays as it was
    }
    return block;
}

void GlobalFree(HGLOBAL block)
{
    delete block;
}

std::size_t GlobalSize(HGLOBAL block)
{
    return GlobalLock(block).size();
}

std::span<std::uint8_t> GlobalLock(HGLOBAL block)
{
    return block ? block->bytes : std::span<std::uint8_t>();
}

varnholt::GlobalPtr varnholt::CopyToGlobal(std::span<const std::byte> bytes)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return GlobalPtr(new GlobalBlock{{first, first + bytes.size()}});
}
