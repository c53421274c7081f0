/*
 * Builds or parses a stream image in memory on top of the binary stream base. Writing or reading
 * the header also sets the byte order, which then governs the values that follow. The last known
 * buffer length is kept in m_bufferLength, and GetLength falls back on it once the stream holds no
 * bytes.
 */
#include "varnholt/base/support/QORStreamDefinition.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/text/BasicText.h"

#include <algorithm>
#include <utility>

QORStreamDefinition::QORStreamDefinition(std::uint32_t /*expectedSize*/)
{
    SetCompatibilityMode(QORQuvCompatibilityMode::Mode2);
}

QORStreamDefinition::QORStreamDefinition(const void* bytes, std::size_t size)
    : QORWQuvBinaryStream(CreateMemoryStream(bytes, size))
{
    SetCompatibilityMode(QORQuvCompatibilityMode::Mode2);
}

void QORStreamDefinition::WriteHeader(std::uint16_t version)
{
    m_version = version;
    // Set before the version goes out, as its two bytes depend on the order. The marker is a
    // single byte and reads the same in either order.
    SetEndianness(QORQuvEndianness::Little);
    WriteByte(static_cast<std::uint8_t>(QORQuvEndianness::Little)).WriteUShort(version);
}

void QORStreamDefinition::ReadHeader()
{
    std::uint8_t marker = 0;
    ReadByte(marker);
    // Any nonzero marker counts as little-endian, only 0 as big-endian.
    SetEndianness(marker != 0 ? QORQuvEndianness::Little : QORQuvEndianness::Big);
    ReadUShort(m_version);
}

void QORStreamDefinition::SetConversion(bool swapped)
{
    const bool machineIsLittle = GetOSEndianness() == QORQuvEndianness::Little;
    // On a little-endian machine, unswapped gives true != false, so Little, and swapped gives true
    // != true, so Big. On a big-endian one the two results change places.
    SetEndianness(machineIsLittle != swapped ? QORQuvEndianness::Little : QORQuvEndianness::Big);
}

QORWQuvBinaryStream& QORStreamDefinition::WriteString(const char* text)
{
    return WriteCounted(varnholt::ViewOf(text));
}

QORWQuvBinaryStream& QORStreamDefinition::ReadString(char*& text)
{
    std::string bytes;
    ReadCounted(bytes);
    // One byte more than the text, for the terminator that the copy below takes from c_str().
    text = new char[bytes.size() + 1];
    std::copy_n(bytes.c_str(), bytes.size() + 1, text);
    return *this;
}

void QORStreamDefinition::WriteStream(const QORStreamDefinition& source)
{
    const std::span<const std::uint8_t> bytes = source.GetMemoryBytes();
    // Notes the length in the source, as GetBuffer would, although the source is const.
    source.m_bufferLength = std::ssize(bytes);
    WriteBytes(bytes.data(), bytes.size());
}

void QORStreamDefinition::ReadStream(QORStreamDefinition& target, std::uint32_t size)
{
    if (size == 0)
        return;
    if (size > GetBytesLeft())
        return FailRead();
    // The bytes are taken straight from memory, which leaves this stream's position alone; hence
    // the Advance after it, without which the next read would see them again.
    target.WriteBytes(GetMemoryBytes().data() + GetCurrentPosition(), size);
    Advance(size);
}

const std::uint8_t* QORStreamDefinition::GetBuffer() const
{
    const std::span<const std::uint8_t> bytes = GetMemoryBytes();
    m_bufferLength = std::ssize(bytes);
    return bytes.data();
}

std::uint8_t* QORStreamDefinition::GiveBuffer()
{
    std::uint8_t* bytes = nullptr;
    // A stream that is not in memory leaves the buffer null.
    static_cast<void>(GetMemoryStreamBuffer(GetStream(), bytes, m_bufferLength,
                                            /*detach=*/true));
    return bytes;
}

std::uint32_t QORStreamDefinition::GetLength() const
{
    const std::span<const std::uint8_t> bytes = GetMemoryBytes();
    // After a stream of 120 bytes has been given away, the span is empty and the noted 120 is
    // answered.
    const std::int64_t length = bytes.empty() ? m_bufferLength : std::ssize(bytes);
    if (std::in_range<std::uint32_t>(length))
        return static_cast<std::uint32_t>(length);
    QORQuvOnIntegerOverflow(0);
    return 0;
}
