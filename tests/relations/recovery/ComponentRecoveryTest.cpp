#include "support/RelationalStreamTest.h"
#include "support/RepositoryTest.h"
#include "support/platform/Reports.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/rules/QORTyxSymbolPLMChecker.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/storage/properties/QORPropertySet.h"

#include <cstdlib>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using namespace std::string_literals;

class ComponentRecovery : public RelationalStreamTest {
protected:
    bool IsRecoveryEngaged(const QORComponentId& component)
    {
        return Table(component).GetMediator().IsRecoveryEngaged();
    }
};

TEST_F(ComponentRecovery, AnOpenReportsAViewThatDiffersFromItsStreamReadsItAgainAndRefusesToExportIt)
{
    setenv("ComponentRecovery", "1", 1);
    ASSERT_EQ(ImportStored(m_a, {Stored(1, m_b), Stored(2, m_c)}), S_OK);
    ASSERT_EQ(Write(m_a), S_OK);
    ASSERT_EQ(ImportStored(m_a, {Stored(1, m_b), Stored(3, m_c)}), S_OK);
    ASSERT_FALSE(IsRecoveryEngaged(m_a));
    QORPropertySet summary;
    summary.create("QORSummaryInformation")->define_property("IterationChecker", CORBAAny(7));
    ASSERT_EQ(summary.save(m_root.get()), S_OK);

    QORRef<QORDocumentProperty> table;
    const LogCapture log;
    // The root holds no table of links: what the reading reports of the relations is what is checked.
    static_cast<void>(QORDocumentProperty::Unmarshalling(m_a, _SEQUENCE_octet(), *m_root, table.Out()));
    const std::string printed = log.Text();
    EXPECT_THAT(printed, testing::HasSubstr("Relational view is not compatible with stream"));
    EXPECT_THAT(printed, testing::HasSubstr("Missing Entries :"));
    EXPECT_THAT(printed, testing::Not(testing::HasSubstr("Stream iteration is wrong")))
        << "A has no descriptor whose stamp the stream's could differ from";
    EXPECT_THAT(Ids(m_a), ElementsAre(1, 2));
    EXPECT_TRUE(IsRecoveryEngaged(m_a));
    EXPECT_EQ(Write(m_a), E_ACCESSDENIED);
}

TEST_F(ComponentRecovery, AStoredTargetUnknownToTheRepositoryTakesTheTypeOfItsKind)
{
    const QORPLMID_Simple like = m_b.GetPLMID().GetLastElement();
    QORPLMID_Simple port;
    ASSERT_EQ(QORPLMID_Simple_Builder::GeneratePLMID(like.GetRepositoryName(), like.GetRepositoryLocation(),
                                                     PLMType_CorePort, QORPLMID_Any::Generate(),
                                                     QORPLMID_Any::Generate(), QORPLMID_Any::Generate(), port),
              S_OK);
    SetBytes(StreamOf(Block(port), Stored(1, m_c)));

    ASSERT_EQ(ImportStored(m_a, {Stored(2, m_b)}), S_OK);
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(m_a, *m_storage);
    ASSERT_THAT(Ids(m_a), ElementsAre(1));
    EXPECT_EQ(RelationOf(m_a, 1).GetPointedComponentOnBuild().GetPLMID().GetType(), QORPLMTypeH("NotMigratedPort"));
}

TEST_F(ComponentRecovery, AStoredTargetWithoutTypeFailsTheStreamAndLeavesTheViewAlone)
{
    std::string target = Block(m_b.GetPLMID());
    const std::string type = m_b.GetPLMID().GetType().GetName().ConvertToChar();
    const std::size_t at = target.find(static_cast<char>(type.size()) + type);
    ASSERT_NE(at, std::string::npos);
    target.replace(at, type.size() + 1, "\0"s);
    SetBytes(StreamOf(target, Stored(1, m_b)));

    ASSERT_EQ(ImportStored(m_a, {Stored(2, m_c)}), S_OK);
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(m_a, *m_storage);
    EXPECT_THAT(Ids(m_a), ElementsAre(2));
    EXPECT_FALSE(IsRecoveryEngaged(m_a));
}

TEST_F(ComponentRecovery, ADamagedStreamThatIsCheckedFirstImportsNothing)
{
    setenv("ComponentRecovery", "1", 1);
    std::string cut = StreamOf(Block(m_b.GetPLMID()), Stored(1, m_b));
    cut.back() = 'X';
    for (const std::string& bytes : {"\1#*R\2\0X"s, "\1#*R\3\0e"s, StreamOf("\7", Stored(1, m_b)), cut}) {
        SetBytes(bytes);
        EXPECT_TRUE(FAILED(Read(m_a)));
        EXPECT_THAT(Ids(m_a), testing::IsEmpty());
    }
}

using StampedRepresentation = RepositoryTest;

TEST_F(StampedRepresentation, AStreamWhoseStampIsNotThatOfItsDescriptorIsReported)
{
    const QORComponentId part = Reopen(NewRepresentation("part"));
    std::uint32_t ofDescriptor = 0;
    const QORUnicodeString address =
        QORTyxComponentCheckerServices::ReadAuthoringStreamDescriptorInfos(part, ofDescriptor);
    ASSERT_NE(ofDescriptor, 0u);

    const std::pair<std::uint32_t, bool> cases[] = {{ofDescriptor, false}, {0, false}, {ofDescriptor + 1, true}};
    for (const auto& [ofStream, reported] : cases) {
        QORRef<QORILockBytes2> memory;
        EXPECT_EQ(S_OK, QORCreateMemILockBytes(memory));
        QORStoragePtr root;
        EXPECT_EQ(S_OK, QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, root));
        if (ofStream != 0) {
            QORPropertySet summary;
            summary.create("QORSummaryInformation")
                ->define_property("IterationChecker", CORBAAny(static_cast<std::int32_t>(ofStream)));
            ASSERT_EQ(summary.save(root.get()), S_OK);
        }

        const LogCapture log;
        QORTyxComponentRecovery::CheckRelationalViewAgainstStream(part,
                                                                  *QORTyxVirtualStorage::CreateOnQORStorage(*root));
        const std::string printed = log.Text();
        const std::string expected = "((SD Watermarstamp=" + std::to_string(ofDescriptor)
                                     + ") != (Stream WatermarkStamp=" + std::to_string(ofStream) + ") "
                                     + address.ConvertToChar() + ")";
        EXPECT_EQ(printed.find("Stream iteration is wrong") != std::string::npos, reported) << ofStream;
        EXPECT_EQ(printed.find(expected) != std::string::npos, reported) << printed;
    }
}

}  // namespace
}  // namespace varnholt::test
