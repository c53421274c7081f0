// The stored forms of texts, octets, uuids and any-values.

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <utility>

namespace {

using Stream = QORWQuvBinaryStream;

/// The first byte of a stored QORQuvAny.
enum class AnyKind : std::uint8_t {
    // These numbers are stored, so changing one makes existing streams unreadable.
    Integer = 0,
    Octet = 1,
    Text = 2,
    LongInteger = 3,
    Unset = 11,
    List = 12,
    Uuid = 16,
};

/// The kind and one octet.
constexpr std::size_t kSmallestScalar = 2;
constexpr int kHalfBits = 32;

Stream& WriteKind(Stream& stream, AnyKind kind)
{
    return stream.WriteByte(static_cast<std::uint8_t>(kind));
}

// Does not check the byte: an unknown kind is refused later, by ReadScalar. A failed read gives 0,
// which is Integer, and the failure stays in the stream.
AnyKind ReadKind(Stream& stream)
{
    std::uint8_t kind = 0;
    stream.ReadByte(kind);
    return static_cast<AnyKind>(kind);
}

// Accepts 0 and 1 only, so that a misplaced read is noticed early; after a failure the answer is
// false.
bool ReadFlag(Stream& stream)
{
    std::uint8_t flag = 0;
    stream.ReadByte(flag);
    if (flag > 1)
        stream.FailRead();
    return flag == 1;
}

// Turns a reader with an output parameter into one that returns its value, for use inside
// expressions. Failure is not returned, so the caller must ask the stream.
template <class Value>
Value ReadValue(Stream& stream, Stream& (Stream::*read)(Value&), Value value = {})
{
    (stream.*read)(value);
    return value;
}

void WriteAnyInteger(Stream& stream, std::int64_t integer)
{
    // The short form is used whenever it fits, so only integers outside the 32-bit range take two
    // halves.
    if (std::in_range<std::int32_t>(integer)) {
        WriteKind(stream, AnyKind::Integer).WriteInt(static_cast<std::int32_t>(integer));
        return;
    }
    // Low half first, unsigned, then the signed high half: 5000000000 is stored as 705032704 and
    // 1, and -3000000000 as 1294967296 and -1.
    WriteKind(stream, AnyKind::LongInteger)
        .WriteUInt(static_cast<std::uint32_t>(integer))
        .WriteInt(static_cast<std::int32_t>(integer >> kHalfBits));
}

// Tries each type in turn at a position counted from 1; an entry that none of the getters yields,
// such as an object, fails the stream as a write.
void WriteScalar(Stream& stream, const QORQuvAny& value, int position)
{
    if (const auto integer = value.GetInteger(position))
        WriteAnyInteger(stream, *integer);
    else if (const auto octet = value.GetOctet(position))
        WriteKind(stream, AnyKind::Octet).WriteByte(*octet);
    else if (const auto text = value.GetText(position))
        WriteKind(stream, AnyKind::Text).WriteString(*text);
    else if (const auto uuid = value.GetUuid(position))
        WriteKind(stream, AnyKind::Uuid).WriteUuid(*uuid);
    else
        stream.FailWrite(E_INVALIDARG);
}

QORQuvAny ReadScalar(Stream& stream, AnyKind kind)
{
    switch (kind) {
    case AnyKind::Integer:
        return ReadValue(stream, &Stream::ReadInt);
    case AnyKind::LongInteger: {
        // Separate statements fix the order of the two reads, which the operands of one expression
        // would not. The low half is read unsigned so that its top bit does not spread over the
        // high half when they are joined.
        const std::int64_t low = ReadValue(stream, &Stream::ReadUInt);
        const std::int64_t high = ReadValue(stream, &Stream::ReadInt);
        return high << kHalfBits | low;
    }
    case AnyKind::Octet:
        return QORQuvAny::FromOctet(ReadValue(stream, &Stream::ReadByte));
    case AnyKind::Text:
        return ReadValue(stream, &Stream::ReadString);
    case AnyKind::Uuid:
        return ReadValue(stream, &Stream::ReadUuid, QORUuid::Null());
    // List and Unset also end here, so a list cannot contain a list or an unset entry; ReadAny
    // deals with both before it calls this.
    default:
        stream.FailRead();
        return {};
    }
}

QORQuvAny ReadList(Stream& stream)
{
    // Starting from an empty list keeps a stored count of 0 distinct from an unset value. An entry
    // takes at least two bytes, so 10 bytes after the count allow no more than 5 entries, and the
    // loop ends at the first failure.
    QORQuvAny list = QORQuvAny::EmptyList();
    for (std::uint32_t left = stream.ReadCount(kSmallestScalar).value_or(0); left > 0 && !stream.Failed(); --left)
        list.Append(ReadScalar(stream, ReadKind(stream)));
    return list;
}

CORBAAny ReadPropertyValue(Stream& stream, CORBAAny::Type type, bool present)
{
    using Type = CORBAAny::Type;
    // Without a stored value the result is still empty with its type, so the type survives the
    // round trip.
    const auto read = [&](auto reader) { return present ? CORBAAny(ReadValue(stream, reader)) : CORBAAny(type); };
    switch (type) {
    case Type::Short:
        return read(&Stream::ReadShort);
    case Type::Long:
        return read(&Stream::ReadInt);
    case Type::UShort:
        return read(&Stream::ReadUShort);
    case Type::ULong:
        return read(&Stream::ReadUInt);
    case Type::Octets:
        return read(&Stream::ReadSequence);
    case Type::Text:
        return read(&Stream::ReadString);
    // These types have no stored value. A flag that claims one leaves the switch and fails the
    // stream, as does an unknown type byte.
    case Type::Null:
    case Type::Object:
    case Type::Flags:
        if (!present)
            return CORBAAny(type);
    }
    stream.FailRead();
    return {};
}

}  // namespace

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteString(const QORUnicodeString& text)
{
    return WriteCounted(text.View());
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadString(QORUnicodeString& text)
{
    text = ReadValue(*this, &Stream::ReadCounted);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteKeyString(const QORQuvKeyString& key)
{
    // The flag separates a null key from an empty one: null takes the single byte 0, empty takes
    // the byte 1 and a four-byte count of 0.
    WriteByte(!key.IsNull());
    return key.IsNull() ? *this : WriteCounted(key.View());
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadKeyString(QORQuvKeyString& key)
{
    // Reset first, so that a stored null and a failed read both leave the key null.
    key = QORQuvKeyString();
    if (std::string text; ReadFlag(*this) && !ReadCounted(text).Failed())
        key = QORQuvKeyString::put(text);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteSequence(std::span<const std::uint8_t> octets)
{
    return WriteCounted(varnholt::AsChars(octets));
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadSequence(_SEQUENCE_octet& octets)
{
    // The count is checked against the bytes left before the sequence grows; on failure the zeroed
    // octets are removed again below.
    octets.length(ReadCount().value_or(0));
    if (ReadBytes(octets.data(), octets.size()).Failed())
        octets.clear();
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteUuid(const QORUuid& uuid)
{
    // Raw octets of fixed length: no count precedes them and the stream's endianness does not
    // affect them.
    return WriteBytes(uuid.get().data(), QORUuid::kSize);
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadUuid(QORUuid& uuid)
{
    QORUuid::Octets octets;
    ReadBytes(octets.data(), octets.size());
    uuid = QORUuid(octets);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteAny(const QORQuvAny& value)
{
    if (value.IsList())
        WriteKind(*this, AnyKind::List).WriteSize(static_cast<std::size_t>(value.Size()));
    else if (value.IsUnset())
        WriteKind(*this, AnyKind::Unset);
    // A single value takes the same path as list entries, with a kind but no count. A list of the
    // integer 7 and the octet 3 takes 12 bytes: 1 for the list kind, 4 for the count, 5 and 2 for
    // the entries.
    for (int position = 1; position <= value.Size(); ++position)
        WriteScalar(*this, value, position);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadAny(QORQuvAny& value)
{
    value.Unset();
    if (const AnyKind kind = ReadKind(*this); kind != AnyKind::Unset)
        value = kind == AnyKind::List ? ReadList(*this) : ReadScalar(*this, kind);
    // Discards a list that was only partly read, so callers get a whole value or an unset one.
    if (Failed())
        value.Unset();
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::WriteCORBAAny(const CORBAAny& value)
{
    WriteByte(static_cast<std::uint8_t>(value.GetType()));
    // Tells the reader whether a value follows. For an object it is 0, and ReadPropertyValue then
    // gives an empty value of that type.
    WriteByte(!value.IsEmpty() && value.GetType() != CORBAAny::Type::Object);
    if (const auto* number = value.Get<std::int16_t>())
        return WriteShort(*number);
    if (const auto* number = value.Get<std::int32_t>())
        return WriteInt(*number);
    if (const auto* number = value.Get<std::uint16_t>())
        return WriteUShort(*number);
    if (const auto* number = value.Get<std::uint32_t>())
        return WriteUInt(*number);
    if (const auto* octets = value.Get<_SEQUENCE_octet>())
        return WriteSequence(*octets);
    if (const auto* text = value.Get<QORUnicodeString>())
        return WriteString(*text);
    return *this;
}

QORWQuvBinaryStream& QORWQuvBinaryStream::ReadCORBAAny(CORBAAny& value)
{
    // The type is read in its own statement because its byte comes before the flag.
    const auto type = static_cast<CORBAAny::Type>(ReadValue(*this, &Stream::ReadByte));
    value = ReadPropertyValue(*this, type, ReadFlag(*this));
    if (Failed())
        value = CORBAAny();
    return *this;
}
