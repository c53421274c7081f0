#pragma once

#include "varnholt/platform/binary/QORIQuvBinaryStream.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class CORBAAny;
class QORILockBytes;
class QORQuvAny;
class QORQuvKeyString;
class QORStream;
class QORUnicodeString;
class QORUuid;

/// The values are those of the byte-order marks in stored streams.
enum class QORQuvEndianness : std::uint8_t { Big = 0, Little = 1 };

/// The generation of a stored form. It is kept for the formats that ask for it, and changes no byte.
enum class QORQuvCompatibilityMode { Mode2 = 2, Mode3 = 3 };

/// Writes and reads typed values on a QORIQuvBinaryStream.
///
/// Calls chain, and the first failure sticks: later calls do nothing and read zero or empty, so test GetResult() once
/// after a run of calls. Every stored count is checked against the bytes left before anything is allocated.
class QORWQuvBinaryStream {
public:
    /// An empty stream in memory, which grows as it is written.
    static QORRef<QORIQuvBinaryStream> CreateMemoryStream();
    /// A stream in memory, at position 0 of its own copy of the bytes.
    static QORRef<QORIQuvBinaryStream> CreateMemoryStream(const void* bytes, std::size_t size);
    /// A stream at position 0 of the lock bytes, which the caller opens and closes.
    static QORRef<QORIQuvBinaryStream> CreateQuvStreamOnLockBytes(QORILockBytes& lockBytes);
    /// Shares the position of `stream`, which must stay open while the result is in use.
    static QORRef<QORIQuvBinaryStream> CreateQuvStreamOnQORStream(QORStream& stream);

    /// The bytes of a stream made by CreateMemoryStream (E_INVALIDARG for any other). With `detach` the caller takes
    /// them without a copy and frees them with delete[], and the stream is left empty.
    [[nodiscard]] static HRESULT GetMemoryStreamBuffer(QORIQuvBinaryStream* stream, std::uint8_t*& bytes,
                                                       std::int64_t& length, bool detach = false);

    static QORQuvEndianness GetOSEndianness();

    /// Works on a new, empty stream in memory.
    QORWQuvBinaryStream();
    /// Without a stream, every call fails.
    explicit QORWQuvBinaryStream(QORRef<QORIQuvBinaryStream> stream);
    virtual ~QORWQuvBinaryStream();

    QORWQuvBinaryStream(const QORWQuvBinaryStream&) = delete;
    QORWQuvBinaryStream& operator=(const QORWQuvBinaryStream&) = delete;

    /// Goes on with another stream, forgetting any failure.
    void SetStream(QORRef<QORIQuvBinaryStream> stream);
    QORIQuvBinaryStream* GetStream() const { return m_stream.Get(); }
    /// The whole content of a stream in memory, valid until the next write; empty for any other stream.
    std::span<const std::uint8_t> GetMemoryBytes() const;
    /// Empties a stream made by CreateMemoryStream, and forgets any failure, keeping its memory for what is written
    /// next. False, and no change, for any other stream, or one whose memory is larger than `largestKept` bytes.
    bool EmptyInMemory(std::size_t largestKept);

    /// S_OK, or the first failure.
    [[nodiscard]] HRESULT GetResult() const { return m_result; }
    bool Failed() const { return FAILED(m_result); }
    /// Lets the writer of a format refuse a value: acts as a failed write.
    void FailWrite(HRESULT code = E_FAIL);
    /// Lets the reader of a format refuse what it has read: acts as a failed read.
    void FailRead(HRESULT code = E_FAIL);

    /// Little-endian at first.
    void SetEndianness(QORQuvEndianness endianness) { m_endianness = endianness; }
    QORQuvEndianness GetEndianness() const { return m_endianness; }
    void SetCompatibilityMode(QORQuvCompatibilityMode mode) { m_compatibilityMode = mode; }
    QORQuvCompatibilityMode GetCompatibilityMode() const { return m_compatibilityMode; }

    std::uint64_t GetCurrentPosition() const;
    /// 0 after a failure.
    std::uint64_t GetBytesLeft() const;
    /// Clears a read failure, never a write failure.
    QORWQuvBinaryStream& AbsoluteSeek(std::uint64_t position);
    QORWQuvBinaryStream& Seek(std::int64_t offset);

    QORWQuvBinaryStream& WriteBytes(const void* bytes, std::size_t size);
    QORWQuvBinaryStream& WriteByte(std::uint8_t value);
    QORWQuvBinaryStream& WriteShort(std::int16_t value);
    QORWQuvBinaryStream& WriteUShort(std::uint16_t value);
    QORWQuvBinaryStream& WriteInt(std::int32_t value);
    QORWQuvBinaryStream& WriteUInt(std::uint32_t value);
    /// Four bytes. A larger size goes to QORQuvOnIntegerOverflow and fails the stream.
    QORWQuvBinaryStream& WriteSize(std::size_t size);
    /// A size, then the bytes unchanged: the form of texts, sequences and binaries.
    QORWQuvBinaryStream& WriteCounted(std::string_view bytes);
    QORWQuvBinaryStream& WriteString(const QORUnicodeString& text);
    QORWQuvBinaryStream& WriteKeyString(const QORQuvKeyString& key);
    QORWQuvBinaryStream& WriteSequence(std::span<const std::uint8_t> octets);
    QORWQuvBinaryStream& WriteBinary(const QORBinary& binary) { return WriteSequence(binary); }
    QORWQuvBinaryStream& WriteUuid(const QORUuid& uuid);
    /// An object has no stored form: a value that holds one fails the stream.
    QORWQuvBinaryStream& WriteAny(const QORQuvAny& value);
    /// A value that holds an object is stored as an empty one of that type.
    QORWQuvBinaryStream& WriteCORBAAny(const CORBAAny& value);

    QORWQuvBinaryStream& ReadBytes(void* bytes, std::size_t size);
    QORWQuvBinaryStream& ReadByte(std::uint8_t& value);
    QORWQuvBinaryStream& ReadShort(std::int16_t& value);
    QORWQuvBinaryStream& ReadUShort(std::uint16_t& value);
    QORWQuvBinaryStream& ReadInt(std::int32_t& value);
    QORWQuvBinaryStream& ReadUInt(std::uint32_t& value);
    QORWQuvBinaryStream& ReadSize(std::size_t& size);
    QORWQuvBinaryStream& ReadCounted(std::string& bytes);
    QORWQuvBinaryStream& ReadString(QORUnicodeString& text);
    QORWQuvBinaryStream& ReadKeyString(QORQuvKeyString& key);
    QORWQuvBinaryStream& ReadSequence(_SEQUENCE_octet& octets);
    QORWQuvBinaryStream& ReadBinary(QORBinary& binary) { return ReadSequence(binary); }
    QORWQuvBinaryStream& ReadUuid(QORUuid& uuid);
    QORWQuvBinaryStream& ReadAny(QORQuvAny& value);
    QORWQuvBinaryStream& ReadCORBAAny(CORBAAny& value);

    /// Reads a 32-bit count of entries of at least `smallestEntry` bytes each. Gives nothing, and fails the stream,
    /// when the bytes left cannot hold that many.
    std::optional<std::uint32_t> ReadCount(std::size_t smallestEntry = 1);

protected:
    /// Hears of the failure that stops the stream.
    virtual void OnError(HRESULT code);

private:
    template <class Integer>
    QORWQuvBinaryStream& WriteInteger(Integer value);
    template <class Integer>
    QORWQuvBinaryStream& ReadInteger(Integer& value);

    QORRef<QORIQuvBinaryStream> m_stream;
    HRESULT m_result = S_OK;
    bool m_writeFailed = false;
    QORQuvEndianness m_endianness = QORQuvEndianness::Little;
    QORQuvCompatibilityMode m_compatibilityMode = QORQuvCompatibilityMode::Mode3;
};
