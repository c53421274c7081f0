/*
 * Rebuilds the links of a factory from a stream. The order is fixed: header, bundles with their
 * links, contextual links, the remaining links, then the container table. Every stored link goes
 * through ReadLink, which checks the record, completes its target and makes an invalid link, a
 * placeholder in duplication mode, or a real link with a virtual source. The version in the header
 * decides which fields are read. A failure stops the reading and leaves in the factory what was
 * made before it.
 */
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxInvalidLink.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkImpl.h"
#include "varnholt/links/persistence/LinkHandlesFormat.h"
#include "varnholt/links/persistence/QORTyxTicketStream.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/table_streams/QORContainerTable.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include <algorithm>
#include <limits>

using namespace varnholt::link_handles;

namespace {

// In the oldest layout the id, index, stamp and container id take 16 bytes, which leaves 8 for an
// empty name and an empty display name.
constexpr std::size_t kSmallestRecord = 24;
// A four-byte id and a four-byte link count.
constexpr std::size_t kSmallestBundle = 8;

// Only reports, and only while checks are enabled; what happens next is up to the caller.
void ReportInDevelopment(const char* problem, const char* expected)
{
    if (QORTyxLinkError::CheckEnabled()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Internal, QORUnicodeString("'Link Handles' stream access failure : ") + problem, expected,
            {}, QORTyxLinkError::Check::Development);
    }
}

// An inconsistency is not a failure by itself: the checker's verdict on the component is returned.
// Recovery, when activated, runs before the consistency is judged.
[[nodiscard]] HRESULT CheckAgainstRelations(QORTyxComponentLinkTable& table)
{
    if (QORTyxComponentRecovery::_Activated())
        QORTyxComponentRecovery::CheckRelationsHaveValidLinks(&table);
    const QORTyxComponentRelationTable* const relations = table.GetRelationTable();
    if (relations && FAILED(relations->CheckLinksAndRelationsConsistency()))
        return QORTyxLinkPLMChecker::CheckPointingComponent(table.ComponentId());
    return S_OK;
}

}  // namespace

namespace varnholt {

class LinkHandlesReader {
public:
    LinkHandlesReader(QORTyxLinkFactory& factory, QORIQuvBinaryStream& stream, bool duplicationMode,
                      QORTyxComponentLinkTable* table)
        : m_factory(factory)
        , m_stream(&stream)
        , m_table(table)
        , m_duplicationMode(duplicationMode)
    {
    }

    [[nodiscard]] HRESULT Read()
    {
        QOR_RETURN_IF_FAILED(ReadHeader());
        QOR_RETURN_IF_FAILED(ReadBundles());
        if (m_version >= WithContextualLinks)
            QOR_RETURN_IF_FAILED(ReadContextualLinks());
        // These are the links of no bundle and no contextual link. A link read above must not come
        // again here, as CheckRecord refuses an id that the factory already knows.
        QOR_RETURN_IF_FAILED(ReadLinks(0));

        std::uint32_t containerCount = 0;
        QOR_RETURN_IF_FAILED(m_stream.ReadUInt(containerCount).GetResult());
        // With a count of 0 the owner is not asked for its table; without a table the rest of the
        // stream is left unread.
        QORContainerTable* const containers = containerCount ? m_factory.m_owner.GetContainerTable() : nullptr;
        return containers ? containers->UnMarshalling(containerCount, m_stream) : S_OK;
    }

private:
    [[nodiscard]] HRESULT ReadHeader()
    {
        // The byte order has to be known before the version, the first number wider than a byte.
        if (m_stream.ReadEndian().Failed()) {
            ReportInDevelopment("Endian flag cannot be extracted !!!", "SUCCEEDED(hr)");
            return m_stream.GetResult();
        }
        std::array<std::uint8_t, kMagic.size()> magic{};
        if (m_stream.ReadBytes(magic.data(), magic.size()).Failed() || magic != kMagic) {
            ReportInDevelopment("Stream format not supported !!!", "0");
            return E_FAIL;
        }
        if (m_stream.ReadUShort(m_version); m_version > Current) {
            ReportInDevelopment("\r\t STREAM VERSION HAS CHANGED. THE CURRENT DATA IS NO MORE READABLE.",
                                "acceptForwardVersion || streamVersion <= GetCurrentVersion()");
        }
        return m_stream.GetResult();
    }

    // Restores each bundle under its stored id, since kings refer to bundles by id. The ids have
    // to increase and must not pass `positions`.
    [[nodiscard]] HRESULT ReadBundles()
    {
        std::uint32_t positions = 0;
        std::uint32_t unusedLinkCount = 0;
        const std::optional<std::uint32_t> count =
            m_stream.ReadUInt(positions).ReadUInt(unusedLinkCount).ReadCount(kSmallestBundle);
        for (std::uint32_t i = 0; i < count.value_or(0); ++i) {
            std::uint32_t id = 0;
            QOR_RETURN_IF_FAILED(m_stream.ReadUInt(id).GetResult());
            // Also refuses 0 and an id that comes twice: after bundle 4, another 4 fails on 4 <=
            // 4.
            if (id <= m_factory.m_bundlePositions || id > positions)
                return E_FAIL;
            // CreateBundle is to give the number after m_bundlePositions. For the ids 2 and 4 it
            // is set to 1 and then to 3.
            m_factory.m_bundlePositions = id - 1;
            m_factory.CreateBundle();
            QOR_RETURN_IF_FAILED(ReadLinks(id));
        }
        QOR_RETURN_IF_FAILED(m_stream.GetResult());
        // Higher ids that were given once are not given again: with 4 read last and 5 positions,
        // the next bundle is 6.
        m_factory.m_bundlePositions = std::max(m_factory.m_bundlePositions, positions);
        return S_OK;
    }

    [[nodiscard]] HRESULT ReadContextualLinks()
    {
        // Each contextual link holds three whole records, so at least 72 bytes.
        const std::optional<std::uint32_t> count = m_stream.ReadCount(3 * kSmallestRecord);
        for (std::uint32_t i = 0; i < count.value_or(0); ++i) {
            std::array<QORTyxLinkInterface*, 3> members{};
            for (QORTyxLinkInterface*& member : members)
                QOR_RETURN_IF_FAILED(ReadLink(0, member));
            const auto [consumer, context, input] = members;
            m_factory.CreateContextualLink(*consumer, *context, *input,
                                           QORTyxContextualLink::CreationContext::Unstreamed);
        }
        return m_stream.GetResult();
    }

    /// A count, then that many links of a bundle, or of none for the id 0.
    [[nodiscard]] HRESULT ReadLinks(unsigned bundleId)
    {
        std::uint32_t count = 0;
        m_stream.ReadUInt(count);
        // The link itself is not needed here, as the factory has it once ReadLink is done.
        for (QORTyxLinkInterface* link = nullptr; count > 0; --count)
            QOR_RETURN_IF_FAILED(ReadLink(bundleId, link));
        return m_stream.GetResult();
    }

    // The order of the reads is the stored layout. Fields that the version lacks keep the defaults
    // of Record, so a version 3 link counts as an attribute link. The stream's result is looked at
    // once, at the end.
    [[nodiscard]] HRESULT ReadRecord(Record& record)
    {
        m_stream.ReadUInt(record.id).ReadUInt(record.index).ReadSequence(record.name);
        if (m_version >= WithComplementaryData)
            m_stream.ReadSequence(record.complementaryData);
        if (m_version >= WithStampVersion) {
            m_stream.ReadAny(record.stamp.version).ReadAny(record.stamp.value);
        } else {
            // An older stamp is a bare number, which gets the compatibility version to go with it.
            std::int32_t stamp = 0;
            m_stream.ReadInt(stamp);
            record.stamp = {QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility), stamp};
        }
        m_stream.ReadUInt(record.containerId).ReadString(record.displayName);
        if (m_version >= WithRelationId)
            m_stream.ReadUInt(record.relationId).ReadByte(record.synchronizable);
        if (m_version >= WithLinkType)
            m_stream.ReadUInt(record.linkType);
        if (m_version >= WithVOLegacy)
            m_stream.ReadByte(record.voLegacy);
        return m_stream.GetResult();
    }

    [[nodiscard]] HRESULT CheckRecord(const Record& record) const
    {
        // The highest id is refused because ReadLink adds 1 to it, and 4294967295 + 1 would wrap
        // to 0, which is no id.
        if (record.id == 0 || record.id == std::numeric_limits<std::uint32_t>::max())
            return ReportAssertion("_ID != 0");
        if (m_factory.Get(record.id))
            return ReportAssertion("!_aliveTickets.Locate(id)");
        // From version 7 a target has a symbol index or a relation id, not both. Before that the
        // index could also lead to a private part, so both may be set.
        if (m_version >= WithVOLegacy && record.index != 0 && record.relationId != 0)
            return ReportAssertion("!RelationId || !index");
        // The upper bound keeps the cast to QORTyxVOLegacy in CompleteTarget within the known
        // values. A value other than 0 is accepted only for a target without a symbol index.
        if (record.voLegacy > static_cast<std::uint8_t>(QORTyxVOLegacy::TargetInContext)
            || (record.voLegacy != 0 && record.index != 0))
            return ReportAssertion(
                "!(_Relation && _Symbol) && !((_voLegacy != QORTyxUniversalLinkImpl::VO_None) && _Symbol)");
        return S_OK;
    }

    /// Before version 7 the part of a name that lies in a component was stored with the link table.
    [[nodiscard]] HRESULT CompleteTarget(QORTyxUniversalLinkImpl& target, Record& record) const
    {
        if (m_version < WithVOLegacy) {
            const auto privatePart =
                QORTyxUniversalLinkImpl::Ref::Adopt(m_factory.m_owner.GetPrivatePartIntentFromPLOTimes(record.index));
            if (!privatePart)
                return S_OK;
            // Once its private part is merged in, the target must be left with no symbol index.
            record.index = target.MergeFrom(*privatePart);
            if (record.index != 0)
                return ReportAssertion("!index");
        } else {
            target.SetVOLegacy(static_cast<QORTyxVOLegacy>(record.voLegacy));
        }
        if (m_version >= WithRelationId)
            target.SetRegistrationValue(record.relationId);
        return S_OK;
    }

    // Registers a stream ticket instead of a real link, as CreatePlaceholder does, but adds no
    // persistent count to the symbol. Without a solver, the name and the complementary data stay
    // unset.
    QORTyxLinkInterface* MakePlaceholder(QORTyxUniversalLinkImpl& target, Record& record)
    {
        QORTyxTicketStream::Content content{.relationId = target.GetRegistrationValue()};
        if (const QORLinkSolver_var solver = target.GetSymbolAndSolver(m_factory, content.symbol)) {
            // Cannot fail: the parts of a name read fit it again.
            static_cast<void>(solver->GetPrivatePartPersistency(content.name));
            // Cannot fail: a solver made from a stored record packs its parts again.
            static_cast<void>(solver->GetComplementaryULRData(content.complementaryData.emplace()));
        }
        m_factory.Register(std::make_unique<QORTyxTicketStream>(record.id, m_factory, std::move(record.stamp),
                                                                target.GetVOLegacy(), std::move(content)),
                           QORTyxLinkFactory::LCS::UnstreanOnly);
        return m_factory.Get(record.id);
    }

    [[nodiscard]] HRESULT ReadLink(unsigned bundleId, QORTyxLinkInterface*& link)
    {
        Record record;
        QOR_RETURN_IF_FAILED(ReadRecord(record));
        QOR_RETURN_IF_FAILED(CheckRecord(record));
        // Ids given later must not meet a stored one: after id 7 the next is at least 8.
        m_factory.m_nextId = std::max(m_factory.m_nextId, record.id + 1);

        // The name is copied, not moved, because an invalid link below still needs it.
        const QORTyxUniversalLinkImpl::Ref target = QORTyxUniversalLinkImpl::CreateStoredUniversalLink(
            record.index, record.name, std::move(record.complementaryData));
        QOR_RETURN_IF_FAILED(CompleteTarget(*target, record));
        // A target that does not resolve costs only this link: an invalid link takes its id and
        // the reading goes on.
        if (!target->IsValidFor(m_factory)) {
            // The file names no symbol of that index, or a name that does not read: its link table is damaged,
            // since every link that a save writes names a symbol that it writes too.
            if (!m_duplicationMode)
                ReportLinkWithoutTarget(m_factory.GetDocument().StorageName());
            link = QORTyxInvalidLink::Create(record.id, m_factory, record.index, std::move(record.name),
                                             QORTyxSynchroStamp::Unsynchronized(), nullptr, target->GetVOLegacy(),
                                             QORTyxLinkFactory::LCS::UnstreamedLink);
            return S_OK;
        }
        if (m_duplicationMode) {
            link = MakePlaceholder(*target, record);
            return S_OK;
        }

        const auto source = QORMakeRef<QORTyxLinkVirtualSource>(record.containerId, std::move(record.displayName),
                                                                record.synchronizable != 0, bundleId, record.linkType);
        HRESULT result = E_FAIL;
        QORTyxLinkImpl* const made = QORTyxLinkImpl::CreateRead(record.id, m_factory, *target, m_table, *source,
                                                                std::move(record.stamp), &result);
        // CreateRead may give no link; its result then goes to the caller with the null.
        if (made)
            made->UpgradeSynchroStamp();
        link = made;
        return result;
    }

    QORTyxLinkFactory& m_factory;
    QORFepStreamHelper m_stream;
    QORTyxComponentLinkTable* m_table;
    std::uint16_t m_version = 0;
    bool m_duplicationMode;
};

}  // namespace varnholt

HRESULT QORTyxLinkFactory::UnstreamLinkHandles(QORIQuvBinaryStream& stream, bool duplicationMode,
                                               QORTyxComponentLinkTable* table)
{
    QOR_RETURN_IF_FAILED(varnholt::LinkHandlesReader(*this, stream, duplicationMode, table).Read());

    // Only the authoring stream holds all the links of its component.
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(m_owner.GetDocument());
    // Without a table, or when a descriptor shows another format, the relations are not checked
    // and a complete read is enough.
    return table && (!descriptor || descriptor->HasAuthoringFormat()) ? CheckAgainstRelations(*table) : S_OK;
}
