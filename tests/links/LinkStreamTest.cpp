/*
 * Tests the binary form in which a link factory stores its links. Some tests build links through
 * the fixture, write them and read them back, into a separate table or by reopening saved
 * documents; others assemble streams by hand from Header, OldRecord and Record7, to reach old
 * versions and damaged input. After the header come the bundles with their links, the contextual
 * links from version 2 on, the loose links and the containers, each group led by its count.
 */
#include "LinkTest.h"
#include "support/StoredBytes.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

namespace varnholt::test {
namespace {

using namespace stored;

class LinkStreamTest : public LinkTest {
protected:
    std::string Written() const
    {
        QORWQuvBinaryStream stream;
        EXPECT_EQ(Factory().WriteLinkHandles(*stream.GetStream()), S_OK);
        return std::string(AsChars(stream.GetMemoryBytes()));
    }

    void TearDown() override
    {
        DropTable();
        LinkTest::TearDown();
    }

    void DropTable()
    {
        // The member is null before remove runs, while the temporary holds the table until the
        // call ends. A second call does nothing, so Read and TearDown can both call this.
        if (m_table)
            std::exchange(m_table, nullptr)->remove();
    }

    /// Reads into a link table of its own, whose factory is `Loaded()`.
    HRESULT Read(const std::string& bytes, bool duplicationMode = false)
    {
        // With a fresh table for each call, ids from an earlier read cannot count as repeated.
        // Links taken from the former Loaded() must not be used after this.
        DropTable();
        m_table = QORMakeRef<QORDocumentProperty>(*m_assembly, true);
        const auto stream = QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size());
        return Loaded().UnstreamLinkHandles(*stream, duplicationMode, nullptr);
    }

    QORTyxLinkFactory& Loaded() const { return *m_table->GetLinkFactory(true); }

    RecordingSource& PointInBundle(const char* attribute, unsigned& bundleId)
    {
        RecordingSource& source = NewSource(attribute);
        // The source keeps the address, so the variable must live as long as the source; the
        // callers pass elements of m_bundleIds for that. Two sources with the same variable share
        // a bundle, as left and right do below.
        source.bundleId = &bundleId;
        return Point(source, m_first);
    }

    /// A line for each valid link.
    std::vector<std::string> Describe() const
    {
        // A line reads like "2 left bundle 2 stamped": id, display name, then the parts that
        // apply. The number after "member" is the subtype within the contextual link.
        std::vector<std::string> lines;
        for (QORTyxLinkInterface* link : Factory().GetIterator(QORTyxLinkFilters::State::Valid)) {
            QORUnicodeString name;
            EXPECT_EQ(link->GetDisplayName(name), S_OK);
            std::string line = std::to_string(link->GetId()) + " " + name.ToStdString();
            if (link->GetBundle())
                line += " bundle " + std::to_string(link->GetBundle()->GetId());
            if (link->GetContextualLink())
                line += " member " + std::to_string(static_cast<int>(link->GetContextualLink()->GetSubType(*link)));
            if (link->GetSynchroStamp() != QORTyxSynchroStamp::Unsynchronized())
                line += " stamped";
            lines.push_back(line);
        }
        return lines;
    }

    std::array<unsigned, 2> m_bundleIds{};
    QORRef<QORDocumentProperty> m_table;
};

/// The start of a stream, up to its bundles.
std::string Header(unsigned version, std::uint32_t bundlePositions = 0)
{
    // The mark takes five bytes, so the version sits at offset 5. bundlePositions is the highest
    // bundle id allowed, and a new bundle gets the number after it: with 3, CreateBundle gives 4,
    // even if only bundle 2 was read.
    return "\1#*LH" + U16(version) + U32(bundlePositions) + U32(0);
}

/// A link of version 1 to 5 to the document itself.
std::string OldRecord(unsigned version, std::uint32_t id, std::uint32_t index = 0)
{
    // The record grows with the version: 3 adds a number and the byte that makes the link
    // synchronizable, 4 the link type, 5 a second counted text. The 9 is read back as the value of
    // the synchro stamp.
    return U32(id) + U32(index) + Counted("") + (version >= 5 ? Counted("") : "") + U32(9) + U32(0) + Counted("old")
           + (version >= 3 ? U32(0) + "\1" : "") + (version >= 4 ? U32(1) : "");
}

/// A link of version 7 to the document itself, with unset stamps.
std::string Record7(std::uint32_t id, std::uint32_t index, std::uint32_t relationId, std::uint8_t voLegacy)
{
    const std::string unset = "\x0b";
    // A nonzero index excludes both a nonzero relationId and a nonzero voLegacy, or the read
    // fails. voLegacy is the last byte, the one that version 6 lacks; as a string of length one it
    // is kept even when it is 0.
    return U32(id) + U32(index) + Counted("") + Counted("") + unset + unset + U32(9) + Counted("new") + U32(relationId)
           + "\1" + U32(1) + std::string(1, static_cast<char>(voLegacy));
}

TEST_F(LinkStreamTest, BundlesAndContextualLinksRoundTrip)
{
    const LogCapture log;
    PointInBundle("orphan", m_bundleIds[0]);
    EXPECT_EQ(PointInBundle("left", m_bundleIds[1]).link->UpdateSynchroStamp(), S_OK);
    PointInBundle("right", m_bundleIds[1]);
    // The link of the removed bundle stays valid and merely loses its bundle. Ids follow the order
    // of creation, and the garbaged link takes 7, so the list jumps from 6 to 8.
    Factory().RemoveBundle(m_bundleIds[0]);
    MakeContextualLink();
    EXPECT_EQ(Point(NewSource("garbaged"), m_first).link->Garbage(), S_OK);
    Point(NewSource("loose"), m_second);
    const auto expected = ElementsAre("1 orphan", "2 left bundle 2 stamped", "3 right bundle 2", "4 consumer member 0",
                                      "5 context member 1", "6 input member 2", "8 loose");
    EXPECT_THAT(Describe(), expected);
    SaveAs(*m_part, "part.QORPart");
    SaveAs(*m_assembly, "assembly.QORPart");
    const std::string bytes = Written();

    Reopen();
    EXPECT_THAT(Describe(), expected);
    EXPECT_EQ(Written(), bytes);
    EXPECT_EQ(Factory().FindBundle(1), nullptr);
    // Bundle 1 is gone, yet its number is not given again: the stored positions still reach 2, so
    // the next is 3.
    EXPECT_EQ(Factory().CreateBundle()->GetId(), 3u);
    QORTyxLink& left = *Attach(2, "left").link;
    EXPECT_EQ(TargetName(left), "first");
    EXPECT_EQ(StateOf(left), SynchroState::Synchronized);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(LinkStreamTest, ALightDescriptionTellsTheStampOfNowAndRebuildsTheName)
{
    QORTyxLink& link = *Point(NewSource(), m_first).link;
    ASSERT_EQ(link.UpdateSynchroStamp(), S_OK);
    // Taken before the target changes to 5, so the stamp in the description must differ from it.
    // The link itself keeps this stamp, since describing it is no update.
    const QORTyxSynchroStamp stored = link.GetLinkInterface().GetSynchroStamp();
    EXPECT_EQ(S_OK, m_first->SetValue(5));

    QORQuvKeyValueBlock description;
    ASSERT_EQ(link.GetLightDescription(description), S_OK);
    std::vector<std::string> keys;
    for (const auto& entry : description)
        keys.push_back(entry.first.ToStdString());
    EXPECT_THAT(keys, ElementsAre("RelationId", "Id", "synchroStampVersion", "synchroStamp", "index", "StaticTarget",
                                  "FunctionCallId", "FunctionCallFunction", "FunctionCallArg", "ProxyId", "ProxySpecs",
                                  "ProxyValue", "voLegacy"));
    EXPECT_EQ(description["Id"], QORQuvAny(1));
    EXPECT_FALSE(description["synchroStamp"] == stored.value);
    EXPECT_TRUE(description["FunctionCallId"].IsUnset());
    EXPECT_FALSE(description["StaticTarget"].IsUnset());
    EXPECT_EQ(link.GetLinkInterface().GetSynchroStamp(), stored);

    _SEQUENCE_octet lightName;
    int index = -1;
    ASSERT_EQ(link.GetRawPersistency(description, lightName, index), S_OK);
    EXPECT_FALSE(lightName.empty());
    unsigned persistentIndex = 0;
    _SEQUENCE_octet persistentName;
    ASSERT_EQ(link.GetLinkInterface().GetPersistentName(persistentIndex, persistentName), S_OK);
    EXPECT_EQ(index, static_cast<int>(persistentIndex));
}

TEST_F(LinkStreamTest, AnInvalidMemberOfAContextualLinkIsWrittenOnce)
{
    const LogCapture log;
    Feature& neighbour = AddFeature(*m_assembly, "neighbour");
    RecordingSource& invalid = NewSource();
    // A link of an index that the table does not have is made invalid, which is what follows.
    static_cast<void>(QORTyxLink::CreateLink(42, {}, invalid));
    Factory().CreateContextualLink(Point(NewSource(), &neighbour).link->GetLinkInterface(),
                                   invalid.link->GetLinkInterface(),
                                   Point(NewSource(), &neighbour).link->GetLinkInterface());
    Point(NewSource(), &neighbour);

    // If the invalid member were written again among the loose links, its id would come twice, and
    // a repeated id makes the read fail.
    ASSERT_EQ(Read(Written()), S_OK);
    EXPECT_EQ(Loaded().GetIterator(QORTyxLinkFilters::State::Valid).Size(), 4);
}

TEST_F(LinkStreamTest, ReadsTheOlderVersions)
{
    for (unsigned version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        // Version 1 has no group of contextual links, not even a count of 0.
        const std::string noContextualLinks = version >= 2 ? U32(0) : "";
        // One bundle with id 2 holds link 5; one loose link with id 2 and no containers follow.
        // Bundles and links are numbered apart, so both may use 2.
        ASSERT_EQ(Read(Header(version, 3) + U32(1) + U32(2) + U32(1) + OldRecord(version, 5) + noContextualLinks
                       + U32(1) + OldRecord(version, 2) + U32(0)),
                  S_OK);
        ASSERT_TRUE(Loaded().Get(5) && Loaded().Get(2));
        // Before version 4 the record has no link type and 4 is assumed; before version 3 the link
        // is taken as not synchronizable.
        EXPECT_EQ(Loaded().Get(5)->GetPointingLinkType(), version >= 4 ? 1u : 4u);
        EXPECT_EQ(Loaded().Get(5)->IsSynchronizable(), version >= 3);
        EXPECT_EQ(Loaded().Get(5)->GetSynchroStamp(), (QORTyxSynchroStamp{QORQuvAny::FromOctet(1), QORQuvAny(9)}));
        EXPECT_EQ(Loaded().CreateBundle()->GetId(), 4u);
    }
}

TEST_F(LinkStreamTest, RefusesDamagedStreams)
{
    const LogCapture log;
    // The counts of contextual links, loose links and containers, in this order.
    const std::string noLinks = U32(0) + U32(0) + U32(0);
    const auto loose = [](const std::string& records, int count) {
        return Header(5) + U32(0) + U32(0) + U32(count) + records + U32(0);
    };
    // The accepted counterpart of the bundle cases: with 2 positions, id 2 is the highest allowed.
    ASSERT_EQ(Read(Header(5, 2) + U32(1) + U32(2) + U32(0) + noLinks), S_OK);
    // Bundle ids run from 1 to the positions and must ascend, so 2 followed by 1 is refused. Link
    // ids may be neither 0 nor 0xFFFFFFFF. The count 0x7FFFFFFF comes without a single record, so
    // reading must end in a failure.
    const std::pair<const char*, std::string> cases[] = {
        {"other magic", "\1#*XX" + U16(7) + U32(0) + U32(0) + U32(0) + noLinks},
        {"bundle 0", Header(5, 2) + U32(1) + U32(0) + U32(0) + noLinks},
        {"bundle beyond the positions", Header(5, 2) + U32(1) + U32(3) + U32(0) + noLinks},
        {"bundles out of order", Header(5, 2) + U32(2) + U32(2) + U32(0) + U32(1) + U32(0) + noLinks},
        {"bad link in a bundle", Header(5, 1) + U32(1) + U32(1) + U32(1) + OldRecord(5, 0) + noLinks},
        {"id 0", loose(OldRecord(5, 0), 1)},
        {"last id", loose(OldRecord(5, 0xFFFFFFFF), 1)},
        {"repeated id", loose(OldRecord(5, 1) + OldRecord(5, 1), 2)},
        {"count beyond the stream", loose("", 0x7FFFFFFF)},
        {"relation id and index", Header(7) + U32(0) + U32(0) + U32(1) + Record7(1, 3, 2, 0) + U32(0)},
        {"legacy kind and index", Header(7) + U32(0) + U32(0) + U32(1) + Record7(1, 3, 0, 1) + U32(0)},
        {"unknown legacy kind", Header(7) + U32(0) + U32(0) + U32(1) + Record7(1, 0, 0, 0x7F) + U32(0)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_TRUE(FAILED(Read(bytes))) << name;
        EXPECT_TRUE(FAILED(Read(bytes, true))) << name;
    }
    EXPECT_EQ(Read(Header(5, 0xFFFFFFFF) + U32(1) + U32(0xFFFFFFFE) + U32(0) + noLinks), S_OK);
    EXPECT_EQ(Read(Header(7) + U32(0) + U32(0) + U32(1) + Record7(4, 0, 0, 0) + U32(0)), S_OK);
    EXPECT_EQ(Loaded().CreateBundle()->GetId(), 1u);
    EXPECT_TRUE(Loaded().Get(4));
    EXPECT_TRUE(log.Contains("AssertionFailed:!RelationId || !index"));
}

TEST_F(LinkStreamTest, FindsAndOrdersTheLinksOfScatteredIds)
{
    // Unsorted and spread over almost the whole 32-bit range, so neither the order of reading nor
    // a slot for each id can serve the walk and the lookup.
    const std::uint32_t ids[] = {0xFFFFFFF0, 3, 70'000, 5};
    std::string records;
    for (const std::uint32_t id : ids)
        records += OldRecord(5, id);
    ASSERT_EQ(Read(Header(5) + U32(0) + U32(0) + U32(std::size(ids)) + records + U32(0)), S_OK);

    std::vector<unsigned> walked;
    for (QORTyxLinkInterface* link : Loaded().GetIterator(QORTyxLinkFilters::State::Valid))
        walked.push_back(link->GetId());
    EXPECT_THAT(walked, testing::ElementsAre(3u, 5u, 70'000u, 0xFFFFFFF0u));
    for (const std::uint32_t id : ids)
        EXPECT_EQ(Loaded().Get(id)->GetId(), id);
    EXPECT_FALSE(Loaded().Get(4));
    EXPECT_FALSE(Loaded().Get(70'001));
}

TEST_F(LinkStreamTest, TheSaveBackReleaseChoosesTheVersion)
{
    QORIQORBack& saveBack = *QORTyxGetDwcProperty();
    // Version 6 needs the prefix ZYREX, release 6 and a number up to 416 after the R: 416 gives 6,
    // 417 gives 7, and so do V5R21 and V7R1.
    const std::pair<const char*, int> cases[] = {
        {"ZYREXV6R416", 6}, {"ZYREXV6R1", 6}, {"ZYREXV6R417", 7}, {"ZYREXV7R1", 7}, {"ZYREXV5R21", 7},
        {"V6R416", 7},      {"", 7},
    };
    Point(NewSource("loose"), m_second);
    saveBack.SetActive(true);
    for (const auto& [release, version] : cases) {
        SCOPED_TRACE(release);
        EXPECT_EQ(saveBack.SetTargetRelease(release), S_OK);
        EXPECT_EQ(QORTyxLinkFactory::GetStreamVersion(), version);
        const std::string bytes = Written();
        EXPECT_EQ(bytes.substr(5, 2), U16(version));
        ASSERT_EQ(Read(bytes), S_OK);
        EXPECT_TRUE(Loaded().Get(1));
    }
    // A record of version 6 lacks the last byte.
    EXPECT_EQ(saveBack.SetTargetRelease("ZYREXV6R416"), S_OK);
    const std::size_t older = Written().size();
    // The target release stays ZYREXV6R416, but an inactive save back ignores it.
    saveBack.SetActive(false);
    EXPECT_EQ(QORTyxLinkFactory::GetStreamVersion(), 7);
    EXPECT_EQ(Written().size(), older + 1);
}

TEST_F(LinkStreamTest, TheStreamIsRemovedWithTheLastLink)
{
    QORRef<QORILockBytes2> memory;
    EXPECT_EQ(S_OK, QORCreateMemILockBytes(memory));
    QORStoragePtr root;
    EXPECT_EQ(S_OK, QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, root));
    const auto storage = QORTyxVirtualStorage::CreateOnQORStorage(*root);
    const auto stored = [&] {
        VirtualStream stream;
        return SUCCEEDED(stream.Open(*storage, QORLnkConstants().linkHandlesStream, STGM_READ));
    };

    QORTyxLink& link = *Point(NewSource(), m_second).link;
    ASSERT_EQ(Factory().StreamLinkHandles(*storage), S_OK);
    EXPECT_TRUE(stored());
    EXPECT_EQ(link.Garbage(), S_OK);
    // S_FALSE is a success code too, so the exact value is compared. It tells that no link was
    // left to write, and the stream of the earlier save must be gone.
    EXPECT_EQ(Factory().StreamLinkHandles(*storage), S_FALSE);
    EXPECT_FALSE(stored());
}

TEST_F(LinkStreamTest, EveryCutOfAStreamFails)
{
    const LogCapture log;
    // One link in a bundle and one loose, so that cuts fall into both groups. The loose link is
    // written last, so the last "input" in the bytes, which bounds the loop, is in its record.
    PointInBundle("bundled", m_bundleIds[0]);
    Point(NewSource(), m_second);
    const std::string bytes = Written();
    ASSERT_EQ(Read(bytes), S_OK);
    // The table that reads here keeps no containers, and so stops at their count.
    for (std::size_t size = 0; size < bytes.rfind("input") + 14; ++size)
        EXPECT_TRUE(FAILED(Read(bytes.substr(0, size)))) << size;
}

TEST_F(LinkStreamTest, TheCompleteStreamDesignatesTheSameTargetUnlessItIsCut)
{
    QORStreamDefinition written;
    ASSERT_EQ(Point(NewSource(), m_second).link->StreamComplete(written), S_OK);

    const LogCapture log;
    for (std::size_t size = 0; size <= written.GetLength(); ++size) {
        QORStreamDefinition stream(written.GetBuffer(), size);
        QORRef<QORITyxUniversalLink> target;
        const HRESULT result = QORTyxTarvUniversalLink::GetUniversalLinkFromCompleteStream(stream, target.Out());
        ASSERT_EQ(result, size < written.GetLength() ? E_INVALIDARG : S_OK) << size;
        if (target) {
            // The source belongs to a new document, so the target has to be found from what the
            // stream says, not from the surroundings of the source.
            RecordingSource& source = NewSource("input", &AddFeature(NewDocument(), "stranger"));
            ASSERT_EQ(QORTyxLink::CreateLink(*target, source), S_OK);
            EXPECT_EQ(TargetName(*source.link), "second");
        }
    }
}

TEST_F(LinkStreamTest, ALinkReadWithoutATypeTakesThatOfItsSourceAfterOneReport)
{
    ASSERT_EQ(Read(Header(3) + U32(0) + U32(0) + U32(1) + OldRecord(3, 5) + U32(0)), S_OK);
    QORTyxLinkInterface& link = *Loaded().Get(5);
    EXPECT_EQ(link.GetPointingLinkType(), QORTyxLinkSource::kAttributeLink);

    RecordingSource& source = NewSource();
    source.linkType = QORTyxLinkSource::kImportLink;
    // Begins after the read, so the one record counted comes from SetPointingBehavior, which meets
    // an import source with an attribute link, reports it and takes over the type of the source.
    const LogCapture log;
    link.SetPointingBehavior(source, true, false);
    EXPECT_EQ(link.GetPointingLinkType(), QORTyxLinkSource::kImportLink);
    EXPECT_EQ(log.Records().size(), 1u);
    EXPECT_TRUE(log.Contains("Wrong link type"));
}

}  // namespace
}  // namespace varnholt::test
