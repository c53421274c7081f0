#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace varnholt {

/// Growing memory for the content of a stream. Large buffers are packed into huge pages: a save touches each byte once,
/// and with ordinary pages the page faults of that take longer than writing the file.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    std::uint8_t* Data() const { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }
    /// New bytes are left as they are found. False, and no change, when there is no memory left.
    [[nodiscard]] bool Resize(std::size_t size);

private:
    std::shared_ptr<std::uint8_t[]> m_bytes;  ///< Shares the ownership of the slab that it lies in.
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace varnholt
