#include "varnholt/platform/components/QORPLMSemanticRelation.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"

namespace {

constexpr std::uint8_t kVersion = 1;
/// No entry of any list is shorter than one count.
constexpr std::size_t kSmallestEntry = 4;

using Stream = QORWQuvBinaryStream;

template <class Range, class Writer>
void WriteList(Stream& stream, const Range& items, Writer write)
{
    stream.WriteSize(static_cast<std::size_t>(std::distance(items.begin(), items.end())));
    for (const auto& item : items)
        write(item);
}

/// Entries are made as they are read, so a false count allocates nothing.
template <class Reader>
void ReadList(Stream& stream, Reader read)
{
    for (std::uint32_t left = stream.ReadCount(kSmallestEntry).value_or(0); left > 0 && !stream.Failed(); --left)
        read();
}

QORUnicodeString ReadText(Stream& stream)
{
    QORUnicodeString text;
    stream.ReadString(text);
    return text;
}

bool ReadFlag(Stream& stream)
{
    std::uint8_t flag = 0;
    stream.ReadByte(flag);
    return flag != 0;
}

void WriteValues(Stream& stream, const QORQuvKeyValueBlock& values)
{
    WriteList(stream, values, [&](const auto& entry) { stream.WriteKeyString(entry.first).WriteAny(entry.second); });
}

void ReadValues(Stream& stream, QORQuvKeyValueBlock& values)
{
    ReadList(stream, [&] {
        QORQuvKeyString key;
        stream.ReadKeyString(key);
        stream.ReadAny(values[key]);
    });
}

void WriteDomain(Stream& stream, const QORPLMSynchronizationDomains& domain)
{
    stream.WriteKeyString(domain.key).WriteUInt(static_cast<std::uint32_t>(domain.status));
    WriteList(stream, domain.datas, [&](const QORPLMSynchronizationDomainDatas& data) {
        stream.WriteString(data.type.GetName()).WriteByte(data.tag);
        WriteValues(stream, data.values);
    });
}

void ReadDomain(Stream& stream, QORPLMSynchronizationDomains& domain)
{
    std::uint32_t status = 0;
    stream.ReadKeyString(domain.key).ReadUInt(status);
    domain.status = QORPLMDomainStatus{status};
    ReadList(stream, [&] {
        QORPLMSynchronizationDomainDatas& data = domain.datas.emplace_back();
        data.type = ReadText(stream);
        stream.ReadByte(data.tag);
        ReadValues(stream, data.values);
    });
}

void WritePrivateAttributes(Stream& stream, const QORPLMSemanticRelationData::PrivateAttributes& attributes)
{
    stream.WriteUInt(attributes.linkedId).WriteString(attributes.contextualRole).WriteString(attributes.functionalName);
    for (const auto* texts : {&attributes.aliases, &attributes.idsByAttribute})
        WriteList(stream, *texts, [&](const QORUnicodeString& text) { stream.WriteString(text); });
    stream.WriteByte(attributes.synchroEnabled);
}

void ReadPrivateAttributes(Stream& stream, QORPLMSemanticRelationData::PrivateAttributes& attributes)
{
    stream.ReadUInt(attributes.linkedId).ReadString(attributes.contextualRole).ReadString(attributes.functionalName);
    for (auto* texts : {&attributes.aliases, &attributes.idsByAttribute})
        ReadList(stream, [&] { texts->push_back(ReadText(stream)); });
    attributes.synchroEnabled = ReadFlag(stream);
}

}  // namespace

QORPLMSemanticRelationData::QORPLMSemanticRelationData(std::uint32_t id, QORSemanticRelationMetaData metaData,
                                                       std::size_t pathLength, std::int32_t position)
    : m_id(id)
    , m_metaData(std::move(metaData))
    , m_position(position)
    , m_elements(pathLength)
{
}

HRESULT QORPLMSemanticRelationData::GetSemanticsN(std::uint32_t& id, QORSemanticRelationMetaData& metaData) const
{
    id = m_id;
    metaData = m_metaData;
    return IsSafe() ? S_OK : E_FAIL;
}

HRESULT QORPLMSemanticRelationData::SetIndexedSynchInfo(int index, bool synchronizable, const QORQuvAny& stamp)
{
    if (index < 0 || index >= GetPathLength())
        return E_INVALIDARG;
    m_elements[index].synchronizable = synchronizable;
    m_elements[index].stamp = stamp;
    return S_OK;
}

HRESULT QORPLMSemanticRelationData::SetIndexedSynchStatus(int index, QORPLMSynchroStatus status)
{
    if (index < 0 || index >= GetPathLength())
        return E_INVALIDARG;
    m_elements[index].status = status;
    return S_OK;
}

HRESULT QORPLMSemanticRelationData::Marshalling(QORBinary& block) const
{
    Stream stream;
    stream.WriteByte(kVersion).WriteUInt(m_id).WriteInt(m_position);
    stream.WriteString(m_metaData.GetPLMType().GetName()).WriteString(m_metaData.GetType());
    stream.WriteString(m_metaData.GetRole()).WriteString(m_metaData.GetCategory());
    WriteList(stream, m_elements, [&](const SynchInfo& element) {
        stream.WriteAny(element.stamp).WriteByte(element.synchronizable);
        stream.WriteUShort(static_cast<std::uint16_t>(element.status));
    });
    WritePrivateAttributes(stream, m_private);
    WriteList(stream, m_domains, [&](const auto& domain) { WriteDomain(stream, domain); });
    WriteList(stream, m_attributes, [&](const auto& entry) {
        stream.WriteString(entry.first.GetName());
        WriteValues(stream, entry.second);
    });

    block = QORBinary(stream.GetMemoryBytes());
    return stream.GetResult();
}

HRESULT QORPLMSemanticRelationData::Unmarshalling(std::span<const std::uint8_t> block)
{
    Stream stream(Stream::CreateMemoryStream(block.data(), block.size()));
    std::uint8_t version = 0;
    if (stream.ReadByte(version).Failed() || version != kVersion)
        return E_FAIL;

    QORPLMSemanticRelationData data;
    QORUnicodeString plmType, typeName, role, category;
    stream.ReadUInt(data.m_id).ReadInt(data.m_position);
    stream.ReadString(plmType).ReadString(typeName).ReadString(role).ReadString(category);
    data.m_metaData = {plmType, typeName, role, category};
    ReadList(stream, [&] {
        SynchInfo& element = data.m_elements.emplace_back();
        element.synchronizable = ReadFlag(stream.ReadAny(element.stamp));
        std::uint16_t status = 0;
        stream.ReadUShort(status);
        element.status = QORPLMSynchroStatus{status};
    });
    ReadPrivateAttributes(stream, data.m_private);
    ReadList(stream, [&] { ReadDomain(stream, data.m_domains.emplace_back()); });
    ReadList(stream, [&] { ReadValues(stream, data.m_attributes[ReadText(stream)]); });
    if (stream.Failed() || stream.GetBytesLeft() != 0)
        return E_FAIL;

    *this = std::move(data);
    return S_OK;
}

std::vector<QORUnicodeString> QORPLMSemanticRelationData::GetUnicodeDump() const
{
    const auto number = QORUnicodeString::FromNumber;
    std::vector<QORUnicodeString> lines{"IDRel=" + number(m_id) + " MetaData=" + m_metaData.ToString() + " LinkedIDRel="
                                        + number(m_private.linkedId) + " Position=" + number(m_position)};
    for (const SynchInfo& element : m_elements)
        lines.push_back("   Stamp=" + element.stamp.GetString()
                        + " Status=" + number(static_cast<int>(element.status)));
    return lines;
}

QORPLMSemanticRelation::QORPLMSemanticRelation(QORPLMID target, QORPLMSemanticRelationData data)
    : m_own{std::move(target), std::move(data)}
{
}

QORPLMSemanticRelation::QORPLMSemanticRelation(const QORPLMSemanticRelation& other)
    : m_own(other.m_own)
    , m_context(other.m_context ? std::make_unique<Half>(*other.m_context) : nullptr)
{
}

QORPLMSemanticRelation& QORPLMSemanticRelation::operator=(const QORPLMSemanticRelation& other)
{
    if (this != &other) {
        m_own = other.m_own;
        m_context = other.m_context ? std::make_unique<Half>(*other.m_context) : nullptr;
    }
    return *this;
}

varnholt::OwnedSemanticRelations::~OwnedSemanticRelations()
{
    for (const QORPLMSemanticRelation* relation : *this)
        delete relation;
}
