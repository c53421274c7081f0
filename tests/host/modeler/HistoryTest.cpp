#include "varnholt/host/modeler/History.h"
#include "support/SessionTest.h"

namespace varnholt::test {
namespace {

using History = SessionTest;

TEST_F(History, BeginsAfterARemovalThatNothingCanUndoAndForgetsTheCommandsBefore)
{
    host::History history;
    Feature& kept = AddFeature(NewDocument(), "kept", 1);
    ASSERT_EQ(history.Begin("change"), S_OK);
    ASSERT_EQ(kept.SetValue(2), S_OK);

    ASSERT_EQ(history.Begin("remove"), S_OK);
    ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);

    ASSERT_EQ(history.Begin("change again"), S_OK);
    ASSERT_EQ(kept.SetValue(3), S_OK);
    EXPECT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(kept.GetValue(), 2);
    EXPECT_EQ(history.Undo(), S_FALSE) << "the commands before the removal are gone";
    EXPECT_EQ(kept.GetValue(), 2);
    EXPECT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(kept.GetValue(), 3);
}

}  // namespace
}  // namespace varnholt::test
