#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"

using Behavior = FD::FileDescriptionBehavior;
using Serializer = QORTyxStreamDescriptorSerializer;
using Stamps = QORTyxSDModificationStatus;

namespace {

constexpr std::uint16_t kOldestVersion = 2;
constexpr std::uint16_t kVersion = 5;
constexpr const char* kTagOfOlderVersions = "QORTyxStreamDescriptorSerializer";

constexpr int Stamps::*kStoredStamps[] = {
    &Stamps::lastSave, &Stamps::lastLocalSave, &Stamps::lastMemoryStream,
    &Stamps::stamp3,   &Stamps::session,       &Stamps::lastStream,
};

bool ReadMark(QORStreamDefinition& stream)
{
    std::uint8_t byte = 0;
    stream.ReadByte(byte);
    return byte & 1;
}

[[nodiscard]] HRESULT ReadFormat(QORStreamDefinition& stream, QORTyxStreamDescriptorFormat& format)
{
    if (stream.GetStreamVersion() == kVersion) {
        stream.ReadKeyString(format);
        return S_OK;
    }

    QORUnicodeString tag;
    QORUnicodeString name;
    if (!stream.ReadString(tag).Failed() && tag != kTagOfOlderVersions)
        return E_INVALIDARG;
    stream.ReadString(name);
    return QORTyxGetFormatFromString(name, format);
}

}  // namespace

HRESULT Serializer::Serialize(const QORTyxStreamDescriptorObjectImpl& descriptor, QORStreamDefinition& stream)
{
    stream.WriteHeader(kVersion);
    stream.WriteKeyString(descriptor.GetFormat())
        .WriteString(descriptor.GetRole())
        .WriteString(descriptor.GetLateType())
        .WriteString(descriptor.GetPersistencyType())
        .WriteString(descriptor.GetPersistencyName());
    for (const auto stamp : kStoredStamps)
        stream.WriteInt(descriptor.GetModificationStatus().*stamp);

    const QORRef<QORTyxNonZYREXDocumentExt> foreign = QORTyxNonZYREXDocumentExt::Get(descriptor.GetDocument());
    stream.WriteByte(foreign != nullptr);
    if (foreign) {
        const QORTyxNonZYREXDocumentExt::State& state = foreign->GetState();
        stream.WriteUInt(static_cast<std::uint32_t>(state.referenceTime))
            .WriteString(state.projectedFilePath)
            .WriteByte(state.systemProjection)
            .WriteByte(state.dirtyPropagated);
    }

    Behavior kind{};
    const bool hasKind = descriptor.GetExtendedKind(kind);
    if (descriptor.IsExtended())
        stream.WriteByte(hasKind);
    if (hasKind)
        stream.WriteByte(static_cast<std::uint8_t>(kind));
    if (hasKind && kind == Behavior::Reference && foreign)
        stream.WriteString(foreign->GetState().localStoragePath);
    return stream.GetResult();
}

HRESULT Serializer::Deserialize(QORStreamDefinition& stream)
{
    m_record.reset();
    stream.ReadHeader();
    const std::uint16_t version = stream.GetStreamVersion();
    if (stream.Failed())
        return E_FAIL;
    if (version < kOldestVersion || version > kVersion)
        return E_INVALIDARG;

    Record record;
    QORTyxStreamDescriptorFormat format;
    QORUnicodeString role;
    QORUnicodeString persistencyName;
    QOR_RETURN_IF_FAILED(ReadFormat(stream, format));
    stream.ReadString(role).ReadString(record.lateType).ReadString(record.persistencyType).ReadString(persistencyName);
    record.key = {format, std::move(role), std::move(persistencyName)};
    ReadState(stream, record);
    if (std::uint32_t unused = 0; version < kVersion)
        stream.ReadUInt(unused);
    if (stream.Failed())
        return E_FAIL;

    m_record = std::move(record);
    return S_OK;
}

void Serializer::ReadState(QORStreamDefinition& stream, Record& record)
{
    for (const auto stamp : kStoredStamps)
        stream.ReadInt(record.stamps.*stamp);

    if (ReadMark(stream)) {
        ForeignData& foreign = record.foreign.emplace(ForeignData{});
        stream.ReadUInt(foreign.referenceTimeStamp).ReadString(foreign.projectedFilePath);
        foreign.projected = ReadMark(stream);
        foreign.dirty = ReadMark(stream);
    }

    const bool isExtended =
        record.key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring && record.key.GetRole() == tyx_cst().EXTENDED;
    if (!isExtended || !ReadMark(stream))
        return;
    std::uint8_t kind = 0;
    stream.ReadByte(kind);
    record.extendedKind = static_cast<Behavior>(kind);
    if (record.extendedKind == Behavior::Reference && record.foreign)
        stream.ReadString(record.foreign->localStoragePath);
}

const QORTyxLoadableDataUniqueKey& Serializer::GetKey() const
{
    QOR_ASSERT_TEXT(m_record, "_HasBeenDeserializedWithSuccess");
    return m_record->key;
}

HRESULT Serializer::ApplyTo(QORTyxStreamDescriptorObjectImpl& descriptor)
{
    if (!m_record) {
        QOR_CHECK_TEXT(false, "_HasBeenDeserializedWithSuccess");
        return E_FAIL;
    }
    const Record record = std::move(*m_record);
    m_record.reset();

    const QORUnicodeString& persistencyType = descriptor.GetPersistencyType();
    const bool samePersistency =
        record.persistencyType.IsEmpty() || persistencyType.IsEmpty() || record.persistencyType == persistencyType;
    if (!QOR_CHECK_TEXT(record.key == descriptor.GetKey() && record.lateType == descriptor.GetLateType()
                            && samePersistency,
                        "_Key == key && _LateType == LateType && _PersistencyType == PersistencyType"))
        return E_FAIL;

    descriptor.SetModificationStatus(record.stamps);
    if (descriptor.HasAuthoringFormat())
        descriptor.SetSynchroStamp(record.stamps.lastStream);
    const HRESULT result = record.foreign ? ApplyForeignData(*record.foreign, descriptor.GetDocument()) : S_OK;
    if (record.extendedKind)
        descriptor.SetExtendedKind(*record.extendedKind, false);
    return result;
}

HRESULT Serializer::ApplyForeignData(const ForeignData& foreign, QORDocument* document)
{
    const QORRef<QORTyxNonZYREXDocumentExt> extension = QORTyxNonZYREXDocumentExt::Get(document);
    if (!extension)
        return E_FAIL;
    extension->SetState({
        .projectedFilePath = foreign.projectedFilePath,
        .localStoragePath = foreign.localStoragePath,
        .referenceTime = foreign.referenceTimeStamp,
        .dirtyPropagated = foreign.dirty,
        .systemProjection = foreign.projected,
    });
    return S_OK;
}
