#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

/// A block of memory that is handed from one program's side of the desktop to another's.
using HGLOBAL = struct GlobalBlock*;

/// The block is zero-filled, also where it grows.
HGLOBAL GlobalAlloc(std::size_t size);
/// Null, with the block as it was, when memory is short.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t size);
void GlobalFree(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);

/// The bytes, which stay where they are until the block is reallocated or freed. Empty for a null block.
std::span<std::uint8_t> GlobalLock(HGLOBAL block);

namespace varnholt {

struct FreeGlobal {
    void operator()(HGLOBAL block) const { GlobalFree(block); }
};
using GlobalPtr = std::unique_ptr<GlobalBlock, FreeGlobal>;

GlobalPtr CopyToGlobal(std::span<const std::byte> bytes);

}  // namespace varnholt
