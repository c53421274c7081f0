/*
 * Writes the valid relations of a component to a named stream and reads them back. The stream
 * holds an endian flag, magic bytes, a version, marked records and an end mark. Export starts the
 * stream at the first valid relation; Close then ends it, or removes the stream of that name when
 * none was started. Import checks the header, then loops over the records until the end mark, with
 * the version choosing how the data of a relation are read. Open has to come before Export, as it
 * resets the state that Export and Close share.
 */
#include "varnholt/relations/formats/QORTyxRelationalStream.h"

#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

#include <array>

using namespace varnholt;
using Relation = QORTyxRelationInterface;

namespace {

// StartStream writes these values and ReadHeader and ReadRecords compare against them, so changing
// one makes the existing streams unreadable.
constexpr std::array<std::uint8_t, 3> kMagic = {'#', '*', 'R'};
constexpr std::uint16_t kOlderVersion = 1;
// Both the version written and the one that makes ReadRecords choose ImportSR. A new number needs
// its own case in ReadHeader and ReadRecords.
constexpr std::uint16_t kVersion = 2;
constexpr std::uint8_t kRecordMark = 'R';
constexpr std::uint8_t kEndMark = 'e';

/// The versions of the properties in a record of the older stream, each named by what it adds.
enum PropertiesVersion : std::uint16_t { Stamps = 1, LinkedId = 2, ContextualRole = 3, UnusedWord = 4, Statuses = 5 };

// Only reports. It returns nothing, and Export writes the relation all the same.
void ReportCorruption(const Relation& relation)
{
    const Relation* const input = relation.GetInputRelation();
    if (relation.GetContextualType() == Relation::Context
        && (!input || input->GetLifeCycleState() != Relation::Valid)) {
        ReportMustFix("DATA ARE CORRUPTED - Contextual relation without valid input !",
                      "(QORTyxRelationInterface::Valid == (Input ? Input->GetLifeCycleState() : "
                      "QORTyxRelationInterface::Garbaged))",
                      relation);
    }
    // An input relation is expected to have exactly one context: none is reported, and so are two.
    if (relation.GetContextualType() == Relation::Input && relation.GetContextRelations()->Size() != 1)
        ReportMustFix("DATA ARE CORRUPTED - Input relation without valid context !",
                      "(1 == (Iterator ? Iterator->Size() : 0))", relation);
    if (!relation.Properties().HasSameCardinality(relation.GetPointedComponentOnBuild())) {
        ReportMustFix("DATA ARE CORRUPTED - The cardinality is not the same between CID and SRData !",
                      "Properties->HasSameCardinality(BuildSpec)", relation);
    }
}

// Reads in the order in which StartStream writes: endian flag, magic, version. The flag comes
// first because the numbers after it depend on the byte order. On success the version is 1 or 2,
// which ReadRecords relies on.
[[nodiscard]] HRESULT ReadHeader(VirtualStream& stream, std::uint16_t& version)
{
    if (stream.ReadEndian().Failed()) {
        ReportMustFix("'Relational' stream access failure : Endian flag cannot be extracted !!!", "SUCCEEDED(RC)");
        return stream.GetResult();
    }

    std::array<std::uint8_t, kMagic.size()> magic{};
    QOR_RETURN_IF_FAILED(stream.ReadBytes(magic.data(), magic.size()).GetResult());
    if (magic != kMagic) {
        ReportMustFix("'Relational' stream access failure : Stream format not supported !!!", "0");
        return E_FAIL;
    }

    QOR_RETURN_IF_FAILED(stream.ReadUShort(version).GetResult());
    if (version != kOlderVersion && version != kVersion) {
        ReportMustFix("'Relational' stream access failure : Stream version not supported !!!",
                      "(oVersion == 1 || oVersion == 2)");
        return E_FAIL;
    }
    return S_OK;
}

/// Data that cannot be read or understood stay empty: the record is kept, and the import of the list refuses it.
[[nodiscard]] HRESULT ImportSR(VirtualStream& stream, QORPLMSemanticRelationData& data)
{
    if (QORBinary block; SUCCEEDED(stream.ReadBinary(block).GetResult()))
        static_cast<void>(data.Unmarshalling(block));
    return S_OK;
}

// Reads the fields one by one, where version 2 of the stream has a single block. The type name is
// not in these records, so it comes from the caller.
[[nodiscard]] HRESULT ImportSRForDownwardCompatibility(VirtualStream& stream, const QORUnicodeString& typeName,
                                                       QORPLMSemanticRelationData& data)
{
    QORUnicodeString role;
    QORUnicodeString category;
    std::uint16_t version = 0;
    QOR_RETURN_IF_FAILED(stream.ReadString(role).ReadString(category).ReadUShort(version).GetResult());
    // This version belongs to the properties of one record and runs from 1 to 5. It is not the
    // version of the stream, which is 1 whenever this is called.
    if (version < Stamps || version > Statuses) {
        if (QORTyxLinkError::CheckEnabled()) {
            QORTyxLinkError::QORTyxBrokenContratMustFix(
                QORTyxLinkError::Internal,
                "Relation Properties stream access failure : Stream version no more supported !!!",
                "StreamVersion >= 1 && StreamVersion <= 5", {}, QORTyxLinkError::Check::Development);
        }
        return E_FAIL;
    }

    std::uint32_t id = 0;
    // An unreadable count becomes a depth of 0. The failure itself is left to the result returned
    // at the end.
    const std::uint32_t depth = stream.ReadUInt(id).ReadCount(sizeof(std::uint32_t)).value_or(0);
    data = {id, {typeName, "", role, category}, depth, 0};
    for (int index = 0; index < data.GetPathLength(); ++index) {
        std::uint32_t stamp = 0;
        std::uint16_t code = 0;
        stream.ReadUInt(stamp);
        // The status codes came last, with version 5, but lie next to each stamp. In an older
        // record the code stays 0, and that is what gets converted.
        if (version >= Statuses)
            stream.ReadUShort(code);
        // Cannot fail: the index lies in the path.
        static_cast<void>(data.SetIndexedSynchInfo(index, false, stamp));
        static_cast<void>(data.SetIndexedSynchStatus(
            index, QORTyxRelationProperties::ToStoredStatus(QORTyxRelationProperties::OccurrenceCode{code})));
    }

    QORPLMSemanticRelationData::PrivateAttributes attributes;
    // Each version keeps the fields of those before it. Version 1 has none of these three, version
    // 3 has the linked identifier and the role, and versions 4 and 5 also have the unused word.
    if (version >= LinkedId)
        stream.ReadUInt(attributes.linkedId);
    if (version >= ContextualRole)
        stream.ReadString(attributes.contextualRole);
    // Read only to step over it, or the next record would start at the wrong place.
    if (std::uint32_t unused = 0; version >= UnusedWord)
        stream.ReadUInt(unused);
    data.SetPrivateAttributes(std::move(attributes));
    // The one check for all the reads since the properties version.
    return stream.GetResult();
}

}  // namespace

QORTyxRelationalExportFormat_QORStream::QORTyxRelationalExportFormat_QORStream(QORRef<QORTyxVirtualStorage> storage,
                                                                               QORStorageMode mode,
                                                                               QORUnicodeString name)
    : m_storage(std::move(storage))
    , m_mode(mode)
    , m_name(std::move(name))
{
}

// Closes what an earlier run may have left open, but opens nothing yet: that waits for the first
// valid relation. The storage is tested here because StartStream and Close use it without a test.
HRESULT QORTyxRelationalExportFormat_QORStream::Open()
{
    m_started = false;
    return m_storage ? m_stream.Close() : E_UNEXPECTED;
}

HRESULT QORTyxRelationalExportFormat_QORStream::Export(Relation* first, QORTyxComponentTablesMediator& mediator,
                                                       const QORComponentId&)
{
    for (const Relation* relation = first; relation; relation = relation->GetNextRelation()) {
        if (relation->GetLifeCycleState() != Relation::Valid)
            continue;
        ReportCorruption(*relation);

        std::unique_ptr<QORPLMSemanticRelation> stored;
        // The conversion comes before StartStream, which removes the old stream. If the first
        // valid relation cannot be converted, the stored stream is still untouched.
        QOR_RETURN_IF_FAILED(mediator.GetRelationTable(true)->ToSemanticRelation(*relation, false, stored));
        QOR_RETURN_IF_FAILED(StartStream());
        QOR_RETURN_IF_FAILED(WriteRecord(*stored));
    }
    return S_OK;
}

// Called for each relation, but acts on the first only, so the header is written once.
HRESULT QORTyxRelationalExportFormat_QORStream::StartStream()
{
    if (m_started)
        return S_OK;
    static_cast<void>(m_storage->Remove(m_name));  // or the end of a longer stream would stay
    if (FAILED(m_stream.Open(*m_storage, m_name, m_mode)))
        return E_FAIL;
    // Set only once the stream is open. From here on Close writes the end mark instead of removing
    // the stream.
    m_started = true;
    return m_stream.WriteEndian().WriteBytes(kMagic.data(), kMagic.size()).WriteUShort(kVersion).GetResult();
}

HRESULT QORTyxRelationalExportFormat_QORStream::WriteRecord(const QORPLMSemanticRelation& relation)
{
    using Toolbox = QORPLMIdentificationAccessToolbox;
    // Two writers for the identifier, chosen by a setting. The import calls UnstreamBinary
    // whichever of them made the block.
    const auto streamIdentifier = Toolbox::IsActivated(Toolbox::VersionedIdentifierStream)
                                      ? QORPLMID_STREAM::StreamBinary
                                      : QORPLMID_STREAM_BINARY::Stream;

    // Both blocks are made before the mark is written, so a failure in either leaves no partial
    // record in the stream.
    QORBinary target;
    QORBinary data;
    QOR_RETURN_IF_FAILED(streamIdentifier(relation.GetTargetID(), target));
    QOR_RETURN_IF_FAILED(relation.GetSRData().Marshalling(data));
    return m_stream.WriteByte(kRecordMark).WriteBinary(target).WriteBinary(data).GetResult();
}

HRESULT QORTyxRelationalExportFormat_QORStream::Close()
{
    // Tests and clears the flag in one step, so it is down even if the writes below fail. Call
    // Close once for each Open: a second call would find the flag cleared and remove the finished
    // stream.
    if (!std::exchange(m_started, false)) {
        static_cast<void>(m_storage->Remove(m_name));  // a stream that was never started is not left behind
        return S_OK;
    }
    // ReadRecords accepts a stream only if it reaches this mark, which is how a truncated one is
    // noticed.
    QOR_RETURN_IF_FAILED(m_stream.WriteByte(kEndMark).GetResult());
    return m_stream.Close();
}

// No end mark is written, so a stream cut short here fails on import. The started flag is left for
// the next Open to reset.
void QORTyxRelationalExportFormat_QORStream::Abort()
{
    static_cast<void>(m_stream.Close());  // on the way out of a failure, which is reported below
    ReportAbort("QORStream");
}

QORTyxRelationalImportFormat_QORStream::QORTyxRelationalImportFormat_QORStream(QORRef<QORTyxVirtualStorage> storage,
                                                                               QORStorageMode mode,
                                                                               QORUnicodeString name)
    : m_storage(std::move(storage))
    , m_mode(mode)
    , m_name(std::move(name))
{
}

QORTyxRelationalImportFormat_QORStream::QORTyxRelationalImportFormat_QORStream(QORStorage& storage, QORStorageMode mode,
                                                                               QORUnicodeString name)
    : QORTyxRelationalImportFormat_QORStream(QORTyxVirtualStorage::CreateOnQORStorage(storage), mode, std::move(name))
{
}

HRESULT QORTyxRelationalImportFormat_QORStream::BuildSRList(const QORUnicodeString& typeName)
{
    QOR_ASSERT_TEXT(m_storage, "_Storage");
    VirtualStream stream;
    // Any failure to open counts as a missing stream. OwnList is not called, so GetSRList gives
    // null after a successful Init.
    if (FAILED(stream.Open(*m_storage, m_name, m_mode)) || stream.GetBytesLeft() == 0)
        return S_OK;

    const HRESULT result = ReadRecords(stream, typeName);
    // Records read before the damage are not kept: Init drops the list when this fails.
    if (FAILED(result))
        ReportMustFix("'Relational' import failure - Current import format is QORStream.", "0");
    return result;
}

HRESULT QORTyxRelationalImportFormat_QORStream::ReadRecords(VirtualStream& stream, const QORUnicodeString& typeName)
{
    std::uint16_t version = 0;
    QOR_RETURN_IF_FAILED(ReadHeader(stream, version));

    for (;;) {
        std::uint8_t mark = 0;
        QOR_RETURN_IF_FAILED(stream.ReadByte(mark).GetResult());
        // The end mark is the only good way out. Any other byte is an error, and what follows the
        // end mark is not looked at.
        if (mark != kRecordMark)
            return mark == kEndMark ? S_OK : E_FAIL;

        // Made anew for each record: the target and the data are moved into the relation below,
        // and data that cannot be read must stay empty, not keep values of the record before.
        QORBinary block;
        QORPLMID target;
        QORPLMSemanticRelationData data;
        QOR_RETURN_IF_FAILED(stream.ReadBinary(block).GetResult());
        // The actor sees each target here, so it has to be set before Init, which reads only once.
        QOR_RETURN_IF_FAILED(QORPLMID_STREAM::UnstreamBinary(block, target, GetCompatibilityActor()));
        QOR_RETURN_IF_FAILED(version == kVersion ? ImportSR(stream, data)
                                                 : ImportSRForDownwardCompatibility(stream, typeName, data));
        // The list deletes the relation. It is made by the first record, so a stream with a header
        // and an end mark but no record gives null.
        OwnList().Append(new QORPLMSemanticRelation(std::move(target), std::move(data)));
    }
}
