/*
 * Saves the links of a factory into one named stream of the virtual storage. StreamLinkHandles
 * opens that stream, or removes it when no ticket is alive, and WriteLinkHandles runs a fresh
 * LinkHandlesWriter over it. Write puts down a header, then the bundles, the contextual links, the
 * loose links and the container table. The contextual pass has to run ahead of the loose one,
 * because it fills the set that tells which links are already recorded. WriteLink gives each link
 * the same record layout in all three link sections, and that layout depends on the stream
 * version.
 */
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/persistence/LinkHandlesFormat.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/table_streams/QORContainerTable.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <unordered_set>

using namespace varnholt::link_handles;

namespace varnholt {

/// The stream's failure sticks, so the steps do not test each write.
class LinkHandlesWriter {
public:
    LinkHandlesWriter(const QORTyxLinkFactory& factory, QORIQuvBinaryStream& stream)
        : m_factory(factory)
        , m_stream(&stream)
    {
    }

    [[nodiscard]] HRESULT Write()
    {
        // The version goes ahead of the links because the length of a record depends on it:
        // WriteLink adds a byte from WithVOLegacy on.
        m_stream.WriteEndian().WriteBytes(kMagic.data(), kMagic.size()).WriteUShort(m_version);
        m_stream.WriteUInt(m_factory.m_bundlePositions).WriteSize(m_factory.m_aliveTickets.size());
        WriteBundles();
        WriteContextualLinks();
        WriteLooseLinks();
        // WriteLink returns nothing, so an error met in the link sections comes out here, before
        // the container table is given the stream.
        QOR_RETURN_IF_FAILED(m_stream.GetResult());

        QORContainerTable* const containers = m_factory.m_owner.GetContainerTable();
        // A missing or unused table leaves a zero in its place, so the section is never simply
        // absent.
        return containers && !containers->IsUnused() ? containers->Marshalling(m_stream)
                                                     : m_stream.WriteUInt(0).GetResult();
    }

private:
    void WriteBundles()
    {
        m_stream.WriteSize(m_factory.m_bundles.size());
        for (const auto& [id, bundle] : m_factory.m_bundles) {
            QORTyxLinkIterator links = bundle->GetIterator();
            // The count precedes the links, so the iterator has to yield exactly as many links as
            // Size() announces.
            m_stream.WriteUInt(id).WriteInt(links.Size());
            for (const QORTyxLinkInterface* link : links)
                WriteLink(*link);
        }
    }

    // Writes the members as a flat run, three to a contextual link. They are gathered first
    // because the count in front is known only after the overlapping ones are dropped.
    void WriteContextualLinks()
    {
        std::vector<const QORTyxLinkInterface*> members;
        for (const std::unique_ptr<QORTyxContextualLink>& link : m_factory.m_contextualLinks) {
            // This skip comes before CheckIsWhole, which is meant for links that still have
            // something to save.
            if (link->AreAllLinksRemoved())
                continue;
            CheckIsWhole(*link);
            // A link that was declared twice is saved once; the members left over are saved as loose links.
            const std::array<const QORTyxLinkInterface*, 3> three = {link->GetConsumerLink(), link->GetContextLink(),
                                                                     link->GetInputLink()};
            // The set keeps three entries only when the members are distinct and none was taken
            // earlier. If a first link has members a, b, c and a second has c, d, e, the second is
            // left with d and e, so its size is 2 and it is not written here.
            std::unordered_set<const QORTyxLinkInterface*> fresh(three.begin(), three.end());
            std::erase_if(fresh,
                          [&](const QORTyxLinkInterface* member) { return m_inContextualLinks.contains(member); });
            if (fresh.size() == three.size()) {
                members.insert(members.end(), three.begin(), three.end());
                // Only a complete triple is marked as recorded. In the example above d and e stay
                // out of the set, which is what lets WriteLooseLinks pick them up.
                m_inContextualLinks.merge(fresh);
            }
        }

        // Members are only ever added in threes, so the division is exact: 6 members give 2
        // contextual links.
        m_stream.WriteSize(members.size() / 3);
        for (const QORTyxLinkInterface* member : members)
            WriteLink(*member);
    }

    // A member with a bundle is refused because WriteBundles records the links of bundles, and the
    // link would then appear in two sections. The null test stands first since the bundle tests
    // dereference the members.
    static void CheckIsWhole(const QORTyxContextualLink& link)
    {
        const auto refuse = [&](const char* reason, const char* expected) {
            QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage, reason, expected, link);
        };
        if (link.IsNull())
            refuse("The contextual link is partially removed", "!pContextualLink->IsNull()");
        if (link.GetConsumerLink()->GetBundle())
            refuse("The consumer link belongs to a bundle", "!pConsumerLinkI->GetBundle()");
        if (link.GetContextLink()->GetBundle())
            refuse("The context link belongs to a bundle", "!pContextLinkI->GetBundle()");
        if (link.GetInputLink()->GetBundle())
            refuse("The input link belongs to a bundle", "!pInputLinkI->GetBundle()");
    }

    // Writes what neither of the earlier sections took. The context check runs on each valid link,
    // including those that are then left out.
    void WriteLooseLinks()
    {
        std::vector<const QORTyxLinkInterface*> loose;
        for (const QORTyxLinkInterface* link : m_factory.GetIterator(QORTyxLinkFilters::State::Valid)) {
            CheckHasContextIfNeeded(*link);
            if (!link->GetBundle() && !m_inContextualLinks.contains(link))
                loose.push_back(link);
        }
        m_stream.WriteSize(loose.size());
        for (const QORTyxLinkInterface* link : loose)
            WriteLink(*link);
    }

    // Reports an attribute link that hangs on a PRDCTXLINK component without having a contextual
    // link. The component is looked up in session only, so nothing is reported for one that is not
    // there.
    static void CheckHasContextIfNeeded(const QORTyxLinkInterface& link)
    {
        const QORTyxLinkSource* const source = link.GetSource();
        if (!source || source->GetType() != QORTyxLinkSource::kAttributeLink || link.GetContextualLink()
            || !link.GetLinkTable() || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::BLOBBEDCTX_SaveIntegrity))
            return;
        const QORBaseUnknown* const component = link.GetLinkTable()->ComponentId().GetObjectInSession();
        if (component && component->IsAKindOf("PRDCTXLINK")) {
            QORTyxLinkError::QORTyxBrokenContratMustFix(
                QORTyxLinkError::Usage, "Link should be associated to a contextual link",
                "!(component->IsAKindOf(\"PRDCTXLINK\") && !pContextualLink)", link);
        }
    }

    // Collects the parts of a record that can fail before WriteLink writes a single field, so a
    // link that cannot be described leaves no half record behind.
    [[nodiscard]] HRESULT Describe(const QORTyxLinkInterface& link, Record& record) const
    {
        if (m_version < WithVOLegacy && link.GetLinkTable() && link.GetLinkTable()->GetRelationTable())
            return ReportAssertion("(!(CLT && CLT->GetRelationTable()))");
        QOR_RETURN_IF_FAILED(link.GetPersistentName(record.index, record.name));
        QOR_RETURN_IF_FAILED(link.GetComplementaryULRData(record.complementaryData));
        // The display name is optional: failing to get it saves an empty name and does not fail
        // the link.
        if (FAILED(link.GetDisplayName(record.displayName)))
            record.displayName.Clear();
        return S_OK;
    }

    void WriteLink(const QORTyxLinkInterface& link)
    {
        if (m_stream.Failed())
            return;
        // Saving changes the symbol here: it takes over the relation id of its link, even if the
        // link then turns out not to be describable.
        if (QORSymbolProperty* symbol = link.GetSymbol())
            symbol->SetRelationId(link.GetRelationId());
        Record& record = m_scratch;
        // The record is shared between links, and GetDisplayName may succeed without setting the
        // name, as QORTyxTicketStream does with S_FALSE. Without this line such a link would be
        // saved under the name of the previous one.
        record.displayName.Clear();
        // Handing the error to the stream makes the following WriteLink calls return at once and
        // lets Write report it.
        if (const HRESULT result = Describe(link, record); FAILED(result))
            return m_stream.FailWrite(result);

        // The order of the fields from here on is the file format.
        m_stream.WriteUInt(link.GetId())
            .WriteUInt(record.index)
            .WriteSequence(record.name)
            .WriteSequence(record.complementaryData);
        m_stream.WriteAny(link.GetSynchroStamp().version).WriteAny(link.GetSynchroStamp().value);
        m_stream.WriteUInt(link.GetContainerId()).WriteString(record.displayName);
        m_stream.WriteUInt(link.GetRelationId())
            .WriteByte(link.IsSynchronizable())
            .WriteUInt(link.GetPointingLinkType());
        // Older versions must not get this byte, or the next record would start one byte later
        // than their layout says.
        if (m_version >= WithVOLegacy)
            m_stream.WriteByte(static_cast<std::uint8_t>(link.GetVOLegacy()));
    }

    const QORTyxLinkFactory& m_factory;
    QORFepStreamHelper m_stream;
    // Read once per writer, so the header and all the records agree on one version.
    const std::uint16_t m_version = static_cast<std::uint16_t>(QORTyxLinkFactory::GetStreamVersion());
    // Filled by WriteContextualLinks and read by WriteLooseLinks. The pointers are only compared
    // here, not owned.
    std::unordered_set<const QORTyxLinkInterface*> m_inContextualLinks;
    Record m_scratch;  // keeps its buffers from link to link
};

}  // namespace varnholt

// Picks the format for the release that is being saved for. With save back on, version 6 release
// 416 gives WithStampVersion, while version 6 release 417 gives Current, as does a save with save
// back off.
int QORTyxLinkFactory::GetStreamVersion()
{
    constexpr int kFirstReleaseWithVOLegacy = 417;
    int version = 0;
    int release = 0;
    // The call has to stay first in the condition, since it fills the version and release tested
    // after it.
    const bool isOlder =
        QORTyxIsQORBack(version, release) != QORSaveBack::Off && version == 6 && release < kFirstReleaseWithVOLegacy;
    return isOlder ? WithStampVersion : Current;
}

HRESULT QORTyxLinkFactory::WriteLinkHandles(QORIQuvBinaryStream& stream)
{
    return varnholt::LinkHandlesWriter(*this, stream).Write();
}

HRESULT QORTyxLinkFactory::StreamLinkHandles(QORTyxVirtualStorage& storage)
{
    const QORUnicodeString& name = QORLnkConstants().linkHandlesStream;
    // Removing the stream keeps the records of an earlier save from outliving the last link.
    // S_FALSE tells the caller that nothing was written, yet still counts as success.
    if (m_aliveTickets.empty()) {
        static_cast<void>(storage.Remove(name));  // fails only when absent, or when the save's writes fail too
        return S_FALSE;
    }

    varnholt::VirtualStream stream;
    QOR_RETURN_IF_FAILED(stream.Open(storage, name, STGM_READWRITE));
    QOR_RETURN_IF_FAILED(WriteLinkHandles(*stream.GetStream()));
    // Reached only after a complete write, and a failure to close is a failure of the save.
    return stream.Close();
}
