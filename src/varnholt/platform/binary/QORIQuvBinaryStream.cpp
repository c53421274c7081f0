// The three kinds of QORIQuvBinaryStream, and the functions of QORWQuvBinaryStream that make them.

#include "varnholt/platform/binary/QORIQuvBinaryStream.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/storage/QORStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

/// Keeps the position for a store that is addressed by offset, which `Store` reads and writes with no call between:
/// a value written into memory is mostly a few bytes.
template <class Store>
class PositionedStream : public QORIQuvBinaryStream {
public:
    [[nodiscard]] HRESULT Read(void* bytes, std::size_t size) final
    {
        const std::uint64_t end = Self().GetSize();
        // Clamping the position keeps the subtraction from wrapping below zero. With 10 bytes and
        // the position at 8, a read of 2 passes and a read of 3 fails. ReadAt relies on this check
        // and makes none of its own.
        if (size > end - std::min(m_position, end))
            return E_FAIL;
        // An empty read must not reach the store: a memory stream that was never written has no
        // block to copy from.
        if (size != 0)
            QOR_RETURN_IF_FAILED(Self().ReadAt(m_position, static_cast<std::uint8_t*>(bytes), size));
        m_position += size;
        return S_OK;
    }

    [[nodiscard]] HRESULT Write(const void* bytes, std::size_t size) final
    {
        if (size != 0)
            QOR_RETURN_IF_FAILED(Self().WriteAt(m_position, static_cast<const std::uint8_t*>(bytes), size));
        // Reached only after success, so a failed write leaves the position where it was.
        m_position += size;
        return S_OK;
    }

    [[nodiscard]] HRESULT SetPosition(std::uint64_t position) final
    {
        if (position > Self().GetSize())
            return E_FAIL;
        m_position = position;
        return S_OK;
    }

    std::uint64_t GetPosition() const final { return m_position; }

protected:
    std::uint64_t m_position = 0;

private:
    // The cast is valid because each store derives from PositionedStream of itself. ReadAt and
    // WriteAt are private there, hence the friend declarations.
    Store& Self() { return static_cast<Store&>(*this); }
};

// Holds the bytes in one growing block. m_size never exceeds m_capacity, and the bytes between the
// two have no defined content.
class MemoryStream final : public PositionedStream<MemoryStream> {
public:
    std::uint64_t GetSize() override { return m_size; }
    std::uint8_t* Bytes() const { return m_bytes.get(); }

    // Gives the block, allocated with new[], to the caller, who must free it. With the capacity
    // back at 0, the next write allocates a new one.
    std::uint8_t* Detach()
    {
        m_position = m_size = m_capacity = 0;
        return m_bytes.release();
    }

    std::size_t Capacity() const { return m_capacity; }
    // Keeps the block, so that the next use need not allocate.
    void Empty() { m_position = m_size = 0; }

private:
    friend PositionedStream;

    static constexpr std::size_t kFirstCapacity = 256;

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t size)
    {
        std::memcpy(bytes, m_bytes.get() + offset, size);
        return S_OK;
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size)
    {
        const std::size_t end = offset + size;
        // The old block outlives the copy, since a stream may be appended to itself.
        const std::unique_ptr<std::uint8_t[]> oldBytes = end > m_capacity ? Grow(end) : nullptr;
        std::memmove(m_bytes.get() + offset, bytes, size);
        // Writing over the middle leaves the size alone; only a write past the end raises it.
        m_size = std::max(m_size, end);
        return S_OK;
    }

    // Returns the old block instead of freeing it, so that WriteAt can still copy from it.
    // Doubling keeps the number of reallocations small over many short appends.
    std::unique_ptr<std::uint8_t[]> Grow(std::size_t needed)
    {
        const std::size_t capacity = std::max({needed, 2 * m_capacity, kFirstCapacity});
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        // Only the bytes in use are copied; on the first call there are none and the old block is
        // null.
        std::copy_n(m_bytes.get(), m_size, bytes.get());
        m_capacity = capacity;
        return std::exchange(m_bytes, std::move(bytes));
    }

    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

/// Every call of lock bytes may reach the disk, so this asks for the size once and reads ahead.
class LockBytesStream final : public PositionedStream<LockBytesStream> {
public:
    explicit LockBytesStream(QORILockBytes& lockBytes)
        : m_lockBytes(&lockBytes)
    {
    }

    std::uint64_t GetSize() override
    {
        // A failed query is not remembered: the size reads as 0, so that reads of any bytes fail,
        // and the next call asks again.
        if (std::uint64_t size = 0; !m_size && SUCCEEDED(QORILockBytes2Services::GetSize(*m_lockBytes, size)))
            m_size = size;
        return m_size.value_or(0);
    }

private:
    friend PositionedStream;

    static constexpr std::size_t kReadAhead = std::size_t{16} * 1024;

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t size)
    {
        // A large read goes straight to the caller's memory, since the read-ahead buffer could not
        // serve more than one of its kind.
        if (size >= kReadAhead)
            return varnholt::ReadExactly(*m_lockBytes, offset, bytes, size);
        // The buffer serves a request that lies wholly inside it. After a read of 4 bytes at 100
        // has filled it from 100, a read at 104 needs no further call, while one at 96 refills it.
        if (offset < m_aheadOffset || offset + size > m_aheadOffset + m_ahead.size())
            QOR_RETURN_IF_FAILED(ReadAhead(offset));
        std::memcpy(bytes, m_ahead.data() + (offset - m_aheadOffset), size);
        return S_OK;
    }

    [[nodiscard]] HRESULT ReadAhead(std::uint64_t offset)
    {
        m_aheadOffset = offset;
        // Near the end the buffer is shorter: at offset 16384 of 20000 bytes it takes 3616. Read
        // has already checked that the request fits before the end, so the difference cannot wrap.
        m_ahead.resize(std::min<std::uint64_t>(kReadAhead, GetSize() - offset));
        const HRESULT result = varnholt::ReadExactly(*m_lockBytes, offset, m_ahead.data(), m_ahead.size());
        // An empty buffer matches no request, so bytes from a failed read are never handed out.
        if (FAILED(result))
            m_ahead.clear();
        return result;
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size)
    {
        // Dropped before the write, because even a failed write may have changed some of the bytes
        // it mirrors.
        m_ahead.clear();
        QOR_RETURN_IF_FAILED(varnholt::WriteExactly(*m_lockBytes, offset, bytes, size));
        // A size not yet asked for stays unknown, and GetSize will then get it from the lock
        // bytes.
        if (m_size)
            m_size = std::max<std::uint64_t>(*m_size, offset + size);
        return S_OK;
    }

    QORRef<QORILockBytes> m_lockBytes;
    std::optional<std::uint64_t> m_size;
    std::vector<std::uint8_t> m_ahead;
    std::uint64_t m_aheadOffset = 0;
};

/// A stream of a compound file, whose position it shares.
class ElementStream final : public QORIQuvBinaryStream {
public:
    explicit ElementStream(QORStream& stream)
        : m_stream(stream)
    {
    }

    [[nodiscard]] HRESULT Read(void* bytes, std::size_t size) override
    {
        // The size is checked first because the call below passes no place for a count, so a short
        // read could not be seen from it.
        if (size > GetSize() - std::min(GetPosition(), GetSize()))
            return E_FAIL;
        return size == 0 ? S_OK : m_stream.Read(bytes, size, nullptr);
    }

    [[nodiscard]] HRESULT Write(const void* bytes, std::size_t size) override
    {
        return size == 0 ? S_OK : m_stream.Write(bytes, size);
    }

    [[nodiscard]] HRESULT SetPosition(std::uint64_t position) override
    {
        return position > GetSize() ? E_FAIL : m_stream.Seek(static_cast<std::int64_t>(position), STREAM_SEEK_SET);
    }

    std::uint64_t GetPosition() const override { return m_stream.GetPosition(); }
    std::uint64_t GetSize() override { return m_stream.GetSize(); }

private:
    // A plain reference, unlike the counted one in LockBytesStream: the QORStream must outlive
    // this object.
    QORStream& m_stream;
};

}  // namespace

QORRef<QORIQuvBinaryStream> QORWQuvBinaryStream::CreateMemoryStream()
{
    return QORRef<QORIQuvBinaryStream>::Adopt(new MemoryStream);
}

QORRef<QORIQuvBinaryStream> QORWQuvBinaryStream::CreateMemoryStream(const void* bytes, std::size_t size)
{
    // The bytes are copied, so the caller's memory may go once this returns. The position is set
    // back to 0 for reading from the start.
    QORRef<QORIQuvBinaryStream> stream = CreateMemoryStream();
    static_cast<void>(stream->Write(bytes, size));  // a memory stream takes any bytes
    static_cast<void>(stream->SetPosition(0));      // a memory stream takes any bytes
    return stream;
}

QORRef<QORIQuvBinaryStream> QORWQuvBinaryStream::CreateQuvStreamOnLockBytes(QORILockBytes& lockBytes)
{
    return QORRef<QORIQuvBinaryStream>::Adopt(new LockBytesStream(lockBytes));
}

QORRef<QORIQuvBinaryStream> QORWQuvBinaryStream::CreateQuvStreamOnQORStream(QORStream& stream)
{
    return QORRef<QORIQuvBinaryStream>::Adopt(new ElementStream(stream));
}

HRESULT QORWQuvBinaryStream::GetMemoryStreamBuffer(QORIQuvBinaryStream* stream, std::uint8_t*& bytes,
                                                   std::int64_t& length, bool detach)
{
    bytes = nullptr;
    length = 0;
    // The class is final: its type alone tells, at a fraction of the cost of a cast.
    if (!stream || typeid(*stream) != typeid(MemoryStream))
        return E_INVALIDARG;
    auto* memory = static_cast<MemoryStream*>(stream);

    // Taken before Detach, which sets the size to 0. Without `detach` the block still belongs to
    // the stream, and a write that grows it makes the pointer invalid.
    length = static_cast<std::int64_t>(memory->GetSize());
    bytes = detach ? memory->Detach() : memory->Bytes();
    return S_OK;
}

bool QORWQuvBinaryStream::EmptyInMemory(std::size_t largestKept)
{
    if (!m_stream || typeid(*m_stream) != typeid(MemoryStream))
        return false;
    auto& memory = static_cast<MemoryStream&>(*m_stream);
    // A block above the limit is refused and the stream stays untouched, so one large use does not
    // hold its memory for good. With a limit of 4096, a block of exactly 4096 is kept.
    if (memory.Capacity() > largestKept)
        return false;
    memory.Empty();
    SetStream(std::move(m_stream));
    return true;
}
