#include "varnholt/host/repository/Record.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/text/QORMD5.h"

#include <algorithm>
#include <filesystem>

namespace varnholt::host {
namespace {

using Stream = QORWQuvBinaryStream;

constexpr std::uint32_t kMagic = 0x31524856;  // "VHR1"
constexpr std::size_t kDigestSize = sizeof(QORMD5::Octets);

enum PropertyFlag : std::uint8_t { OnceInstantiable = 1, Frozen = 2, ReadOnly = 4, Hidden = 8 };

template <class List, class WriteOne>
void WriteList(Stream& stream, const List& list, WriteOne writeOne)
{
    stream.WriteSize(static_cast<std::size_t>(std::ranges::distance(list)));
    for (const auto& element : list)
        writeOne(element);
}

template <class ReadOne>
void ReadList(Stream& stream, ReadOne readOne)
{
    for (std::uint32_t left = stream.ReadCount().value_or(0); left > 0 && !stream.Failed(); --left)
        readOne();
}

void WriteIdentifier(Stream& stream, const QORPLMID& identifier)
{
    QORBinary block;
    if (FAILED(QORPLMID_STREAM_BINARY::Stream(identifier, block)))
        stream.FailWrite();
    stream.WriteBinary(block);
}

QORPLMID ReadIdentifier(Stream& stream)
{
    QORBinary block;
    QORPLMID identifier;
    if (stream.ReadBinary(block).Failed() || FAILED(QORPLMID_STREAM_BINARY::Unstream(block, identifier)))
        stream.FailRead();
    return identifier;
}

void WriteProperties(Stream& stream, const ComponentProperties& properties)
{
    stream.WriteString(properties.alias).WriteString(properties.functionalName);
    stream.WriteString(properties.identificationByAttributes);
    stream.WriteByte(static_cast<std::uint8_t>(properties.onceInstantiable * OnceInstantiable
                                               | properties.frozen * Frozen | properties.readOnly * ReadOnly
                                               | properties.hidden * Hidden));
    WriteList(stream, properties.attributes, [&](const auto& attribute) {
        const auto& [name, value] = attribute;
        stream.WriteKeyString(name).WriteAny(value);
    });
    WriteList(stream, properties.extensions, [&](const QORPLMTypeH& type) { stream.WriteString(type.GetName()); });
}

ComponentProperties ReadProperties(Stream& stream)
{
    ComponentProperties properties;
    std::uint8_t flags = 0;
    stream.ReadString(properties.alias).ReadString(properties.functionalName);
    stream.ReadString(properties.identificationByAttributes).ReadByte(flags);
    properties.onceInstantiable = flags & OnceInstantiable;
    properties.frozen = flags & Frozen;
    properties.readOnly = flags & ReadOnly;
    properties.hidden = flags & Hidden;
    ReadList(stream, [&] {
        QORQuvKeyString name;
        stream.ReadKeyString(name).ReadAny(properties.attributes[name]);
    });
    ReadList(stream, [&] {
        QORUnicodeString name;
        stream.ReadString(name);
        properties.extensions.emplace_back(name);
    });
    return properties;
}

void WriteHalf(Stream& stream, const QORPLMID& target, const QORPLMSemanticRelationData& data)
{
    QORBinary block;
    if (FAILED(data.Marshalling(block)))
        stream.FailWrite();
    WriteIdentifier(stream, target);
    stream.WriteBinary(block);
}

QORPLMSemanticRelation ReadHalf(Stream& stream)
{
    QORPLMID target = ReadIdentifier(stream);
    QORBinary block;
    QORPLMSemanticRelationData data;
    if (stream.ReadBinary(block).Failed() || FAILED(data.Unmarshalling(block)))
        stream.FailRead();
    return {std::move(target), std::move(data)};
}

void WriteRelation(Stream& stream, const QORPLMSemanticRelation& relation)
{
    WriteHalf(stream, relation.GetTargetID(), relation.GetSRData());
    stream.WriteByte(relation.IsContextual());
    if (relation.IsContextual())
        WriteHalf(stream, relation.GetCtxTargetID(), relation.GetCtxSRData());
}

QORPLMSemanticRelation ReadRelation(Stream& stream)
{
    QORPLMSemanticRelation relation = ReadHalf(stream);
    std::uint8_t contextual = 0;
    stream.ReadByte(contextual);
    if (contextual)
        relation.SetContextRelation(ReadHalf(stream));
    return relation;
}

void WriteStream(Stream& stream, const QORPLMStreamDefinition& definition)
{
    QORQuvKeyString format;
    QORUnicodeString role, name, persistencyType, lateType;
    QORHovUrl url;
    int synchroStamp = 0, stamp = 0;
    static_cast<void>(definition.GetPrimaryDefinition(format, role, name));  // always S_OK
    // Without a secondary definition, its empty values are written.
    static_cast<void>(definition.GetSecondaryDefinition(persistencyType, lateType, synchroStamp));
    static_cast<void>(definition.GetStreamAccess(url, stamp));  // always S_OK
    stream.WriteKeyString(format).WriteString(role).WriteString(name).WriteString(persistencyType);
    stream.WriteString(lateType).WriteInt(synchroStamp).WriteString(url.GetText()).WriteInt(stamp);
}

QORPLMStreamDefinition ReadStream(Stream& stream)
{
    QORQuvKeyString format;
    QORUnicodeString role, name, persistencyType, lateType, file;
    int synchroStamp = 0, stamp = 0;
    stream.ReadKeyString(format).ReadString(role).ReadString(name).ReadString(persistencyType);
    stream.ReadString(lateType).ReadInt(synchroStamp).ReadString(file).ReadInt(stamp);
    QORPLMStreamDefinition definition(format, role, lateType, persistencyType, name, synchroStamp);
    definition.SetStreamAccess(StreamAddress(file), stamp);
    return definition;
}

}  // namespace

QORHovUrl StreamAddress(const QORUnicodeString& name)
{
    return {"vault", "streams", name};
}

HRESULT Record::Encode(std::vector<std::uint8_t>& bytes) const
{
    Stream stream;
    stream.WriteUInt(kMagic).WriteUInt(masterStamp);
    for (const QORPLMID* part : {&identifier, &owner, &reference})
        WriteIdentifier(stream, *part);
    WriteList(stream, aggregated, [&](const QORPLMID& child) { WriteIdentifier(stream, child); });
    WriteProperties(stream, properties);
    WriteList(stream, relations, [&](const auto& relation) { WriteRelation(stream, relation); });
    WriteList(stream, streams, [&](const auto& definition) { WriteStream(stream, definition); });
    stream.WriteBytes(QORMD5::Compute(stream.GetMemoryBytes()).GetOctets().data(), kDigestSize);

    bytes.assign(stream.GetMemoryBytes().begin(), stream.GetMemoryBytes().end());
    return stream.GetResult();
}

HRESULT Record::Decode(std::span<const std::uint8_t> bytes, Record& record)
{
    const std::span content = bytes.first(bytes.size() - std::min(bytes.size(), kDigestSize));
    if (!std::ranges::equal(QORMD5::Compute(content).GetOctets(), bytes.subspan(content.size())))
        return STG_E_DOCFILECORRUPT;

    Stream stream(Stream::CreateMemoryStream(content.data(), content.size()));
    Record read;
    std::uint32_t magic = 0;
    if (stream.ReadUInt(magic).ReadUInt(read.masterStamp).Failed() || magic != kMagic)
        return STG_E_DOCFILECORRUPT;
    for (QORPLMID* part : {&read.identifier, &read.owner, &read.reference})
        *part = ReadIdentifier(stream);
    ReadList(stream, [&] { read.aggregated.push_back(ReadIdentifier(stream)); });
    read.properties = ReadProperties(stream);
    ReadList(stream, [&] { read.relations.push_back(ReadRelation(stream)); });
    ReadList(stream, [&] { read.streams.push_back(ReadStream(stream)); });

    if (stream.Failed() || stream.GetBytesLeft() != 0 || !read.identifier.IsSimple() || read.owner.IsComplex()
        || read.reference.IsComplex() || !std::ranges::all_of(read.aggregated, &QORPLMID::IsSimple))
        return STG_E_DOCFILECORRUPT;
    record = std::move(read);
    return S_OK;
}

RecordFolder::RecordFolder(std::string path)
    : m_path(std::move(path))
{
}

std::string RecordFolder::PathOf(const QORPLMID_Any& physicalId) const
{
    return m_path + '/' + QORMD5(physicalId.GetOctets()).ConvertToHexaString();
}

HRESULT RecordFolder::Read(const QORPLMID_Any& physicalId, Record& record) const
{
    PosixFile file;
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(file.OpenForReading(PathOf(physicalId)));
    QOR_RETURN_IF_FAILED(file.GetSize(size));
    std::vector<std::uint8_t> bytes(size);
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(file.ReadAt(0, bytes.data(), bytes.size(), read));
    QOR_RETURN_IF_FAILED(Record::Decode(bytes, record));
    return record.identifier.GetPhysicalId() == physicalId ? S_OK : STG_E_DOCFILECORRUPT;
}

HRESULT RecordFolder::Write(const Record& record) const
{
    std::vector<std::uint8_t> bytes;
    QOR_RETURN_IF_FAILED(record.Encode(bytes));

    std::error_code ignored;  // it shows when the file is made
    std::filesystem::create_directories(m_path, ignored);
    ReplacementFile replacement;
    PosixFile published;
    QOR_RETURN_IF_FAILED(replacement.Create(PathOf(record.identifier.GetPhysicalId())));
    QOR_RETURN_IF_FAILED(replacement.File().WriteAt(0, bytes.data(), bytes.size()));
    return replacement.Publish(published);
}

HRESULT RecordFolder::Remove(const QORPLMID_Any& physicalId) const
{
    std::error_code error;
    std::filesystem::remove(PathOf(physicalId), error);
    return error ? StorageResultOf(error.value(), STG_E_ACCESSDENIED) : S_OK;
}

}  // namespace varnholt::host
