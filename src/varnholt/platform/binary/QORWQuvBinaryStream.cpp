/*
 * Moves integers, raw bytes and counted runs between memory and a shared stream, in a chosen byte
 * order. Typed calls narrow down to WriteBytes and ReadBytes, the two places that transfer data
 * and test the sticky result. Two pieces of state govern failure: m_result holds the first error
 * code and blocks later transfers, while m_writeFailed records that output has been lost.
 * AbsoluteSeek can therefore revive a stream after a bad read, but not after a lost write; only a
 * new stream, or emptying it, starts afresh.
 */
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"

#include "varnholt/platform/errors/Log.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

namespace {
constexpr int kSizeOverflow = 1;
}

QORQuvEndianness QORWQuvBinaryStream::GetOSEndianness()
{
    return std::endian::native == std::endian::little ? QORQuvEndianness::Little : QORQuvEndianness::Big;
}

QORWQuvBinaryStream::QORWQuvBinaryStream()
    : QORWQuvBinaryStream(CreateMemoryStream())
{
}

QORWQuvBinaryStream::QORWQuvBinaryStream(QORRef<QORIQuvBinaryStream> stream)
{
    SetStream(std::move(stream));
}

QORWQuvBinaryStream::~QORWQuvBinaryStream() = default;

void QORWQuvBinaryStream::SetStream(QORRef<QORIQuvBinaryStream> stream)
{
    m_stream = std::move(stream);
    // A missing stream counts as a failed write, so AbsoluteSeek returns before it would use the
    // null pointer and no seek can clear E_UNEXPECTED.
    m_writeFailed = !m_stream;
    m_result = m_stream ? S_OK : E_UNEXPECTED;
}

std::span<const std::uint8_t> QORWQuvBinaryStream::GetMemoryBytes() const
{
    std::uint8_t* bytes = nullptr;
    std::int64_t length = 0;
    // A stream that is not in memory shows no bytes.
    static_cast<void>(GetMemoryStreamBuffer(m_stream.Get(), bytes, length));
    return {bytes, static_cast<std::size_t>(length)};
}

void QORWQuvBinaryStream::OnError(HRESULT) {}

void QORWQuvBinaryStream::FailRead(HRESULT code)
{
    // Keeps the first code, and lets OnError hear of a failure once rather than for each later
    // call that is skipped.
    if (Failed())
        return;
    m_result = code;
    OnError(code);
}

void QORWQuvBinaryStream::FailWrite(HRESULT code)
{
    // Set before FailRead, which returns early on a stream that has already failed; a write after
    // a failed read thus keeps the read's code but still becomes permanent.
    m_writeFailed = true;
    FailRead(code);
}

std::uint64_t QORWQuvBinaryStream::GetCurrentPosition() const
{
    return m_stream ? m_stream->GetPosition() : 0;
}

std::uint64_t QORWQuvBinaryStream::GetBytesLeft() const
{
    if (Failed())
        return 0;
    const std::uint64_t size = m_stream->GetSize();
    // The minimum keeps the unsigned subtraction from wrapping when the position lies past the
    // end: size 10 at position 12 gives 0.
    return size - std::min(size, m_stream->GetPosition());
}

QORWQuvBinaryStream& QORWQuvBinaryStream::AbsoluteSeek(std::uint64_t position)
{
    if (m_writeFailed)
        return *this;
    // Cleared before the move, since FailRead would ignore a new failure while an old one stands.
    m_result = S_OK;
    if (const HRESULT result = m_stream->SetPosition(position); FAILED(result))
        FailRead(result);
    return *this;
}

// Does not revive a stream as AbsoluteSeek does, for it moves only while nothing has failed.
// Unsigned wrapping handles negative offsets: -4 from position 10 adds 2^64 - 4 and arrives at 6.
QORWQuvBinaryStream& QORWQuvBinaryStream::Seek(std::int64_t offset)
{
    // A position before the start wraps round to one far beyond the end, which is refused.
    return Failed() ? *this : AbsoluteSeek(GetCurrentPosition() + static_cast<std::uint64_t>(offset));
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteBytes(const void* bytes, std::size_t size)
{
    // A write that a failed read has suppressed is lost too: no seek may make the stream look whole again.
    if (const HRESULT result = Failed() ? m_result : m_stream->Write(bytes, size); FAILED(result))
        FailWrite(result);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadBytes(void* bytes, std::size_t size)
{
    if (const HRESULT result = Failed() ? m_result : m_stream->Read(bytes, size); FAILED(result)) {
        // Clears the whole target, including what a partial read may have put there, so callers
        // never see half a value.
        std::fill_n(static_cast<std::uint8_t*>(bytes), size, 0);
        FailRead(result);
    }
    return *this;
}

template <class Integer>
QORWQuvBinaryStream& QORWQuvBinaryStream::WriteInteger(Integer value)
{
    auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof value>>(value);
    // The value 0x0102 goes out as 02 01 in little-endian order and as 01 02 in big-endian order,
    // whatever the machine.
    if (m_endianness != GetOSEndianness())
        std::ranges::reverse(bytes);
    return WriteBytes(bytes.data(), bytes.size());
}

template <class Integer>
QORWQuvBinaryStream& QORWQuvBinaryStream::ReadInteger(Integer& value)
{
    std::array<std::uint8_t, sizeof value> bytes{};
    ReadBytes(bytes.data(), bytes.size());
    if (m_endianness != GetOSEndianness())
        std::ranges::reverse(bytes);
    value = std::bit_cast<Integer>(bytes);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteByte(std::uint8_t value)
{
    return WriteInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadByte(std::uint8_t& value)
{
    return ReadInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteShort(std::int16_t value)
{
    return WriteInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadShort(std::int16_t& value)
{
    return ReadInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteUShort(std::uint16_t value)
{
    return WriteInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadUShort(std::uint16_t& value)
{
    return ReadInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteInt(std::int32_t value)
{
    return WriteInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadInt(std::int32_t& value)
{
    return ReadInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteUInt(std::uint32_t value)
{
    return WriteInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadUInt(std::uint32_t& value)
{
    return ReadInteger(value);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteSize(std::size_t size)
{
    // The largest size that fits is 4294967295; beyond it nothing is written, and a chained
    // WriteBytes is suppressed by the failure.
    if (size <= std::numeric_limits<std::uint32_t>::max())
        return WriteUInt(static_cast<std::uint32_t>(size));
    QORQuvOnIntegerOverflow(kSizeOverflow);
    FailWrite(E_INVALIDARG);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadSize(std::size_t& size)
{
    std::uint32_t stored = 0;
    ReadUInt(stored);
    size = stored;
    return *this;
}

std::optional<std::uint32_t> QORWQuvBinaryStream::ReadCount(std::size_t smallestEntry)
{
    std::uint32_t count = 0;
    ReadUInt(count);
    // Dividing avoids the overflow that count times entry size could cause, and the minimum of 1
    // avoids division by zero. With 20 bytes left and entries of 8, a count of 2 passes and 3
    // fails. If the count itself could not be read, it is 0 and Failed() decides below.
    if (count > GetBytesLeft() / std::max<std::size_t>(smallestEntry, 1))
        FailRead();
    return Failed() ? std::nullopt : std::optional(count);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteCounted(std::string_view bytes)
{
    return WriteSize(bytes.size()).WriteBytes(bytes.data(), bytes.size());
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadCounted(std::string& bytes)
{
    // ReadCount has already limited the count to the bytes left, so a damaged count cannot cause a
    // huge allocation.
    bytes.resize(ReadCount().value_or(0));
    if (ReadBytes(bytes.data(), bytes.size()).Failed())
        bytes.clear();
    return *this;
}
