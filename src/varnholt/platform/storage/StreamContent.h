#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/storage/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QORILockBytes;

namespace varnholt {

/// The file that streams were found in. The pointer is cleared when the file is closed.
struct ContentSource {
    QORILockBytes* lockBytes = nullptr;
};

/// The bytes of one stream: still in their file, or in memory once they are changed or loaded.
class StreamContent {
public:
    /// Declares that the next `length` bytes of the content lie at `fileOffset` of the source.
    void AppendExtent(const std::shared_ptr<const ContentSource>& source, std::uint64_t fileOffset,
                      std::uint64_t length);

    bool IsInMemory() const { return !m_source; }
    std::uint64_t Size() const { return IsInMemory() ? m_bytes.Size() : m_extents.back().end; }
    /// How many of `count` bytes exist from `offset` on.
    std::size_t Available(std::uint64_t offset, std::size_t count) const;
    /// Empty until the content is in memory.
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.Data(), m_bytes.Size()}; }

    /// The bytes asked for must exist.
    [[nodiscard]] HRESULT Read(std::uint64_t offset, void* buffer, std::size_t count) const;
    [[nodiscard]] HRESULT Write(std::uint64_t offset, const void* buffer, std::size_t count);
    [[nodiscard]] HRESULT Resize(std::uint64_t size);
    /// Brings the content into memory.
    [[nodiscard]] HRESULT Load();
    /// Becomes a copy, in memory, of `other`, which may be this content itself.
    [[nodiscard]] HRESULT CopyFrom(const StreamContent& other);

private:
    /// A run of the content that is contiguous in the file.
    struct Extent {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t fileOffset;
    };

    [[nodiscard]] HRESULT ReadFromSource(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const;

    ByteBuffer m_bytes;
    std::shared_ptr<const ContentSource> m_source;
    std::vector<Extent> m_extents;
};

}  // namespace varnholt
