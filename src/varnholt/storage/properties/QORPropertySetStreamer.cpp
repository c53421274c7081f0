/*
 * Turns a collection of property sets into the bytes of its shared stream and back: a byte-order
 * mark, a version, the number of sets, then the sets by name. A count of properties and their
 * names and values follow a name unless the set has a stream of its own. No byte tells which of
 * the two it is, so reader and writer both rely on HasOwnStream.
 */
#include "varnholt/storage/properties/QORPropertySetStreamer.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/storage/properties/QORPropertySet.h"
#include "varnholt/storage/properties/QORPropertySetExt.h"

namespace {

constexpr std::uint8_t kLittleEndianMark = 1;
/// The length of a name.
constexpr std::size_t kSmallestSet = 4;

}  // namespace

HRESULT QORPropertySetStreamer::Read(QORWQuvBinaryStream& stream)
{
    std::uint8_t mark = 0;
    // The order of bytes must be known before the first wider number is read. A mark other than 1
    // means big-endian.
    stream.ReadByte(mark).SetEndianness(mark == kLittleEndianMark ? QORQuvEndianness::Little : QORQuvEndianness::Big);
    std::uint16_t anyVersion = 0;
    const std::optional<std::uint32_t> count = stream.ReadUShort(anyVersion).ReadCount(kSmallestSet);
    if (!count)
        return E_FAIL;

    for (std::uint32_t i = 0; i < *count; ++i)
        QOR_RETURN_IF_FAILED(ReadSet(stream));
    return S_OK;
}

HRESULT QORPropertySetStreamer::ReadSet(QORWQuvBinaryStream& stream)
{
    QORUnicodeString name;
    if (stream.ReadString(name).Failed())
        return E_FAIL;
    // `create` refuses an empty name, and the lookup with `at` below would then throw.
    if (name.IsEmpty())
        return S_OK;

    // The answer is not needed: for a name that occurs twice, `at` finds the first set, and the
    // later properties are defined in that one.
    m_sets.create(name);
    QORPropertySetExt& set = *m_sets.m_sets.at(name);
    if (!set.HasOwnStream())
        return ReadProperties(stream, set);
    set.SetPending(true);
    return S_OK;
}

HRESULT QORPropertySetStreamer::ReadProperties(QORWQuvBinaryStream& stream, QORIProperty& set)
{
    std::uint32_t count = 0;
    if (stream.ReadUInt(count).Failed())
        return E_FAIL;

    for (std::uint32_t i = 0; i < count; ++i) {
        // The count is taken as it stands in the stream. With a count of 1000 and bytes for three
        // properties, the fourth round ends the read here.
        if (stream.GetBytesLeft() == 0) {
            QORSysLogAbend("Please Attach Process with debugger now");
            return E_FAIL;
        }
        Property property;
        if (stream.ReadString(property.name).ReadCORBAAny(property.value).Failed())
            return E_FAIL;
        set.define_property(property.name, property.value);
    }
    return S_OK;
}

HRESULT QORPropertySetStreamer::Write(QORWQuvBinaryStream& stream) const
{
    stream.SetEndianness(QORQuvEndianness::Little);
    stream.WriteByte(kLittleEndianMark).WriteUShort(kVersion).WriteSize(m_sets.m_sets.size());
    for (const auto& [name, set] : m_sets.m_sets) {
        stream.WriteString(name);
        if (!set->HasOwnStream())
            WritePropertyBody(stream, *set);
    }
    return stream.GetResult();
}

void QORPropertySetStreamer::WritePropertyBody(QORWQuvBinaryStream& stream, QORETyxProperty& set)
{
    set.VisitAllProperties(
        [&](std::size_t count) { stream.WriteSize(count); },
        [&](const QORUnicodeString& name, const CORBAAny& value) { stream.WriteString(name).WriteCORBAAny(value); });
}
