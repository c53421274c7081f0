#include "support/RelationTest.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/relations/formats/QORTyxCompositeStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"

#include <fstream>

namespace varnholt::test {
namespace {

using testing::HasSubstr;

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
    EXPECT_EQ(writer->StreamData("empty", {}), S_FALSE);
    EXPECT_EQ(writer->StreamData("", octets), E_INVALIDARG);
    ASSERT_EQ(writer->StreamLinksTable(links, true), S_OK);
    ASSERT_EQ(writer->Commit(), S_OK);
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
    EXPECT_EQ(AsChars(blob), "\3");

    ASSERT_TRUE(SUCCEEDED(ImportStored(m_c, Export(m_a))));
    QORTyxComponentLinkSetUnstreamer copies(m_c, NewDocument());
    ASSERT_EQ(m_reader->UnstreamData(copies), S_OK);
    const QORTyxLink* const copy = copies.GetCorrLink(links.GetCorrID(link));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPointedComponentId(), m_b);
}

TEST_F(LinkContainer, ADamagedOneIsExplained)
{
    std::ofstream(m_path) << "Other\ncontent";
    const QORRuzIncidentGroup incidents;
    EXPECT_TRUE(FAILED(QORTyxCompositeUnstreamer::Create(m_url, m_reader)));
    EXPECT_EQ(m_reader, nullptr);
    ASSERT_TRUE(incidents.GetFirstIncident());
    const QORMessageParameters& parameters = incidents.GetFirstIncident()->GetNLSParametersArray();
    EXPECT_EQ(parameters.at(0), "???");
    EXPECT_THAT(std::string(parameters.at(1)), HasSubstr("\n  header: Other\n  server URL: file://"));
}

}  // namespace
}  // namespace varnholt::test
