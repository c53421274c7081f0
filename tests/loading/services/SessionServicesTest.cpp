#include "support/SwitchTest.h"
#include "varnholt/loading/services/QORTyxLocalSaveSessionInfo.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

namespace varnholt::test {
namespace {

class ContainerLoading : public SwitchTest {};
class LocalSave : public SwitchTest {};

TEST_F(ContainerLoading, ReadingTheFeaturesOfAPartLoadedLightlyTakesItToFullEdit)
{
    const Components reps = Store({"fea", "QORPart"});
    SwitchTo(reps[1], "PartBRep_Mode");
    EXPECT_EQ(FeatureOf(reps[1]).GetValue(), 1);
    EXPECT_EQ(ModesOf(reps), (Texts{"PLM_Mode", "AuthoringFullEdit_Mode"}));
}

TEST_F(LocalSave, TheRecordsReadBackAreAppliedTogetherAndOnce)
{
    Components reps = Store({"QORPart", "QORPart"});
    std::vector<QORBinary> records;
    std::vector<QORTyxSDModificationStatus> stamps;
    for (const QORComponentId& rep : reps) {
        SwitchTo(rep);
        EXPECT_EQ(S_OK, FeatureOf(rep).SetValue(7));
        stamps.push_back(AuthoringOf(rep).GetModificationStatus());
        Require(QORTyxComponentStreamsAccess(rep).GetMediator()->SerializeRepRef(records.emplace_back()),
                "SerializeRepRef");
    }

    reps = Reopened(reps);
    QORUnicodeString mode;
    for (std::size_t i = 0; i < reps.size(); ++i) {
        EXPECT_NE(AuthoringOf(reps[i]).GetModificationStatus(), stamps[i]);
        Require(QORTyxComponentStreamsAccess(reps[i]).GetMediator()->UnserializeRepRef(records[i], mode),
                "UnserializeRepRef");
    }

    QORRef<QORTyxLocalSaveSessionInfo> info;
    QORRef<QORTyxLocalSaveSessionInfo> same;
    EXPECT_EQ(S_OK, QORTyxLocalSaveSessionInfoServices::RetrieveTyxLocalSaveSessionInfo({}, info.Out()));
    EXPECT_EQ(S_OK, QORTyxLocalSaveSessionInfoServices::RetrieveTyxLocalSaveSessionInfo({}, same.Out()));
    EXPECT_EQ(info.Get(), same.Get());
    EXPECT_EQ(info->ApplyPendingRepRefs(), S_OK);
    for (std::size_t i = 0; i < reps.size(); ++i)
        EXPECT_EQ(AuthoringOf(reps[i]).GetModificationStatus(), stamps[i]);
    EXPECT_TRUE(QORTyxRepRefSerializer::GetPendingRepRefs().empty());
    EXPECT_EQ(QORTyxLocalSaveSessionInfoServices::RemoveTyxLocalSaveSessionInfo(), S_OK);
}

}  // namespace
}  // namespace varnholt::test
