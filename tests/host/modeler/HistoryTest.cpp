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

/// However a document comes into the session, before the command or within it, the command's changes to it are undone
/// and redone with the command.
TEST_F(History, UndoesWhatACommandChangedInADocumentThatCameIntoTheSessionWithinIt)
{
    enum class Entry { Open, Follow, New };
    {
        QORDocument& target = NewDocument();
        AddFeature(target, "feature", 1);
        SaveAs(target, "target.QORPart");
        QORDocument& pointing = NewDocument();
        ASSERT_EQ(AddFeature(pointing, "pointing").SetLink("a", &GetFeature(target, "feature")), S_OK);
        SaveAs(pointing, "pointing.QORPart");
    }
    for (const Entry entry : {Entry::Open, Entry::Follow, Entry::New}) {
        for (const bool withinTheCommand : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "entry " << static_cast<int>(entry) << (withinTheCommand ? " within" : " before"));
            RestartSession();
            host::History history;
            const auto enter = [&]() -> Feature& {
                switch (entry) {
                case Entry::Open:
                    return GetFeature(Open("target.QORPart"), "feature");
                case Entry::Follow:
                    return *Follow(GetFeature(Open("pointing.QORPart"), "pointing"), "a");
                case Entry::New:
                    break;
                }
                return AddFeature(NewDocument(), "feature", 1);
            };
            Feature* feature = withinTheCommand ? nullptr : &enter();
            ASSERT_EQ(history.Begin("change"), S_OK);
            if (withinTheCommand)
                feature = &enter();
            ASSERT_EQ(feature->SetValue(2), S_OK);
            ASSERT_EQ(history.Begin("change again"), S_OK);
            ASSERT_EQ(feature->SetValue(3), S_OK);

            EXPECT_EQ(history.Undo(), S_OK);
            EXPECT_EQ(feature->GetValue(), 2);
            EXPECT_EQ(history.Undo(), S_OK);
            if (entry == Entry::New && withinTheCommand) {
                EXPECT_TRUE(feature->IsNull()) << "the command made the feature";
            } else {
                EXPECT_EQ(feature->GetValue(), 1);
            }
            EXPECT_EQ(history.Redo(), S_OK);
            EXPECT_EQ(feature->GetValue(), 2);
            EXPECT_EQ(history.Redo(), S_OK);
            EXPECT_EQ(feature->GetValue(), 3);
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
