/*
 * Turns an identifier into a block of octets and back. Both writers share Write and differ only in
 * the header octets they pass, while both readers end in QORPLMID_STREAM::UnstreamBinary, which
 * tells the two forms apart by the first octet. After the header come a two-octet count and then,
 * for each element, its repository name, location, type name and three identities. Nothing in the
 * block names these fields, so Write and ReadElement must keep the same order.
 */
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"

#include <algorithm>
#include <limits>

namespace {

using Octets = std::span<const std::uint8_t>;

// The length goes in front in one octet, so a name of 3 octets takes 4 in the block.
void WriteShortField(Octets field, QORBinary& block)
{
    block.Append(static_cast<std::uint8_t>(field.size()));
    block.Append(field);
}

[[nodiscard]] HRESULT Write(const QORPLMID& identifier, std::initializer_list<std::uint8_t> header, QORBinary& block)
{
    // Cleared before the checks, so an empty or a refused identifier leaves an empty block.
    block.clear();
    if (!identifier)
        return S_OK;
    if (identifier.Size() > std::numeric_limits<std::uint16_t>::max())
        return E_INVALIDARG;

    block = header;
    // The low octet comes first: a count of 300 is written as 44, then 1.
    block.Append(static_cast<std::uint8_t>(identifier.Size()));
    block.Append(static_cast<std::uint8_t>(identifier.Size() >> 8));
    for (const QORPLMID_Simple& element : identifier.GetElementaryPath()) {
        WriteShortField(varnholt::AsOctets(element.GetRepositoryName()), block);
        block.Append(element.GetRepositoryLocation().format);
        WriteShortField(element.GetRepositoryLocation().octets, block);
        WriteShortField(varnholt::AsOctets(element.GetType().GetName()), block);
        // Identities have no length in front, because ReadIdentity takes the fixed size of
        // QORPLMID_Any::Octets.
        for (const QORPLMID_Any& identity : {element.GetPhysicalId(), element.GetLogicalId(), element.GetMajorId()})
            block.Append(Octets(identity.GetOctets()));
    }
    return S_OK;
}

// The reads are not checked one by one; ReadElement asks the stream for its result after the last
// field.
std::string ReadShortField(QORWQuvBinaryStream& stream)
{
    std::uint8_t size = 0;
    stream.ReadByte(size);
    std::string field(size, '\0');
    stream.ReadBytes(field.data(), size);
    return field;
}

QORPLMID_Any ReadIdentity(QORWQuvBinaryStream& stream)
{
    QORPLMID_Any::Octets octets{};
    stream.ReadBytes(octets.data(), octets.size());
    return QORPLMID_Any(octets);
}

[[nodiscard]] HRESULT ReadElement(QORWQuvBinaryStream& stream, QORPLMIDCompatibilityActor* actor,
                                  QORPLMID_Simple& element)
{
    QORUnicodeString repository = ReadShortField(stream);
    QORPLMRepositoryLocation location;
    stream.ReadByte(location.format);
    const std::string locationOctets = ReadShortField(stream);
    location.octets.assign(locationOctets.begin(), locationOctets.end());
    QORPLMTypeH type = ReadShortField(stream);
    const QORPLMID_Any physical = ReadIdentity(stream);
    const QORPLMID_Any logical = ReadIdentity(stream);
    const QORPLMID_Any major = ReadIdentity(stream);
    // Stands before the actor and the builder, so that neither is given fields from a failed read.
    QOR_RETURN_IF_FAILED(stream.GetResult());

    // The actor changes the same locals that go to the builder next, which is how its changes
    // reach the element.
    if (actor)
        QOR_RETURN_IF_FAILED(actor->Adapt(repository, type, physical));
    return QORPLMID_Simple_Builder::GeneratePLMID(repository, location, type, physical, logical, major, element);
}

[[nodiscard]] bool ReadHeader(QORWQuvBinaryStream& stream)
{
    std::uint8_t format = 0;
    stream.ReadByte(format);
    // Format 104 has no version octet, so its count follows at once. Only format 105 goes on to
    // read one.
    if (format != QORPLMID_STREAM::kFormat)
        return format == QORPLMID_STREAM_BINARY::kFormat;

    std::uint8_t version = 0;
    stream.ReadByte(version);
    return version == QORPLMID_STREAM::kVersion;
}

}  // namespace

HRESULT QORPLMID_STREAM_BINARY::Stream(const QORPLMID& identifier, QORBinary& block)
{
    return Write(identifier, {kFormat}, block);
}

HRESULT QORPLMID_STREAM_BINARY::Unstream(Octets block, QORPLMID& identifier)
{
    return QORPLMID_STREAM::UnstreamBinary(block, identifier);
}

HRESULT QORPLMID_STREAM::StreamBinary(const QORPLMID& identifier, QORBinary& block)
{
    return Write(identifier, {kFormat, kVersion}, block);
}

HRESULT QORPLMID_STREAM::UnstreamBinary(Octets block, QORPLMID& identifier, QORPLMIDCompatibilityActor* actor)
{
    // Emptied first and filled only at the very end, so each failure in between leaves the caller
    // with an empty identifier and not with half a path.
    identifier = {};
    if (block.empty())
        return S_OK;

    QORWQuvBinaryStream stream(QORWQuvBinaryStream::CreateMemoryStream(block.data(), block.size()));
    std::uint16_t count = 0;
    // A count of zero is refused because Write gives an empty identifier as an empty block,
    // without a header.
    if (!ReadHeader(stream) || stream.ReadUShort(count).Failed() || count == 0)
        return E_FAIL;

    QORPLMID path;
    while (path.Size() < count) {
        QORPLMID_Simple element;
        if (FAILED(ReadElement(stream, actor, element)) || FAILED(path.Append(element)))
            return E_FAIL;
    }
    // Octets left after the last element mean that the count and the content disagree.
    if (stream.GetBytesLeft() != 0)
        return E_FAIL;

    identifier = std::move(path);
    return S_OK;
}
