#include "varnholt/host/modeler/History.h"
#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"

namespace varnholt::test {
namespace {

using History = SessionTest;

TEST_F(History, BeginsAfterARemovalThatNothingCanUndoAndForgetsTheCommandsBeforeButNoneForARemovalAfterAnUndo)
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

    // A removal after an undo or a redo is no command's change.
    ASSERT_EQ(history.Begin("last change"), S_OK);
    ASSERT_EQ(kept.SetValue(4), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
    EXPECT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(kept.GetValue(), 4);
    ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
    EXPECT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(kept.GetValue(), 2);
    EXPECT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(kept.GetValue(), 3);
}

TEST_F(History, MarksADocumentModifiedByEachChangeUndoneOrRedoneAndCleanAgainAtItsSavedState)
{
    QORDocument* part = &NewDocument();
    DataContainer* data = &AddData(*part, "data", "a");
    const auto stateOf = [&] { return GetData(*part, "data") + (part->Dirty() ? " modified" : ""); };
    const auto set = [&](const char* bytes) { return data->SetData(QORBinary(AsOctets(bytes))); };

    for (const char* round : {"first session", "after a removal elsewhere", "next session"}) {
        SCOPED_TRACE(round);
        host::History history;
        SaveAs(*part, "part.QORPart");
        ASSERT_EQ(stateOf(), "a");
        ASSERT_EQ(history.Begin("b"), S_OK);
        ASSERT_EQ(set("b"), S_OK);
        ASSERT_EQ(history.Begin("c"), S_OK);
        ASSERT_EQ(set("c"), S_OK);
        EXPECT_EQ(stateOf(), "c modified");
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(stateOf(), "b modified");
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(stateOf(), "a");
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(stateOf(), "b modified");
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(stateOf(), "a");

        if (round == std::string_view("first session")) {
            ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
        } else {
            RestartSession();
            part = &NewDocument();
            data = &AddData(*part, "data", "a");
        }
    }
}

TEST_F(History, ServesOnlyItsOwnSessionAndSaysSoOnceItHasEnded)
{
    host::History history;
    Feature& feature = AddFeature(NewDocument(), "feature", 1);
    for (const double value : {2.0, 3.0}) {
        ASSERT_EQ(history.Begin("change"), S_OK);
        ASSERT_EQ(feature.SetValue(value), S_OK);
    }
    ASSERT_EQ(history.Undo(), S_OK);

    RestartSession();
    Feature& next = AddFeature(NewDocument(), "feature", 1);
    for (const auto& [name, step] : {std::pair{"undo", &host::History::Undo}, {"redo", &host::History::Redo}}) {
        SCOPED_TRACE(name);
        ClearIncidents();
        EXPECT_EQ((history.*step)(), E_ACCESSDENIED);
        EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr("has ended")));
    }
    ClearIncidents();
    EXPECT_EQ(history.Begin("change"), E_ACCESSDENIED);
    EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr("has ended")));

    host::History own;
    ASSERT_EQ(own.Begin("change"), S_OK);
    ASSERT_EQ(next.SetValue(2), S_OK);
    EXPECT_EQ(own.Undo(), S_OK);
    EXPECT_EQ(next.GetValue(), 1);
}

}  // namespace
}  // namespace varnholt::test
