/*
 * Writes named blobs and a table of links into one container, reads them back, and checks what is
 * reported when a container is damaged. A streamer collects entries until Commit closes it; an
 * unstreamer then opens the result, either from a file URL or from lock bytes held in memory, and
 * looks entries up by name. Damage is judged by the returned code and by the incident gathered in
 * an incident group.
 */
#include "support/RelationTest.h"
#include "support/platform/Storages.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/relations/formats/QORTyxCompositeStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"

#include <fstream>

namespace varnholt::test {
namespace {

using testing::HasSubstr;
using namespace std::string_literals;

// m_url is initialised from m_path, so m_path has to stay declared before it.
class LinkContainer : public RelationTest {
protected:
    const std::string m_path = m_folder.Path("links");
    const QORHovUrl m_url{"file", "", m_path};
    std::unique_ptr<QORTyxCompositeUnstreamer> m_reader;
};

TEST_F(LinkContainer, KeepsLinksAndBlobs)
{
    QORTyxLinkInterface& link = Link(m_a, m_b).Link();
    QORTyxComponentLinkSetStreamer links;
    ASSERT_EQ(links.Append(link), S_OK);
    const std::uint8_t octets[] = {1, 2, 3};

    std::unique_ptr<QORTyxCompositeStreamer> writer;
    ASSERT_EQ(QORTyxCompositeStreamer::Create(m_url, writer), S_OK);
    EXPECT_EQ(writer->StreamData("first", octets), S_OK);
    EXPECT_EQ(writer->StreamData("second", std::span(octets).last(1)), S_OK);
    // An empty blob is not an error but leaves no entry, so reading it later gives the same
    // S_FALSE as a name that was not written.
    EXPECT_EQ(writer->StreamData("empty", {}), S_FALSE);
    EXPECT_EQ(writer->StreamData("", octets), E_INVALIDARG);
    // A length without octets is refused, and writes nothing that the reader would find.
    EXPECT_EQ(
        writer->StreamData("nowhere", std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(nullptr), 3)),
        E_UNEXPECTED);
    ASSERT_EQ(writer->StreamLinksTable(links, true), S_OK);
    ASSERT_EQ(writer->Commit(), S_OK);
    // Commit ends the writer: a second one fails and later data is refused.
    EXPECT_EQ(writer->Commit(), E_FAIL);
    EXPECT_EQ(writer->StreamData("late", octets), E_UNEXPECTED);
    std::string magic(6, ' ');
    std::ifstream(m_path).read(magic.data(), 6);
    EXPECT_EQ(magic, "TYXSS1");

    std::unique_ptr<QORHovURLConnection> connection;
    ASSERT_EQ(QORTyxCompositeUnstreamer::OpenConnectionThrowTarvIO(m_url, 1, "QORLnk", connection), S_OK);
    ASSERT_EQ(QORTyxCompositeUnstreamer::Create(*connection, m_reader), S_OK);
    QORBinary blob;
    EXPECT_EQ(m_reader->UnstreamData("first", blob), S_OK);
    EXPECT_EQ(AsChars(blob), "\1\2\3");
    EXPECT_EQ(m_reader->UnstreamData("second", blob), S_OK);
    EXPECT_EQ(m_reader->UnstreamData("empty", blob), S_FALSE);
    EXPECT_EQ(m_reader->UnstreamData("nowhere", blob), S_FALSE);
    // The two lookups that found nothing left the blob untouched; it still holds the single octet
    // 3 read from "second".
    EXPECT_EQ(AsChars(blob), "\3");

    // The relations of m_a are imported into m_c first, so that the links read next have relations
    // to belong to.
    ASSERT_TRUE(SUCCEEDED(ImportStored(m_c, Export(m_a))));
    QORTyxComponentLinkSetUnstreamer copies(m_c, NewDocument());
    ASSERT_EQ(m_reader->UnstreamData(copies), S_OK);
    // The correlation id given by the writing set finds the matching copy in the reading set.
    const QORTyxLink* const copy = copies.GetCorrLink(links.GetCorrID(link));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPointedComponentId(), m_b);
}

TEST_F(LinkContainer, ADamagedOneIsExplained)
{
    std::ofstream(m_path) << "Other\ncontent";
    // The group has to exist before Create runs in order to collect the incident raised there.
    const QORRuzIncidentGroup incidents;
    EXPECT_TRUE(FAILED(QORTyxCompositeUnstreamer::Create(m_url, m_reader)));
    EXPECT_EQ(m_reader, nullptr);
    ASSERT_TRUE(incidents.GetFirstIncident());
    EXPECT_STREQ(incidents.GetFirstIncident()->GetMsgId(), "CannotOpenQORLnk");
    const QORMessageParameters& parameters = incidents.GetFirstIncident()->GetNLSParametersArray();
    EXPECT_EQ(parameters.at(0), "???");
    // The reported header stops at the line break, so "content" does not appear in it. A substring
    // is matched because the rest depends on the path of the file.
    EXPECT_THAT(std::string(parameters.at(1)), HasSubstr("\n  header: Other\n  server URL: file://"));
}

TEST_F(LinkContainer, StaysInItsLockBytesWithoutATarget)
{
    const QORRef<QORILockBytes2> bytes = MemoryLockBytes();
    const std::uint8_t octets[] = {4, 5};
    std::unique_ptr<QORTyxCompositeStreamer> writer;
    ASSERT_EQ(QORTyxCompositeStreamer::CreateFromILB2(*bytes, writer), S_OK);
    EXPECT_EQ(writer->StreamData("blob", octets), S_OK);
    // A name can be used once per container; the octets below show that the refused attempt left
    // no second entry.
    EXPECT_EQ(writer->StreamData("blob", octets), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(writer->Commit(), S_OK);
    // The layout is the mark "TYXSS1", then for each entry '-', a 32-bit length and the name, a
    // 32-bit length and the data, and finally '!'. Lengths have their low octet first, so "blob"
    // is preceded by 4, 0, 0, 0.
    EXPECT_EQ(ContentOf(*bytes), "TYXSS1-\4\0\0\0blob\2\0\0\0\4\5!"s);

    ASSERT_EQ(
        QORTyxCompositeUnstreamer::Create(QORHovURLConnection(bytes.Get(), QORLnkConstants().placeholderUrl), m_reader),
        S_OK);
    QORBinary blob;
    EXPECT_EQ(m_reader->UnstreamData("blob", blob), S_OK);
    EXPECT_EQ(AsChars(blob), "\4\5");
    EXPECT_EQ(m_reader->UnstreamData("other", blob), S_FALSE);
}

TEST_F(LinkContainer, ADamagedOneOutsideTheVaultSaysSo)
{
    // The mark is right, but '?' stands where an entry or the end should begin.
    const QORRef<QORILockBytes2> bytes = MemoryLockBytes("TYXSS1?");
    const QORRuzIncidentGroup incidents;
    EXPECT_EQ(
        QORTyxCompositeUnstreamer::Create(QORHovURLConnection(bytes.Get(), QORLnkConstants().placeholderUrl), m_reader),
        STG_E_DOCFILECORRUPT);
    ASSERT_TRUE(incidents.GetFirstIncident());
    // 0x80030109 is the value of STG_E_DOCFILECORRUPT, and 0x0 shows that opening the bytes
    // themselves succeeded. Without a line break the header is the full content, and the source is
    // named in place of a server URL.
    EXPECT_EQ(incidents.GetFirstIncident()->GetNLSParametersArray().at(1),
              "  error code: 0x80030109\n  ILB.Open error code: 0x0\n  header: TYXSS1?\n  source: CLOB");
}

}  // namespace
}  // namespace varnholt::test
