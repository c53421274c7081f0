#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class QORUuid;
class QORWQuvBinaryStream;

enum class QORMarshalMode { Write = 1, Read = 2, Archive = 3, Memory = 4 };

/// A stream on a marshalling archive: a buffer that holds a graph of objects (see Marshalling.h).
///
/// A stream of mode Archive opens an archive for writing, one of mode Memory opens a buffer for reading; each closes
/// its archive when it is destroyed. Any other stream joins an open archive by its number. The position and the error
/// state belong to the archive; the first failure sticks, and reads then give zero.
class QORMarshal {
public:
    /// The text by which a buffer with a header is known, and its place.
    static constexpr std::string_view kSignature = "KORVELLIN-TRAMUSE";
    static constexpr std::size_t kSignatureOffset = 5;
    /// The only machine type there is: integers are stored least significant byte first.
    static constexpr int kMachineType = 78;

    static bool HasSignature(std::span<const std::uint8_t> buffer);

    explicit QORMarshal(QORMarshalMode mode);
    /// Joins the archive at once.
    QORMarshal(QORMarshalMode mode, int archive);
    ~QORMarshal();

    QORMarshal(const QORMarshal&) = delete;
    QORMarshal& operator=(const QORMarshal&) = delete;

    /// Each gives the number of the new archive, or 0 for a stream of another mode.
    int OpenArchiving();
    int OpenMemoryBuffer(std::span<const std::uint8_t> buffer);
    /// Ends the archive that this stream opened, and with it the references on the objects that it identified.
    void CloseArchiving();

    /// Joins an open archive; false when there is none of that number.
    bool GetMarshalArchive(int archive);

    /// Declares that the buffer being read has no header; SetMachineType then says who wrote it.
    void InitHeader();
    void SetMachineType(int machineType);

    /// The bytes written so far, with the header; 0 when no value was written or the archive has failed.
    std::size_t FlushBufferLength() const;
    /// The first `length` of those bytes; -1 takes them all.
    std::vector<std::uint8_t> FlushMarshalBuffer(std::int64_t length = -1) const;
    /// All of them, in the archive, until the next value is written or the archive is closed.
    std::span<const std::uint8_t> MarshalledBytes() const;

    QORMarshal& operator<<(std::int32_t value);
    QORMarshal& operator<<(std::int16_t value);
    QORMarshal& operator<<(std::uint8_t value);
    QORMarshal& operator<<(const QORUuid& uuid);
    QORMarshal& Write(const void* octets, std::size_t count);

    QORMarshal& operator>>(std::int32_t& value);
    QORMarshal& operator>>(std::int16_t& value);
    QORMarshal& operator>>(std::uint8_t& value);
    QORMarshal& operator>>(QORUuid& uuid);
    QORMarshal& Read(void* octets, std::size_t count);

    /// Check a stored count against this before allocating for it.
    std::size_t GetOctetsLeft() const;
    /// Also true without an archive, or on an archive of the other direction.
    bool Failed() const;

private:
    QORWQuvBinaryStream* Bytes() const;

    QORMarshalMode m_mode;
    int m_archive = 0;
    int m_openedArchive = 0;
};
