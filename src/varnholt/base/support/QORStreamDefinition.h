#pragma once

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"

#include <cstdint>

/// The image of one stored stream, built or parsed in memory. It adds the header with which the library's streams
/// begin: a byte that names the byte order, then a 16-bit version.
class QORStreamDefinition : public QORWQuvBinaryStream {
public:
    /// An empty stream to write to. It grows as it is written, whatever size it is told to expect.
    explicit QORStreamDefinition(std::uint32_t expectedSize = kExpectedSize);
    /// A stream at the start of its own copy of the bytes.
    QORStreamDefinition(const void* bytes, std::size_t size);

    void WriteHeader(std::uint16_t version);
    /// Follows the header's byte order and accepts any version: refusing one is the reader's business.
    void ReadHeader();
    std::uint16_t GetStreamVersion() const { return m_version; }

    /// For a reader that has read the marker itself: the machine's byte order or, when `swapped`, the other.
    void SetConversion(bool swapped);

    using QORWQuvBinaryStream::ReadString;
    using QORWQuvBinaryStream::WriteString;
    QORWQuvBinaryStream& WriteString(const char* text);
    /// The caller frees the text with delete[]. It is empty when the read fails.
    QORWQuvBinaryStream& ReadString(char*& text);

    /// Appends all the bytes of `source`, wherever its position is.
    void WriteStream(const QORStreamDefinition& source);
    /// Moves the next `size` bytes to `target`, or fails and moves none.
    void ReadStream(QORStreamDefinition& target, std::uint32_t size);

    void Advance(std::uint32_t count) { Seek(count); }
    void Reset() { AbsoluteSeek(0); }

    /// Valid until the next write.
    const std::uint8_t* GetBuffer() const;
    /// Hands the bytes over without a copy. The caller frees them with delete[].
    [[nodiscard]] std::uint8_t* GiveBuffer();
    /// The bytes in the stream; when it holds none, as many as it held when its buffer was last asked for, so that
    /// after GiveBuffer it is the length of what was given.
    std::uint32_t GetLength() const;

    static constexpr std::uint32_t kExpectedSize = 50000;

private:
    std::uint16_t m_version = 0;
    mutable std::int64_t m_bufferLength = 0;
};
