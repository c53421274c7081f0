#include "varnholt/host/modeler/History.h"
#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/Reports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace varnholt::test {
namespace {

class History : public SessionTest {
protected:
    /// A part saved as t.QORPart, whose feature "target" a new part's feature "source" links to in a command; the
    /// pointing part saved as p.QORPart when its file is to hold the link. The link then goes out: by the undo of a
    /// command that pointed it at a third part, redone (`byUndo`, so that an undo gives it back), or by the undo of
    /// the command that made it (so that a redo gives it back). Then the target is removed. Every document is shown in
    /// an editor, as an application shows them; the removal lets go of those it takes.
    void TakeTheLinkOutAndRemoveItsTarget(host::History& history, bool byUndo, bool fileHolds, QORDocument*& pointing,
                                          Feature*& source)
    {
        QORDocument& target = NewDocument();
        target.IncreaseEditorMeter(1);
        AddFeature(target, "target", 5);
        SaveAs(target, "t.QORPart");
        pointing = &NewDocument();
        pointing->IncreaseEditorMeter(1);
        source = &AddFeature(*pointing, "source", 1);
        QORDocument& other = NewDocument();
        other.IncreaseEditorMeter(1);
        Feature& elsewhere = AddFeature(other, "elsewhere", 7);
        ASSERT_EQ(history.Begin("link"), S_OK);
        ASSERT_EQ(source->SetLink("a", &GetFeature(target, "target")), S_OK);
        if (fileHolds)
            SaveAs(*pointing, "p.QORPart");
        if (byUndo) {
            ASSERT_EQ(history.Begin("relink"), S_OK);
            ASSERT_EQ(source->SetLink("a", &elsewhere), S_OK);
            ASSERT_EQ(history.Undo(), S_OK);
            ASSERT_EQ(history.Redo(), S_OK);
        } else {
            ASSERT_EQ(history.Undo(), S_OK);
        }
        target.IncreaseEditorMeter(-1);
        ASSERT_EQ(QORDocumentServices::Remove(target), S_OK);
    }

    /// In a new session, a product saved as set.QORProduct whose feature "joint" links by its attribute "hole" to the
    /// feature "hole" of a part saved as a/plate.QORPart, which holds a feature "gone" too; then another session, in
    /// which the folder a has moved to moved.
    void SaveASetWhosePartMoves()
    {
        namespace fs = std::filesystem;
        RestartSession();
        for (const char* folder : {"a", "moved", "set.QORProduct", "other.QORProduct"})
            fs::remove_all(m_folder.Path(folder));
        QORDocument& plate = NewDocument();
        AddFeature(plate, "hole", 1);
        AddFeature(plate, "gone", 2);
        SaveAs(plate, "a/plate.QORPart");
        QORDocument& set = NewDocument("QORProduct");
        Require(AddFeature(set, "joint").SetLink("hole", &GetFeature(plate, "hole")), "SetLink");
        SaveAs(set, "set.QORProduct");
        RestartSession();
        fs::rename(m_folder.Path("a"), m_folder.Path("moved"));
    }

    /// Runs `attempt(failing)` with each allocation refused in turn, the first one first, each in a session of its own,
    /// until one needs no more than it is given or a check fails. An attempt says whether the refused allocation came.
    /// Gives the number of the last one tried.
    template <class Attempt>
    int WithEachAllocationRefused(Attempt attempt)
    {
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing));
            const bool failed = attempt(failing);
            RestartSession();
            if (!failed || HasFailure())
                return failing;
        }
    }

    /// The answer of `call` with the allocation `failing` refused, and whether that allocation came.
    template <class Call>
    static std::pair<HRESULT, bool> WithAllocationRefused(int failing, Call call)
    {
        const FailingAllocations failure(failing);
        const HRESULT result = call();
        return {result, failure.HasFailed()};
    }

    /// A plate whose feature "plate" (1) is to point at the feature "bolt" (3) of a bolt, both shown in editors.
    struct PlateAndBolt {
        QORDocument& plate;
        Feature& pointing;
        QORDocument& bolt;
        Feature& target;
    };
    PlateAndBolt MakePlateAndBolt()
    {
        QORDocument& plate = NewDocument();
        plate.IncreaseEditorMeter(1);
        Feature& pointing = AddFeature(plate, "plate", 1);
        QORDocument& bolt = NewDocument();
        Feature& target = AddFeature(bolt, "bolt", 3);
        bolt.IncreaseEditorMeter(1);
        return {plate, pointing, bolt, target};
    }
};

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

/// Three commands over three documents; after some were undone or redone one document leaves the session. The others
/// then go back and forth through every command as they would have without the removal.
TEST_F(History, GoesOnWithoutWhatTheCommandsDidToADocumentRemovedAfterAnUndoOrARedo)
{
    // The value of each document's feature that each command sets; 0 leaves it.
    constexpr int kCommands[3][3] = {{1, 1, 0}, {0, 2, 2}, {3, 0, 3}};
    const auto expected = [&](int done, int document) {
        int value = 0;
        for (int command = 0; command < done; ++command)
            value = kCommands[command][document] != 0 ? kCommands[command][document] : value;
        return value;
    };
    for (int removed = 0; removed < 3; ++removed) {
        for (int undone = 0; undone <= 3; ++undone) {
            SCOPED_TRACE(testing::Message() << "document " << removed << " removed with " << undone << " undone");
            RestartSession();
            host::History history;
            std::vector<QORDocument*> documents;
            std::vector<Feature*> features;
            for (int document = 0; document < 3; ++document) {
                documents.push_back(&NewDocument());
                features.push_back(&AddFeature(*documents.back(), "feature", 0));
            }
            for (const auto& command : kCommands) {
                ASSERT_EQ(history.Begin("change"), S_OK);
                for (int document = 0; document < 3; ++document) {
                    if (command[document] != 0) {
                        ASSERT_EQ(features[document]->SetValue(command[document]), S_OK);
                    }
                }
            }
            for (int step = 0; step < undone; ++step)
                ASSERT_EQ(history.Undo(), S_OK);
            if (undone == 0) {
                ASSERT_EQ(history.Undo(), S_OK);
                ASSERT_EQ(history.Redo(), S_OK);
            }
            ClearIncidents();
            ASSERT_EQ(QORDocumentServices::Remove(*documents[removed]), S_OK);

            const auto check = [&](int done) {
                for (int document = 0; document < 3; ++document) {
                    if (document != removed) {
                        EXPECT_EQ(features[document]->GetValue(), expected(done, document)) << "document " << document;
                    }
                }
            };
            int done = 3 - undone;
            for (; done > 0; --done)
                ASSERT_EQ(history.Undo(), S_OK) << done;
            EXPECT_EQ(history.Undo(), S_FALSE);
            check(0);
            for (; done < 3; ++done)
                ASSERT_EQ(history.Redo(), S_OK) << done;
            EXPECT_EQ(history.Redo(), S_FALSE);
            check(3);
            ASSERT_EQ(history.Undo(), S_OK);
            check(2);
            EXPECT_THAT(Reported(), testing::IsEmpty());
        }
    }
}

TEST_F(History, GoesOnWithoutWhatTheCommandsDidToAContainerRemovedAfterAnUndoOrARedo)
{
    for (const bool afterARedo : {false, true}) {
        SCOPED_TRACE(afterARedo ? "after a redo" : "after an undo");
        RestartSession();
        host::History history;
        QORDocument& document = NewDocument();
        Feature& feature = AddFeature(document, "feature", 0);
        DataContainer& data = AddData(document, "data", "a");
        for (const auto& [value, bytes] : {std::pair{1, "b"}, {2, "c"}}) {
            ASSERT_EQ(history.Begin("change"), S_OK);
            ASSERT_EQ(feature.SetValue(value), S_OK);
            ASSERT_EQ(data.SetData(QORBinary(AsOctets(bytes))), S_OK);
        }
        ASSERT_EQ(history.Undo(), S_OK);
        if (afterARedo) {
            ASSERT_EQ(history.Redo(), S_OK);
        }
        data.remove();

        EXPECT_EQ(history.Undo(), S_OK);
        if (afterARedo) {
            EXPECT_EQ(history.Undo(), S_OK);
        }
        EXPECT_EQ(feature.GetValue(), 0);
        EXPECT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(feature.GetValue(), 2);
        EXPECT_THAT(Reported(), testing::IsEmpty());
    }
}

/// Random runs of changes, undos, redos and removals over a few documents, against a model of the values that the user
/// sees.
/// A removal within a command forgets every command at the next Begin; one after an undo or a redo only takes the
/// removed document out of the commands.
TEST_F(History, AgreesWithAModelOverRandomRunsOfChangesUndosRedosAndRemovals)
{
    struct Change {
        int document;
        double before;
        double after;
    };
    using Command = std::vector<Change>;
    std::mt19937 random(20261230u);
    const auto pick = [&](std::size_t count) { return static_cast<int>(random() % count); };
    for (int run = 0; run < 200; ++run) {
        RestartSession();
        host::History history;
        std::map<int, Feature*> features;  // by key, those in session
        std::map<int, double> values;
        std::vector<Command> commands;
        std::size_t done = 0;
        bool inCommand = false;  // since the last Begin, no undo or redo
        bool broken = false;     // a removal within a command: nothing plays back until the next Begin
        int nextKey = 0;
        std::string steps;
        const auto addDocument = [&] {
            features[nextKey] = &AddFeature(NewDocument(), "feature", 0);
            values[nextKey++] = 0;
        };
        for (int count = 2 + pick(3); count > 0; --count)
            addDocument();
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "run " << run << ":" << steps);
            const int kind = pick(9);
            if (kind < 4 && !features.empty()) {  // a command that changes one or two documents
                ASSERT_EQ(history.Begin("change"), S_OK);
                if (broken) {
                    commands.clear();
                    done = 0;
                }
                commands.resize(done);
                commands.emplace_back();
                broken = false;
                inCommand = true;
                for (int count = 1 + pick(2); count > 0; --count) {
                    auto& [key, feature] = *std::next(features.begin(), pick(features.size()));
                    const double value = 1 + pick(100);
                    commands.back().push_back({key, values[key], value});
                    values[key] = value;
                    ASSERT_EQ(feature->SetValue(value), S_OK);
                    steps += " set" + std::to_string(key);
                }
                ++done;
            } else if (kind < 6) {
                steps += " undo";
                const HRESULT result = history.Undo();
                if (broken && done > 0) {
                    EXPECT_TRUE(FAILED(result));
                    EXPECT_THAT(Reported(), testing::Not(testing::IsEmpty()));
                    continue;
                }
                ASSERT_EQ(result, done == 0 ? S_FALSE : S_OK);
                if (done == 0)
                    continue;
                --done;
                for (auto change = commands[done].rbegin(); change != commands[done].rend(); ++change)
                    values[change->document] = change->before;
                inCommand = false;
            } else if (kind < 8) {
                steps += " redo";
                const HRESULT result = history.Redo();
                if (broken && done < commands.size()) {
                    EXPECT_TRUE(FAILED(result));
                    continue;
                }
                ASSERT_EQ(result, done == commands.size() ? S_FALSE : S_OK);
                if (done == commands.size())
                    continue;
                for (const Change& change : commands[done])
                    values[change.document] = change.after;
                ++done;
                inCommand = false;
            } else if (!features.empty()) {
                auto removed = std::next(features.begin(), pick(features.size()));
                steps += " remove" + std::to_string(removed->first);
                ASSERT_EQ(QORDocumentServices::Remove(*removed->second->GetDocument()), S_OK);
                const int key = removed->first;
                features.erase(removed);
                values.erase(key);
                broken |= inCommand;
                for (Command& command : commands)
                    std::erase_if(command, [key](const Change& change) { return change.document == key; });
            }
            for (const auto& [key, feature] : features)
                ASSERT_EQ(feature->GetValue(), values[key]) << "document " << key;
        }
    }
}

/// A link whose target's file was overwritten by another document opens that file and finds nothing in it: the
/// document that the follow opened leaves again, within the command, and the commands stay undoable.
TEST_F(History, KeepsTheCommandsWhenAFollowWithinOneOpensAFileAndFindsNothing)
{
    {
        QORDocument& target = NewDocument();
        AddFeature(target, "target", 1);
        SaveAs(target, "target.QORPart");
        QORDocument& pointing = NewDocument();
        ASSERT_EQ(AddFeature(pointing, "pointing").SetLink("a", &GetFeature(target, "target")), S_OK);
        SaveAs(pointing, "pointing.QORPart");
    }
    RestartSession();
    SaveAs(NewDocument(), "target.QORPart");  // another document takes the target's file

    for (const bool openedWithin : {false, true}) {
        SCOPED_TRACE(openedWithin ? "pointing document opened within a command" : "opened before the commands");
        RestartSession();
        host::History history;
        QORDocument* pointing = openedWithin ? nullptr : &Open("pointing.QORPart");
        Feature& other = AddFeature(NewDocument(), "other", 1);
        ASSERT_EQ(history.Begin("change"), S_OK);
        ASSERT_EQ(other.SetValue(2), S_OK);
        ASSERT_EQ(history.Begin("open"), S_OK);
        if (openedWithin)
            pointing = &Open("pointing.QORPart");
        ASSERT_EQ(history.Begin("follow"), S_OK);
        ASSERT_EQ(other.SetValue(3), S_OK);
        QORBaseUnknown_var target;
        ASSERT_EQ(GetFeature(*pointing, "pointing").FollowLink("a", target), HR_LINKSOLVE_NoSuchUuid);
        ASSERT_EQ(DocumentCount(), 2) << "the follow takes back what it opened";

        for (const double before : {2.0, 2.0, 1.0}) {
            ASSERT_EQ(history.Undo(), S_OK);
            EXPECT_EQ(other.GetValue(), before);
        }
        for (int step = 0; step < 3; ++step)
            ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(other.GetValue(), 3);
    }
}

/// A link that a command replaced, or that an undo took back, keeps its target for the undo or the redo that may
/// follow. After an undo or a redo nothing but the history holds that target: its removal, or that of the pointing
/// document, succeeds without a sentence and takes no other document with it, and the commands left undo and redo whole
/// without what they did to the removed document. While a command still takes the changes, the target stays, and says
/// why.
TEST_F(History, RemovesADocumentThatOnlyTheHistoryHoldsAfterAnUndoOrARedo)
{
    enum class Past { LinkUndone, LinkRedoneAndUndone, TwoLinksUndone, LinkRedone, LinkReplacedInTheCommand };
    struct Case {
        const char* name;
        Past past;
        bool removesThePointing;
    };
    for (const Case& test : {Case{"undone link", Past::LinkUndone, false},
                             Case{"redone and undone link", Past::LinkRedoneAndUndone, false},
                             Case{"two undone links", Past::TwoLinksUndone, false},
                             Case{"link replaced, undone and redone", Past::LinkRedone, false},
                             Case{"link replaced in the command that records", Past::LinkReplacedInTheCommand, false},
                             Case{"undone link, pointing document removed", Past::LinkUndone, true},
                             Case{"two undone links, pointing document removed", Past::TwoLinksUndone, true}}) {
        SCOPED_TRACE(test.name);
        RestartSession();
        host::History history;
        QORDocument& pointing = NewDocument();
        Feature& source = AddFeature(pointing, "source", 1);
        QORDocument& target = NewDocument();
        Feature& pointed = AddFeature(target, "target", 5);
        Feature& other = AddFeature(NewDocument(), "other", 7);
        const bool replaced = test.past == Past::LinkRedone || test.past == Past::LinkReplacedInTheCommand;
        ASSERT_EQ(history.Begin("value"), S_OK);
        ASSERT_EQ(source.SetValue(2), S_OK);
        ASSERT_EQ(history.Begin("link"), S_OK);
        ASSERT_EQ(source.SetLink("a", &pointed), S_OK);
        if (replaced) {
            ASSERT_EQ(source.SetLink("a", &other), S_OK);
        }
        if (test.past == Past::TwoLinksUndone) {
            ASSERT_EQ(history.Begin("second link"), S_OK);
            ASSERT_EQ(source.SetLink("b", &pointed), S_OK);
            ASSERT_EQ(history.Undo(), S_OK);
        }
        if (test.past != Past::LinkReplacedInTheCommand) {
            ASSERT_EQ(history.Undo(), S_OK);
        }
        if (test.past == Past::LinkRedoneAndUndone || test.past == Past::LinkRedone) {
            ASSERT_EQ(history.Redo(), S_OK);
        }
        if (test.past == Past::LinkRedoneAndUndone) {
            ASSERT_EQ(history.Undo(), S_OK);
        }

        if (test.past == Past::LinkReplacedInTheCommand) {
            ClearIncidents();
            EXPECT_EQ(QORDocumentServices::Remove(target), E_FAIL) << "the command may still be undone";
            EXPECT_THAT(Reported(), testing::ElementsAre(testing::HasSubstr("stays in the session"),
                                                         testing::HasSubstr("kept for the undo or the redo")));
            EXPECT_EQ(DocumentCount(), 3);
            ASSERT_EQ(history.Undo(), S_OK);
            EXPECT_EQ(Follow(source, "a"), nullptr);
        }
        ClearIncidents();
        EXPECT_EQ(QORDocumentServices::Remove(test.removesThePointing ? pointing : target), S_OK);
        EXPECT_THAT(Reported(), testing::IsEmpty());
        EXPECT_EQ(DocumentCount(), 2) << "nothing else points at the removed document";
        if (test.removesThePointing) {
            EXPECT_EQ(pointed.GetValue(), 5);
            for (int step = 0; step < 3; ++step) {
                EXPECT_TRUE(SUCCEEDED(history.Undo()));
                EXPECT_TRUE(SUCCEEDED(history.Redo()));
            }
            EXPECT_EQ(pointed.GetValue(), 5);
            EXPECT_THAT(Reported(), testing::IsEmpty());
            continue;
        }

        // What is left of the commands plays back, to the first and then to the last.
        const bool linkDone = test.past == Past::LinkRedone;
        EXPECT_EQ(source.GetValue(), 2);
        EXPECT_EQ(Follow(source, "a"), linkDone ? &other : nullptr);
        if (linkDone) {
            ASSERT_EQ(history.Undo(), S_OK) << "the link command undoes";
            EXPECT_EQ(Follow(source, "a"), nullptr);
        }
        ASSERT_EQ(history.Undo(), S_OK) << "the value command undoes";
        EXPECT_EQ(source.GetValue(), 1);
        EXPECT_EQ(history.Undo(), S_FALSE);
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(source.GetValue(), 2);
        ASSERT_EQ(history.Redo(), S_OK) << "the link command redoes";
        if (replaced) {
            EXPECT_EQ(Follow(source, "a"), &other);
        }
        if (test.past == Past::TwoLinksUndone) {
            ASSERT_EQ(history.Redo(), S_OK);
        }
        EXPECT_EQ(history.Redo(), S_FALSE);
        EXPECT_EQ(source.GetValue(), 2);
        EXPECT_EQ(DocumentCount(), 2);
        for (const char* name : {"a", "b"}) {
            const Feature* followed = Follow(source, name);
            EXPECT_TRUE(followed == nullptr || !followed->IsNull()) << name << " leads into the removed document";
        }
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(source.GetValue(), 2);
    }
}

/// A link that an undo or a redo gives back while its target is out of session leads to the target's file, and once
/// bound there it makes its document one that points at the document of that file, read-only or not: the removal of
/// that document takes it along, also when a copy of the target opened from that file took another name meanwhile.
/// The link leads into the copy's new name where its document does: when the copy took it after the link came back,
/// or while the link was out and the pointing file holds it. Either way the follow reaches the document that the
/// pointing one points at, and the removal of that document takes the pointing one along.
TEST_F(History, RemovesThePointingDocumentWithTheDocumentThatALinkGivenBackIsBoundInto)
{
    enum class Copy { None, RenamedWhileOut, RenamedOnceBack };
    for (const bool byUndo :
         {false, true}) {  // the undo of a command that replaced the link, or the redo of one that made it
        for (const bool fileHolds : {false, true}) {
            for (const Copy copied : {Copy::None, Copy::RenamedWhileOut, Copy::RenamedOnceBack}) {
                for (const bool readOnly : {false, true}) {
                    SCOPED_TRACE(std::string(byUndo ? "undo" : "redo")
                                 + (fileHolds ? ", the pointing file holds it" : "")
                                 + (copied == Copy::RenamedWhileOut   ? ", copy renamed while the link is out"
                                    : copied == Copy::RenamedOnceBack ? ", copy renamed once the link is back"
                                                                      : "")
                                 + (readOnly ? ", read-only" : ""));
                    RestartSession();
                    host::History history;
                    QORDocument* pointed = nullptr;
                    Feature* linked = nullptr;
                    ASSERT_NO_FATAL_FAILURE(
                        TakeTheLinkOutAndRemoveItsTarget(history, byUndo, fileHolds, pointed, linked));
                    QORDocument& pointing = *pointed;
                    Feature& source = *linked;
                    ASSERT_EQ(DocumentCount(), 2);
                    const auto openCopy = [&] {
                        QORDocument& copy = Open("t.QORPart");
                        copy.IncreaseEditorMeter(1);
                        SaveAs(copy, "b/c.QORPart");
                        return &copy;
                    };
                    QORDocument* copy = copied == Copy::RenamedWhileOut ? openCopy() : nullptr;
                    ASSERT_EQ(byUndo ? history.Undo() : history.Redo(), S_OK);
                    if (copied == Copy::RenamedOnceBack)
                        copy = openCopy();
                    QORDocument* reopened = nullptr;
                    ASSERT_EQ(QORDocumentServices::Open(m_folder.Path("t.QORPart"), reopened, readOnly), S_OK);
                    reopened->IncreaseEditorMeter(1);

                    const bool intoCopy =
                        copied == Copy::RenamedOnceBack || (copied == Copy::RenamedWhileOut && fileHolds);
                    QORDocument* const led = intoCopy ? copy : reopened;
                    Feature* const reached = Follow(source, "a");
                    EXPECT_EQ(reached, &GetFeature(*led, "target"));
                    EXPECT_TRUE(pointing.IsPointingAt(led));
                    led->IncreaseEditorMeter(-1);
                    pointing.IncreaseEditorMeter(-1);
                    ASSERT_EQ(QORDocumentServices::Remove(*led), S_OK);
                    EXPECT_EQ(DocumentCount(), copy ? 2 : 1)
                        << "the pointing document goes with the document that it points at";
                }
            }
        }
    }
}

/// A link that a command took out of a document follows its target into another name, and the undo gives it back there,
/// when the document that took the name is the one that the link's entry in the link table named: while the pointing
/// file holds the link, as that file names the document; once the link was bound into it; or when it was in session
/// before the entry was made, as the pointing document opened. A document that came into session from the target's
/// file after the entry, while no link of the pointing document or of its file goes through it, as the command saved
/// the pointing document under another name, is another: the undo gives the link back into the document that holds
/// the target's file then.
TEST_F(History, AnUndoGivesALinkBackIntoTheNewNameOfItsTargetOnlyWhenThatDocumentIsTheOneItsEntryNamed)
{
    for (const bool targetFirst : {false, true}) {
        for (const bool bound : {false, true}) {
            for (const bool savedElsewhere : {false, true}) {
                SCOPED_TRACE(std::string(targetFirst ? "the target in session before the entry" : "the entry first")
                             + (bound ? ", the link bound" : ", the link never bound")
                             + (savedElsewhere ? ", the pointing document saved elsewhere in the command"
                                               : ", its file holds the link"));
                RestartSession();
                QORDocument& part = NewDocument();
                AddFeature(part, "target", 5);
                SaveAs(part, "p.QORPart");
                QORDocument& product = NewDocument("QORProduct");
                ASSERT_EQ(AddFeature(product, "source", 1).SetLink("a", &GetFeature(part, "target")), S_OK);
                SaveAs(product, "q.QORProduct");
                RestartSession();

                if (targetFirst)
                    Open("p.QORPart").IncreaseEditorMeter(1);
                QORDocument& pointing = Open("q.QORProduct");
                pointing.IncreaseEditorMeter(1);
                Feature& source = GetFeature(pointing, "source");
                if (bound) {
                    ASSERT_NE(Follow(source, "a"), nullptr);
                    Open("p.QORPart").IncreaseEditorMeter(1);
                }
                QORDocument& other = NewDocument();
                other.IncreaseEditorMeter(1);
                Feature& elsewhere = AddFeature(other, "elsewhere", 7);
                host::History history;
                ASSERT_EQ(history.Begin("relink"), S_OK);
                ASSERT_EQ(source.SetLink("a", &elsewhere), S_OK);
                if (savedElsewhere)
                    SaveAs(pointing, "b/q.QORProduct");
                QORDocument& renamed = Open("p.QORPart");
                renamed.IncreaseEditorMeter(1);
                SaveAs(renamed, "r.QORPart");
                QORDocument& reopened = Open("p.QORPart");
                reopened.IncreaseEditorMeter(1);
                ASSERT_EQ(history.Undo(), S_OK);
                const bool intoTheNewName = !savedElsewhere || bound || targetFirst;
                EXPECT_EQ(Follow(source, "a"), &GetFeature(intoTheNewName ? renamed : reopened, "target"));
            }
        }
    }
}

/// A refused removal says that the history keeps the document for the undo or the redo only when its locks alone keep
/// it, so that an undo lets it go as the sentence says: not after an undo or a redo, when those locks keep nothing, nor
/// while a command takes the changes when a lock of the user's or an editor keeps it as well.
TEST_F(History, SaysThatItKeepsADocumentForTheUndoOnlyWhenItsLocksAloneKeepIt)
{
    enum class Other { None, ItselfLocked, Locked, InAnEditor };
    const struct {
        bool afterUndo;
        Other other;
        const char* description;
    } cases[] = {
        {false, Other::None, "while the command records, nothing else keeping it"},
        {false, Other::ItselfLocked, "while the command records, the document locked by the user too"},
        {false, Other::Locked, "while the command records, the pointing document locked"},
        {false, Other::InAnEditor, "while the command records, the pointing document in an editor"},
        {true, Other::Locked, "after an undo, the pointing document locked"},
        {true, Other::InAnEditor, "after an undo, the pointing document in an editor"},
    };
    for (const auto& [afterUndo, other, description] : cases) {
        SCOPED_TRACE(description);
        RestartSession();
        host::History history;
        QORDocument& product = NewDocument("QORProduct");
        Feature& source = AddFeature(product, "source");
        QORDocument& part = NewDocument();
        const QORRef<QORDocument> heldPart(&part);  // for the checks, once it goes
        Feature& first = AddFeature(part, "first", 1);
        Feature& second = AddFeature(part, "second", 2);
        ASSERT_EQ(history.Begin("link"), S_OK);
        ASSERT_EQ(source.SetLink("a", &first), S_OK);
        ASSERT_EQ(history.Begin("relink"), S_OK);
        ASSERT_EQ(source.SetLink("a", &second), S_OK);
        if (afterUndo) {
            ASSERT_EQ(history.Undo(), S_OK);
        }
        ASSERT_GT(part.LocksForTheHistory(), 0) << "the replaced link keeps the part for the undo or the redo";
        if (other == Other::ItselfLocked)
            part.AddRefForLock();
        if (other == Other::Locked)
            product.AddRefForLock();
        if (other == Other::InAnEditor)
            product.IncreaseEditorMeter(1);

        ClearIncidents();
        EXPECT_EQ(QORDocumentServices::Remove(part), E_FAIL);
        const bool kept = std::ranges::any_of(Reported(), [](const std::string& sentence) {
            return sentence.find("kept for the undo") != std::string::npos;
        });
        EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr("stays in the session")));
        EXPECT_EQ(kept, !afterUndo && other == Other::None);
        EXPECT_EQ(DocumentCount(), 2);
        EXPECT_EQ(Follow(source, "a"), afterUndo ? &first : &second);
        if (afterUndo)
            continue;
        // What the sentence says: an undo lets the part go, unless another lock keeps it.
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(QORDocumentServices::Remove(part), kept ? S_OK : E_FAIL);
        EXPECT_EQ(part.IsNull(), kept);
    }
}

/// A link whose target an undo brought back points at the target's document again, whether or not it was followed
/// since: the document goes with it, and stays while the pointing one is locked.
TEST_F(History, KeepsAPointingDocumentWithTheDocumentWhoseFeatureAnUndoBroughtBack)
{
    for (const bool redoneAndUndoneAgain : {false, true}) {
        SCOPED_TRACE(redoneAndUndoneAgain ? "undone, redone and undone" : "undone");
        RestartSession();
        host::History history;
        QORDocument& product = NewDocument("QORProduct");
        Feature& target = AddFeature(product, "target", 1);
        QORDocument& part = NewDocument("QORPart");
        ASSERT_EQ(AddFeature(part, "source").SetLink("a", &target), S_OK);
        // Shown while the command runs, so that it stays when the link loses its target.
        product.IncreaseEditorMeter(1);
        ASSERT_EQ(history.Begin("delete"), S_OK);
        ASSERT_EQ(target.Delete(), S_OK);
        ASSERT_EQ(history.Undo(), S_OK);
        if (redoneAndUndoneAgain) {
            ASSERT_EQ(history.Redo(), S_OK);
            ASSERT_EQ(history.Undo(), S_OK);
        }
        product.IncreaseEditorMeter(-1);

        part.AddRefForLock();
        EXPECT_EQ(QORDocumentServices::Remove(product), E_FAIL);
        EXPECT_EQ(DocumentCount(), 2);
        EXPECT_EQ(Follow(GetFeature(part, "source"), "a"), &target);
        part.ReleaseForLock(false);
        EXPECT_EQ(QORDocumentServices::Remove(product), S_OK);
        EXPECT_EQ(DocumentCount(), 0) << "the pointing document goes with it";
    }
}

/// An open of a damaged file that fails leaves nothing in session and changes no command: the commands stay
/// undoable, whichever octet the damage struck and so wherever the open stopped, and wherever it came among them.
TEST_F(History, KeepsTheCommandsWhenAnOpenOfADamagedFileFails)
{
    enum class Where { WithinTheChange, InACommandOfItsOwn, AfterAnUndo };
    constexpr std::size_t kHeader = 512;
    int failed = 0;
    // Octets whose damage stops the open at different points: while the data is read, at the links, at the file's
    // tables, at the description of its storage.
    for (const std::size_t offset : {267393u, 95041u, 102960u, 237583u}) {
        for (const Where where : {Where::WithinTheChange, Where::InACommandOfItsOwn, Where::AfterAnUndo}) {
            SCOPED_TRACE("damage at " + std::to_string(offset) + ", opened "
                         + (where == Where::WithinTheChange      ? "within the change"
                            : where == Where::InACommandOfItsOwn ? "in a command of its own"
                                                                 : "after an undo"));
            RestartSession();
            host::History history;
            QORDocument& part = NewDocument();
            Feature& pointing = AddFeature(part, "pointing", 1);
            Feature& target = AddFeature(NewDocument("QORProduct"), "target");
            ASSERT_EQ(history.Begin("link"), S_OK);
            ASSERT_EQ(pointing.SetLink("a", &target), S_OK);
            ASSERT_EQ(history.Undo(), S_OK);
            const std::string first = SaveAs(part, "first.QORPart");
            ASSERT_EQ(history.Begin("change"), S_OK);
            ASSERT_EQ(pointing.SetValue(2), S_OK);
            SaveAs(part, "a/second.QORPart");
            if (where == Where::InACommandOfItsOwn) {
                ASSERT_EQ(history.Begin("open"), S_OK);
            } else if (where == Where::AfterAnUndo) {
                ASSERT_EQ(history.Undo(), S_OK);
            }

            std::string bytes = ReadFile(first);
            ASSERT_GT(bytes.size(), kHeader);
            bytes[kHeader + offset % (bytes.size() - kHeader)] ^= 0x5A;
            m_folder.WriteFile("first.QORPart", bytes);
            const int documents = DocumentCount();
            QORDocument* opened = nullptr;
            if (SUCCEEDED(QORDocumentServices::Open(first.c_str(), opened))) {
                ASSERT_EQ(QORDocumentServices::Remove(*opened), S_OK);
                continue;
            }
            ++failed;
            EXPECT_EQ(DocumentCount(), documents) << "a failed open leaves nothing";

            if (where == Where::AfterAnUndo) {
                ASSERT_EQ(history.Redo(), S_OK);
            } else {
                if (where == Where::InACommandOfItsOwn) {
                    ASSERT_EQ(history.Undo(), S_OK);
                }
                ASSERT_EQ(history.Undo(), S_OK) << testing::PrintToString(Reported());
                EXPECT_EQ(pointing.GetValue(), 1);
                ASSERT_EQ(history.Redo(), S_OK);
            }
            EXPECT_EQ(pointing.GetValue(), 2);
        }
    }
    EXPECT_GE(failed, 3 * 4) << "the damage stops the opens that it should";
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

TEST_F(History, KeepsAndSavesAChangeBeforeTheFirstCommandAndRefusesEachChangeAfterAnUndoUntilTheNextCommand)
{
    QORDocument* part = &NewDocument();
    Feature* diameter = &AddFeature(*part, "diameter", 8);
    SaveAs(*part, "part.QORPart");
    host::History history;
    ASSERT_EQ(diameter->SetValue(9), S_OK);  // before any command
    EXPECT_TRUE(part->Dirty());
    EXPECT_EQ(history.Undo(), S_FALSE) << "no command holds it";
    EXPECT_EQ(diameter->GetValue(), 9);
    ASSERT_EQ(QORDocumentServices::Save(*part), S_OK);
    RestartSession();
    part = &Open("part.QORPart");
    diameter = &GetFeature(*part, "diameter");
    EXPECT_EQ(diameter->GetValue(), 9) << "the save wrote it";

    host::History next;
    ASSERT_EQ(next.Begin("widen"), S_OK);
    ASSERT_EQ(diameter->SetValue(10), S_OK);
    ASSERT_EQ(next.Undo(), S_OK);
    ClearIncidents();
    EXPECT_EQ(diameter->SetValue(11), E_ACCESSDENIED);
    EXPECT_EQ(diameter->SetLink("self", diameter), E_ACCESSDENIED);
    EXPECT_EQ(FeatureContainer::Of(*part)->AddFeature("length"), nullptr);
    EXPECT_EQ(diameter->GetValue(), 9);
    EXPECT_TRUE(Reported().empty()) << "the refusal has no sentence";
    ASSERT_EQ(next.Redo(), S_OK);
    EXPECT_EQ(diameter->SetValue(11), E_ACCESSDENIED) << "nor after a redo";
    ASSERT_EQ(next.Begin("lengthen"), S_OK);
    EXPECT_EQ(diameter->SetValue(11), S_OK);
    EXPECT_NE(FeatureContainer::Of(*part)->AddFeature("length"), nullptr);
}

// A link that is refused after an undo or a redo changes nothing: the document of its target, which nothing holds and
// which is new, changed since its save or neither, stays in session with its work, and the next command links to it.
TEST_F(History, ARefusedLinkKeepsInSessionATargetDocumentThatNothingHolds)
{
    enum class Target { New, ChangedSinceItsSave, Saved };
    const std::pair<Target, const char*> kTargets[] = {{Target::New, "a new target"},
                                                       {Target::ChangedSinceItsSave, "a target changed since its save"},
                                                       {Target::Saved, "a saved target"}};
    for (const auto& [kind, description] : kTargets) {
        for (const bool afterARedo : {false, true}) {
            SCOPED_TRACE(std::string(description) + (afterARedo ? ", after a redo" : ", after an undo"));
            RestartSession();
            host::History history;
            QORDocument& plate = NewDocument();
            plate.IncreaseEditorMeter(1);  // as an editor shows it
            Feature& pointing = AddFeature(plate, "plate", 1);
            QORDocument& bolt = NewDocument();
            Feature& target = AddFeature(bolt, "bolt", 3);
            const QORRef<QORDocument> heldBolt(&bolt);  // for the checks, should it go
            const QORRef<Feature> heldTarget(&target);
            if (kind != Target::New)
                SaveAs(bolt, "bolt.QORPart");
            if (kind == Target::ChangedSinceItsSave) {
                ASSERT_EQ(target.SetValue(4), S_OK);
            }
            ASSERT_EQ(history.Begin("change"), S_OK);
            ASSERT_EQ(pointing.SetValue(2), S_OK);
            ASSERT_EQ(history.Undo(), S_OK);
            if (afterARedo) {
                ASSERT_EQ(history.Redo(), S_OK);
            }
            const int documents = DocumentCount();
            const bool dirty = bolt.Dirty();
            ClearIncidents();

            EXPECT_EQ(pointing.SetLink("to", &target), E_ACCESSDENIED);
            EXPECT_TRUE(Reported().empty()) << "the refusal has no sentence";
            EXPECT_FALSE(bolt.IsNull());
            EXPECT_EQ(DocumentCount(), documents);
            EXPECT_EQ(pointing.GetLink("to"), nullptr);
            EXPECT_EQ(target.GetValue(), kind == Target::ChangedSinceItsSave ? 4 : 3);
            EXPECT_EQ(bolt.Dirty(), dirty);

            ASSERT_EQ(history.Begin("link"), S_OK);
            ASSERT_EQ(pointing.SetLink("to", &target), S_OK);
            EXPECT_EQ(Follow(pointing, "to"), &target);
        }
    }
}

// A link that runs out of memory, wherever it does, changes nothing either: the document of its target, as it was
// saved, stays in session whether nothing else holds it or another link or an editor does, inside a command or not, and
// the attribute keeps what it had, no link or the one that the new link was to replace. The link made once memory lasts
// leads to its target, its command undoes and redoes, and the session ends cleanly.
TEST_F(History, ALinkThatRunsOutOfMemoryKeepsInSessionTheDocumentOfItsTarget)
{
    enum class Held { ByNothing, ByAnotherLink, ByAnEditor };
    const std::pair<Held, const char*> kHolders[] = {{Held::ByNothing, "held by nothing"},
                                                     {Held::ByAnotherLink, "held by another link"},
                                                     {Held::ByAnEditor, "held by an editor"}};
    for (const auto& [held, description] : kHolders) {
        for (const bool replacing : {false, true}) {
            for (const bool inACommand : {false, true}) {
                SCOPED_TRACE(std::string("a target ") + description + (replacing ? ", replacing a link" : "")
                             + (inACommand ? ", in a command" : ""));
                RestartSession();
                host::History history;
                QORDocument& plate = NewDocument();
                plate.IncreaseEditorMeter(1);
                Feature& pointing = AddFeature(plate, "plate", 1);
                QORDocument& bolt = NewDocument();
                Feature& target = AddFeature(bolt, "bolt", 3);
                Feature& beside = AddFeature(bolt, "beside", 4);
                const QORRef<QORDocument> heldBolt(&bolt);  // for the checks, should it go
                SaveAs(bolt, "bolt.QORPart");
                QORDocument& washer = NewDocument();
                washer.IncreaseEditorMeter(1);
                Feature& former = AddFeature(washer, "washer", 5);
                if (replacing) {
                    ASSERT_EQ(pointing.SetLink("to", &former), S_OK);
                }
                Feature* const before = replacing ? &former : nullptr;
                if (held == Held::ByAnotherLink) {
                    ASSERT_EQ(AddFeature(plate, "other").SetLink("to", &beside), S_OK);
                } else if (held == Held::ByAnEditor) {
                    bolt.IncreaseEditorMeter(1);
                }
                if (inACommand) {
                    ASSERT_EQ(history.Begin("link"), S_OK);
                }
                const int documents = DocumentCount();

                HRESULT result = E_FAIL;
                // An answer of E_OUTOFMEMORY counts as an attempt that ran out of memory.
                const auto attempt = [&] {
                    result = pointing.SetLink("to", &target);
                    if (result == E_OUTOFMEMORY)
                        throw std::bad_alloc();
                };
                const int failures = RetriedUntilMemoryLasts(attempt, [&](int failing) {
                    SCOPED_TRACE("allocation " + std::to_string(failing));
                    EXPECT_FALSE(bolt.IsNull());
                    EXPECT_EQ(DocumentCount(), documents);
                    EXPECT_EQ(Follow(pointing, "to"), before);
                    if (!replacing) {
                        EXPECT_EQ(pointing.GetLink("to"), nullptr);
                    }
                });
                EXPECT_GT(failures, 0);
                ASSERT_EQ(result, S_OK);
                EXPECT_EQ(Follow(pointing, "to"), &target);
                if (inACommand) {
                    ASSERT_EQ(history.Undo(), S_OK);
                    EXPECT_EQ(Follow(pointing, "to"), before);
                    ASSERT_EQ(history.Redo(), S_OK);
                    // A target document that the undo let go is read again from its file.
                    const Feature* const redone = Follow(pointing, "to");
                    ASSERT_NE(redone, nullptr);
                    EXPECT_EQ(redone->GetValue(), 3);
                }
                RestartSession();
            }
        }
    }
}

// Memory that runs out at any allocation of a link's making, replacement or removal, or of the undo or the redo of
// one, fails that call with a sentence and changes nothing: the link leads where it led, the target's document stays
// in session, and the same call, made again, does the whole work, after which the history undoes and redoes its
// command and the session ends cleanly. A call that can do without the memory that it was refused does the whole
// work at once. Each allocation is tried from the same start, so that what a failed call leaves behind hides none of
// them. Rows whose link has an id far beyond those in use, as one has after many links have gone, take the other road
// of the factory's table of links.
TEST_F(History, MemoryThatRunsOutInALinkOrItsUndoOrRedoFailsTheCallWithASentenceAndChangesNothing)
{
    enum class Change { Make, Replace, Remove };
    enum class Call { Outside, InACommand, Undo, Redo };
    const std::pair<Change, const char*> kChanges[] = {
        {Change::Make, "make"}, {Change::Replace, "replace"}, {Change::Remove, "remove"}};
    const std::pair<Call, const char*> kCalls[] = {{Call::Outside, "outside a command"},
                                                   {Call::InACommand, "in a command"},
                                                   {Call::Undo, "undone"},
                                                   {Call::Redo, "redone"}};
    for (const bool farIds : {false, true}) {
        for (const auto& [change, changeName] : kChanges) {
            for (const auto& [call, callName] : kCalls) {
                SCOPED_TRACE(std::string(changeName) + ", " + callName + (farIds ? ", far ids" : ""));
                int failing = 1;
                for (;; ++failing) {
                    SCOPED_TRACE("allocation " + std::to_string(failing));
                    host::History history;  // in a session that the last attempt ended, or the first one
                    const auto [plate, pointing, bolt, target] = MakePlateAndBolt();
                    QORDocument& washer = NewDocument();
                    washer.IncreaseEditorMeter(1);
                    Feature& former = AddFeature(washer, "washer", 5);
                    if (farIds) {
                        // The ids of links that went are not given again: each of these links replaces the last.
                        Feature& passing = AddFeature(plate, "passing");
                        for (int i = 0; i < 70; ++i) {
                            ASSERT_EQ(passing.SetLink("to", &former), S_OK);
                        }
                        ASSERT_EQ(passing.RemoveLink("to"), S_OK);
                    }
                    if (change != Change::Make) {
                        ASSERT_EQ(pointing.SetLink("to", &former), S_OK);
                    }
                    const auto changeIt = [&] {
                        return change == Change::Remove ? pointing.RemoveLink("to") : pointing.SetLink("to", &target);
                    };
                    // A command that is played back also links another feature, after the change: memory that runs
                    // out in one of its two changes leaves the other as it was too.
                    Feature& second = AddFeature(plate, "second");
                    if (call != Call::Outside) {
                        ASSERT_EQ(history.Begin("link"), S_OK);
                    }
                    const bool playedBack = call == Call::Undo || call == Call::Redo;
                    if (playedBack) {
                        ASSERT_EQ(changeIt(), S_OK);
                        ASSERT_EQ(second.SetLink("to", &target), S_OK);
                    }
                    if (call == Call::Redo) {
                        ASSERT_EQ(history.Undo(), S_OK);
                    }
                    // The links lead there, and each is its factory's valid link of its id.
                    const auto leadTo = [&](const Feature* expected, bool undone) {
                        for (const Feature* feature : {&pointing, &second}) {
                            const QORTyxLink* const link = feature->GetLink("to");
                            if (link && QORTyxLinkFactory::GetLinkInDocument(link->GetId(), plate) != link)
                                return false;
                        }
                        const Feature* const secondTarget = playedBack && !undone ? &target : nullptr;
                        return Follow(pointing, "to") == expected && Follow(second, "to") == secondTarget;
                    };
                    const auto play = [&] {
                        return call == Call::Undo ? history.Undo() : call == Call::Redo ? history.Redo() : changeIt();
                    };
                    Feature* const unchanged = change == Change::Make ? nullptr : &former;
                    Feature* const changed = change == Change::Remove ? nullptr : &target;
                    Feature* const from = call == Call::Undo ? changed : unchanged;
                    Feature* const to = call == Call::Undo ? unchanged : changed;
                    ASSERT_TRUE(leadTo(from, call == Call::Redo));
                    const int documents = DocumentCount();
                    ClearIncidents();

                    HRESULT result = E_FAIL;
                    bool failed = false;
                    {
                        const FailingAllocations failure(failing);
                        try {
                            result = play();
                        } catch (const std::bad_alloc&) {
                            ADD_FAILURE() << "std::bad_alloc let out";
                        }
                        failed = failure.HasFailed();
                    }
                    if (failed && result != S_OK) {
                        EXPECT_EQ(result, E_OUTOFMEMORY);
                        EXPECT_FALSE(Reported().empty()) << "no sentence";
                        EXPECT_FALSE(bolt.IsNull());
                        EXPECT_EQ(DocumentCount(), documents);
                        EXPECT_TRUE(leadTo(from, call == Call::Redo));
                        ClearIncidents();
                        result = play();
                    }
                    EXPECT_EQ(result, S_OK);
                    EXPECT_TRUE(leadTo(to, call == Call::Undo));
                    if (call != Call::Outside && result == S_OK) {
                        // The history is whole: the command goes back and forth.
                        const bool undone = call == Call::Undo;
                        EXPECT_EQ(undone ? history.Redo() : history.Undo(), S_OK);
                        EXPECT_TRUE(leadTo(from, !undone));
                        EXPECT_EQ(undone ? history.Undo() : history.Redo(), S_OK);
                        EXPECT_TRUE(leadTo(to, undone));
                    }
                    RestartSession();
                    if (!failed || HasFailure())
                        break;
                }
                if (HasFailure())
                    return;
                EXPECT_GT(failing, 10) << "the call is too short to show much";
            }
        }
    }
}

// Memory that runs out at any allocation of a feature's deletion or addition, or of the undo or the redo of one, fails
// that call with a sentence and changes nothing: the feature is alive or dead as it was, its link leads where it led,
// and the same call, made again, does the whole work, after which the
// history undoes and redoes its command and the session ends cleanly. Each allocation is tried from the same start.
TEST_F(History, MemoryThatRunsOutInAFeaturesDeletionOrAdditionFailsTheCallWithASentenceAndChangesNothing)
{
    enum class Change { Delete, Add };
    enum class Call { Outside, InACommand, Undo, Redo };
    const std::pair<Change, const char*> kChanges[] = {{Change::Delete, "delete the feature"},
                                                       {Change::Add, "add a feature"}};
    const std::pair<Call, const char*> kCalls[] = {{Call::Outside, "outside a command"},
                                                   {Call::InACommand, "in a command"},
                                                   {Call::Undo, "undone"},
                                                   {Call::Redo, "redone"}};
    for (const auto& [change, changeName] : kChanges) {
        for (const auto& [call, callName] : kCalls) {
            SCOPED_TRACE(std::string(changeName) + ", " + callName);
            int failing = 1;
            for (;; ++failing) {
                SCOPED_TRACE("allocation " + std::to_string(failing));
                host::History history;  // in a session that the last attempt ended, or the first one
                QORDocument& plate = NewDocument();
                plate.IncreaseEditorMeter(1);
                QORDocument& bolt = NewDocument();
                bolt.IncreaseEditorMeter(1);
                Feature& target = AddFeature(bolt, "bolt", 3);
                FeatureContainer& features = *FeatureContainer::Of(plate);
                QORRef<Feature> feature;
                if (change == Change::Delete) {
                    feature = &AddFeature(plate, "plate", 1);
                    ASSERT_EQ(feature->SetLink("to", &target), S_OK);
                }
                const auto changeIt = [&]() -> HRESULT {
                    if (change == Change::Delete)
                        return feature->Delete();
                    Feature* const added = features.AddFeature("plate", 1);
                    if (!added)
                        return E_OUTOFMEMORY;
                    feature = added;
                    return S_OK;
                };
                if (call != Call::Outside) {
                    ASSERT_EQ(history.Begin("change"), S_OK);
                }
                const bool playedBack = call == Call::Undo || call == Call::Redo;
                if (playedBack) {
                    ASSERT_EQ(changeIt(), S_OK);
                }
                if (call == Call::Redo) {
                    ASSERT_EQ(history.Undo(), S_OK);
                }
                // Whether the feature is there, found by its name, with its link to the target.
                const auto isThere = [&](bool there) {
                    const Feature* const found = features.FindFeature(QORUnicodeString("plate"));
                    if (!there)
                        return (!feature || feature->IsNull()) && found == nullptr;
                    return feature && !feature->IsNull() && found == feature.Get()
                           && (change == Change::Add || Follow(*feature, "to") == &target);
                };
                const bool before = (change == Change::Delete) == (call != Call::Undo);
                ASSERT_TRUE(isThere(before));
                const int documents = DocumentCount();
                ClearIncidents();
                const auto play = [&] {
                    return call == Call::Undo ? history.Undo() : call == Call::Redo ? history.Redo() : changeIt();
                };

                HRESULT result = E_FAIL;
                bool failed = false;
                {
                    const FailingAllocations failure(failing);
                    try {
                        result = play();
                    } catch (const std::bad_alloc&) {
                        ADD_FAILURE() << "std::bad_alloc let out";
                    }
                    failed = failure.HasFailed();
                }
                if (failed && result != S_OK) {
                    EXPECT_EQ(result, E_OUTOFMEMORY);
                    EXPECT_FALSE(Reported().empty()) << "no sentence";
                    EXPECT_EQ(DocumentCount(), documents);
                    EXPECT_TRUE(isThere(before));
                    ClearIncidents();
                    result = play();
                }
                EXPECT_EQ(result, S_OK);
                EXPECT_TRUE(isThere(!before));
                if (call != Call::Outside && result == S_OK) {
                    // The history is whole: the command goes back and forth.
                    const bool undone = call == Call::Undo;
                    EXPECT_EQ(undone ? history.Redo() : history.Undo(), S_OK);
                    EXPECT_TRUE(isThere(before));
                    EXPECT_EQ(undone ? history.Undo() : history.Redo(), S_OK);
                    EXPECT_TRUE(isThere(!before));
                }
                feature = nullptr;
                RestartSession();
                if (!failed || HasFailure())
                    break;
            }
            if (HasFailure())
                return;
            EXPECT_GT(failing, 3) << "the call is too short to show much";
        }
    }
}

// An undo or a redo that runs out of memory leaves the document's modified mark as it was too: made again, the undo
// brings the document back to its saved state, and the redo marks it modified again.
TEST_F(History, AnUndoOrARedoThatRunsOutOfMemoryLeavesTheModifiedMarkOfItsDocumentAsItWas)
{
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        const int failing = WithEachAllocationRefused([&](int failing) {
            host::History history;  // in a session that the last attempt ended, or the first one
            const auto [plate, pointing, bolt, target] = MakePlateAndBolt();
            SaveAs(plate, "plate.QORPart");
            EXPECT_EQ(history.Begin("link"), S_OK);
            EXPECT_EQ(pointing.SetLink("to", &target), S_OK);
            if (redo) {
                EXPECT_EQ(history.Undo(), S_OK);
            }
            const bool modified = plate.Dirty();
            EXPECT_EQ(modified, !redo);

            const auto play = [&] { return redo ? history.Redo() : history.Undo(); };
            auto [result, failed] = WithAllocationRefused(failing, play);
            if (failed && result != S_OK) {
                EXPECT_EQ(plate.Dirty(), modified);
                result = play();
            }
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(plate.Dirty(), redo);
            return failed;
        });
        EXPECT_GT(failing, 10) << "the call is too short to show much";
    }
}

// An undo or a redo that answers E_OUTOFMEMORY changed nothing, whatever change of its command ran out: here a link
// and a new name of the feature, whose filing by name needs memory after the name has changed. Made again, the same
// call does the whole work. A call that could not leave the model as it was answers another failure with a sentence,
// and the history then plays nothing more.
TEST_F(History, AnUndoOrARedoAnswersEOutOfMemoryOnlyWhenItChangedNothing)
{
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        int outOfMemory = 0;
        const int failing = WithEachAllocationRefused([&](int failing) {
            host::History history;  // in a session that the last attempt ended, or the first one
            const auto [plate, pointing, bolt, target] = MakePlateAndBolt();
            EXPECT_EQ(history.Begin("link and rename"), S_OK);
            EXPECT_EQ(pointing.SetLink("to", &target), S_OK);
            pointing.SetAlias("renamed");
            if (redo) {
                EXPECT_EQ(history.Undo(), S_OK);
            }
            const auto isAsDone = [&](bool done) {
                return pointing.GetAlias() == (done ? "renamed" : "plate")
                       && Follow(pointing, "to") == (done ? &target : nullptr);
            };
            EXPECT_TRUE(isAsDone(!redo));
            ClearIncidents();

            const auto play = [&] { return redo ? history.Redo() : history.Undo(); };
            auto [result, failed] = WithAllocationRefused(failing, play);
            if (failed && result == E_OUTOFMEMORY) {
                ++outOfMemory;
                EXPECT_TRUE(isAsDone(!redo)) << "answered E_OUTOFMEMORY, but the model changed";
                EXPECT_FALSE(Reported().empty()) << "no sentence";
                EXPECT_EQ(play(), S_OK);
                EXPECT_TRUE(isAsDone(redo));
            } else if (failed && result != S_OK) {
                EXPECT_FALSE(Reported().empty()) << "no sentence";
                EXPECT_NE(play(), S_OK) << "a history that broke plays on";
            } else {
                EXPECT_EQ(result, S_OK);
                EXPECT_TRUE(isAsDone(redo));
            }
            return failed;
        });
        EXPECT_GT(failing, 10) << "the call is too short to show much";
        EXPECT_GT(outOfMemory, 0) << "no call was answered as one that changed nothing";
    }
}

// The last link to a document that nothing else holds takes the document along when the link goes, but not the user's
// unsaved work in it: a target that was never saved, or that changed since its save, stays in session with its work
// and saves, whether its link was removed, replaced or deleted with its feature, inside a command or not, the command
// undone or redone, and whenever the history lets the link go. A target as it was saved goes as before.
TEST_F(History, ALinkThatGoesLeavesInSessionATargetDocumentWithUnsavedWorkThatNothingElseHolds)
{
    enum class Target { New, ChangedSinceItsSave, Saved };
    enum class Way {
        Removed,
        Replaced,
        ItsFeatureDeleted,
        RemovedInACommand,
        ReplacedInACommandUndoneAndRedone,
        MadeInACommandAndUndone
    };
    const std::pair<Target, const char*> kTargets[] = {{Target::New, "a new target"},
                                                       {Target::ChangedSinceItsSave, "a target changed since its save"},
                                                       {Target::Saved, "a target as it was saved"}};
    const std::pair<Way, const char*> kWays[] = {
        {Way::Removed, "removed"},
        {Way::Replaced, "replaced"},
        {Way::ItsFeatureDeleted, "deleted with its feature"},
        {Way::RemovedInACommand, "removed in a command"},
        {Way::ReplacedInACommandUndoneAndRedone, "replaced in a command, undone and redone"},
        {Way::MadeInACommandAndUndone, "made in a command that is undone"}};
    for (const auto& [kind, target] : kTargets) {
        for (const auto& [way, how] : kWays) {
            SCOPED_TRACE(std::string(target) + ", its link " + how);
            RestartSession();
            host::History history;
            QORDocument& plate = NewDocument();
            plate.IncreaseEditorMeter(1);  // as an editor shows it
            Feature& pointing = AddFeature(plate, "plate", 1);
            Feature& deleted = AddFeature(plate, "deleted");
            QORDocument& nut = NewDocument();
            nut.IncreaseEditorMeter(1);
            Feature& other = AddFeature(nut, "nut", 2);
            QORDocument& bolt = NewDocument();
            Feature& bolted = AddFeature(bolt, "bolt", 3);
            const QORRef<QORDocument> heldBolt(&bolt);  // for the checks, should it go
            if (kind != Target::New)
                SaveAs(bolt, "bolt.QORPart");
            if (kind == Target::ChangedSinceItsSave) {
                ASSERT_EQ(bolted.SetValue(4), S_OK);
            }
            if (way == Way::MadeInACommandAndUndone) {
                ASSERT_EQ(history.Begin("link"), S_OK);
            }
            ASSERT_EQ((way == Way::ItsFeatureDeleted ? deleted : pointing).SetLink("to", &bolted), S_OK);
            if (way == Way::RemovedInACommand || way == Way::ReplacedInACommandUndoneAndRedone) {
                ASSERT_EQ(history.Begin("change the link"), S_OK);
            }
            if (way == Way::Removed || way == Way::RemovedInACommand) {
                ASSERT_EQ(pointing.RemoveLink("to"), S_OK);
            } else if (way == Way::ItsFeatureDeleted) {
                ASSERT_EQ(deleted.Delete(), S_OK);
            } else if (way != Way::MadeInACommandAndUndone) {
                ASSERT_EQ(pointing.SetLink("to", &other), S_OK);
            }
            if (way == Way::ReplacedInACommandUndoneAndRedone || way == Way::MadeInACommandAndUndone) {
                ASSERT_EQ(history.Undo(), S_OK);
            }
            if (way == Way::ReplacedInACommandUndoneAndRedone) {
                ASSERT_EQ(history.Redo(), S_OK);
            }
            // A removal in a command, which nothing can undo, makes the history forget the commands before, and with
            // them the link that they kept for an undo or a redo.
            ASSERT_EQ(history.Begin("remove"), S_OK);
            ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
            ASSERT_EQ(history.Begin("next"), S_OK);
            ASSERT_EQ(pointing.SetValue(5), S_OK);

            const bool stays = kind != Target::Saved;
            EXPECT_EQ(!bolt.IsNull(), stays);
            EXPECT_EQ(DocumentCount(), stays ? 3 : 2);
            if (!stays || bolt.IsNull())
                continue;
            const double value = kind == Target::New ? 3 : 4;
            EXPECT_EQ(bolted.GetValue(), value);
            EXPECT_TRUE(bolt.Dirty() || !bolt.IsSaved());
            SaveAs(bolt, "kept.QORPart");
            RestartSession();
            EXPECT_EQ(GetFeature(Open("kept.QORPart"), "bolt").GetValue(), value);
        }
    }
}

// Each change of one feature, a link as a value, is answered as the history stands when it comes, however often the
// history turned before: taken before any command and in each one, refused after an undo or a redo until the next
// command, also twice in a row and after a removal that is no command's change. A refused one changes nothing: the
// feature keeps its links and value, its document whether it is modified, and the session its documents.
TEST_F(History, AnswersEachChangeOfAFeatureAsTheHistoryStandsWhenItComes)
{
    enum class Turn { None, Begin, Undo, Redo, RemoveAnother };
    struct Step {
        Turn turn;
        HRESULT answer;
    };
    constexpr Step kSteps[] = {
        {Turn::None, S_OK},           {Turn::Begin, S_OK},          {Turn::Undo, E_ACCESSDENIED},
        {Turn::None, E_ACCESSDENIED}, {Turn::Redo, E_ACCESSDENIED}, {Turn::Begin, S_OK},
        {Turn::None, S_OK},           {Turn::Undo, E_ACCESSDENIED}, {Turn::RemoveAnother, E_ACCESSDENIED},
        {Turn::Undo, E_ACCESSDENIED}, {Turn::Begin, S_OK},          {Turn::Undo, E_ACCESSDENIED},
        {Turn::Redo, E_ACCESSDENIED}, {Turn::Begin, S_OK},
    };
    host::History history;
    QORDocument& plate = NewDocument();
    Feature& pointing = AddFeature(plate, "plate", 0);
    Feature& target = AddFeature(NewDocument(), "bolt", 1);
    int number = 0;
    for (const Step& step : kSteps) {
        ++number;
        SCOPED_TRACE(testing::Message() << "step " << number);
        switch (step.turn) {
        case Turn::None:
            break;
        case Turn::Begin:
            ASSERT_EQ(history.Begin("change"), S_OK);
            break;
        case Turn::Undo:
            ASSERT_EQ(history.Undo(), S_OK);
            break;
        case Turn::Redo:
            ASSERT_EQ(history.Redo(), S_OK);
            break;
        case Turn::RemoveAnother:
            ASSERT_EQ(QORDocumentServices::Remove(NewDocument()), S_OK);
            break;
        }
        std::map<std::string, Feature*> links;
        for (int earlier = 1; earlier < number; ++earlier) {
            const std::string attribute = "to" + std::to_string(earlier);
            links[attribute] = Follow(pointing, attribute.c_str());
        }
        const double value = pointing.GetValue();
        const bool dirty = plate.Dirty();
        const int documents = DocumentCount();
        const std::string attribute = "to" + std::to_string(number);
        for (int asked = 0; asked < 2; ++asked) {
            EXPECT_EQ(pointing.SetLink(attribute.c_str(), &target), step.answer);
            EXPECT_EQ(pointing.SetValue(number), step.answer);
        }
        if (step.answer == S_OK) {
            EXPECT_EQ(Follow(pointing, attribute.c_str()), &target);
            EXPECT_EQ(pointing.GetValue(), number);
            continue;
        }
        EXPECT_EQ(pointing.GetLink(attribute.c_str()), nullptr);
        for (const auto& [earlier, reached] : links)
            EXPECT_EQ(Follow(pointing, earlier.c_str()), reached) << earlier;
        EXPECT_EQ(pointing.GetValue(), value);
        EXPECT_EQ(plate.Dirty(), dirty);
        EXPECT_EQ(DocumentCount(), documents);
    }
}

// A link that is refused after an undo or a redo changes nothing of the other links of its document either. One whose
// target's folder moved finds its file nowhere; a link into the document of that file's name and identity, opened from
// the new place, would take it along there, but the refused one does not: the document stays as it was, and a save
// under another name writes the link as the file held it. The same link in a command does take it along.
TEST_F(History, ARefusedLinkLeavesTheOtherLinksOfItsDocumentWhereTheyLed)
{
    for (const bool afterARedo : {false, true}) {
        SCOPED_TRACE(afterARedo ? "after a redo" : "after an undo");
        SaveASetWhosePartMoves();
        host::History history;
        QORDocument& opened = Open("set.QORProduct");
        Feature& joint = GetFeature(opened, "joint");
        Feature& hole = GetFeature(Open("moved/plate.QORPart"), "hole");
        ASSERT_EQ(history.Begin("change"), S_OK);
        ASSERT_EQ(joint.SetValue(2), S_OK);
        ASSERT_EQ(history.Undo(), S_OK);
        if (afterARedo) {
            ASSERT_EQ(history.Redo(), S_OK);
        }
        const bool dirty = opened.Dirty();

        EXPECT_EQ(joint.SetLink("again", &hole), E_ACCESSDENIED);
        EXPECT_EQ(opened.Dirty(), dirty);
        Require(QORDocumentServices::SaveAs(opened, m_folder.Path("other.QORProduct")), "SaveAs");
        ASSERT_EQ(history.Begin("link"), S_OK);
        ASSERT_EQ(joint.SetLink("again", &hole), S_OK);
        EXPECT_EQ(Follow(joint, "hole"), &hole);

        RestartSession();
        EXPECT_EQ(Follow(GetFeature(Open("other.QORProduct"), "joint"), "hole"), nullptr)
            << "the save wrote the link into the new place";
    }
}

/// A link given back after its target left leads a follow that opens the target itself to the file that its document
/// names, the one that the pointing document's next save writes: the target's file, or the new name that a copy opened
/// from it took where the link table's entry followed that copy, also when the copy's removal was asked meanwhile (the
/// pointing document points at it and is shown in an editor, so it stays). The follow reaches a document that the
/// pointing document points at, and after the save and a new session the link reaches the same file.
TEST_F(History, ALinkGivenBackLeadsAFollowThatOpensItsTargetToTheFileThatItsDocumentNames)
{
    enum class Copy {
        None,
        RenamedWhileOut,
        RenamedWhileOutThenAskedToGo,
        RenamedOnceBack,
        RenamedOnceBackThenAskedToGo
    };
    const auto fileOf = [](Feature* feature) {
        return feature ? std::filesystem::path(feature->GetDocument()->StorageName().ToStdString()).filename().string()
                       : std::string("nothing");
    };
    for (const bool byUndo :
         {false, true}) {  // the undo of a command that replaced the link, or the redo of one that made it
        for (const bool fileHolds : {false, true}) {
            for (const Copy copied : {Copy::None, Copy::RenamedWhileOut, Copy::RenamedWhileOutThenAskedToGo,
                                      Copy::RenamedOnceBack, Copy::RenamedOnceBackThenAskedToGo}) {
                SCOPED_TRACE(testing::Message()
                             << (byUndo ? "undo" : "redo") << (fileHolds ? ", the pointing file holds it" : "")
                             << ", copy case " << static_cast<int>(copied));
                RestartSession();
                host::History history;
                QORDocument* pointed = nullptr;
                Feature* linked = nullptr;
                ASSERT_NO_FATAL_FAILURE(TakeTheLinkOutAndRemoveItsTarget(history, byUndo, fileHolds, pointed, linked));
                QORDocument& pointing = *pointed;
                Feature& source = *linked;

                QORDocument* copy = nullptr;
                const auto openCopy = [&] {
                    copy = &Open("t.QORPart");
                    copy->IncreaseEditorMeter(1);
                    SaveAs(*copy, "b/c.QORPart");
                };
                const auto askCopyToGo = [&] {
                    copy->IncreaseEditorMeter(-1);
                    const bool pointedAt = pointing.IsPointingAt(copy);
                    EXPECT_EQ(QORDocumentServices::Remove(*copy), pointedAt ? E_FAIL : S_OK);
                };
                if (copied == Copy::RenamedWhileOut || copied == Copy::RenamedWhileOutThenAskedToGo)
                    openCopy();
                if (copied == Copy::RenamedWhileOutThenAskedToGo)
                    askCopyToGo();
                ASSERT_EQ(byUndo ? history.Undo() : history.Redo(), S_OK);
                if (copied == Copy::RenamedOnceBack || copied == Copy::RenamedOnceBackThenAskedToGo)
                    openCopy();
                if (copied == Copy::RenamedOnceBackThenAskedToGo)
                    askCopyToGo();

                const bool intoCopy = copied == Copy::RenamedOnceBack || copied == Copy::RenamedOnceBackThenAskedToGo
                                      || (copied != Copy::None && fileHolds);
                Feature* const reached = Follow(source, "a");
                ASSERT_NE(reached, nullptr);
                const std::string reachedFile = fileOf(reached);
                EXPECT_EQ(reachedFile, intoCopy ? "c.QORPart" : "t.QORPart");
                EXPECT_TRUE(pointing.IsPointingAt(reached->GetDocument()));
                SaveAs(pointing, "q.QORPart");
                RestartSession();
                EXPECT_EQ(fileOf(Follow(GetFeature(Open("q.QORPart"), "source"), "a")), reachedFile)
                    << "the saved link reaches the file that the follow reached";
            }
        }
    }
}

// A link into the document of the same file name and identity as the target of another link of its document, whose
// folder moved, takes that link along to the moved file in session, as the link of a follow does: whether it names its
// target by the object or by a name that finds only that document in session, one of a feature that the part no longer
// holds. Whatever takes it there, and an undo of the command that made the link after it, the document's save writes
// where the link leads, or the link leads where the file names it: after a save, alone or of all that it points at,
// and a reopen, the link leads as it did before the save. A read-only document, which no save may write, stays as its
// file holds it.
TEST_F(History, ALinkTakenAlongToAMovedFileLeadsThereAfterTheSaveOfItsDocument)
{
    enum class Way {
        MadeInACommand,
        MadeInACommandAndUndone,
        MadeInACommandUndoneAndRedone,
        MadeBeforeAnyCommand,
        MadeInACommandAndUndoneInAReadOnlyDocument
    };
    const std::pair<Way, const char*> kWays[] = {
        {Way::MadeInACommand, "made in a command"},
        {Way::MadeInACommandAndUndone, "made in a command that is undone"},
        {Way::MadeInACommandUndoneAndRedone, "made in a command undone and redone"},
        {Way::MadeBeforeAnyCommand, "made before any command"},
        {Way::MadeInACommandAndUndoneInAReadOnlyDocument, "made in a command that is undone, read-only"},
    };
    for (const auto& [way, description] : kWays) {
        for (const bool byName : {false, true}) {
            for (const bool saveAll : {false, true}) {
                SCOPED_TRACE(std::string(description) + (byName ? ", by the name of a feature gone" : ", by object")
                             + (saveAll ? ", saved with all it points at" : ", saved alone"));
                SaveASetWhosePartMoves();
                host::History history;
                const bool readOnly = way == Way::MadeInACommandAndUndoneInAReadOnlyDocument;
                QORDocument* read = nullptr;
                ASSERT_EQ(QORDocumentServices::Open(m_folder.Path("set.QORProduct"), read, readOnly), S_OK);
                QORDocument& opened = *read;
                Feature& joint = GetFeature(opened, "joint");
                QORDocument& part = Open("moved/plate.QORPart");
                Feature& hole = GetFeature(part, "hole");
                Feature& gone = GetFeature(part, "gone");
                const QORTyxUniversalLinkImpl::Ref named = QORTyxUniversalLinkImpl::CreateUniversalLinkFromLinkName(
                    QORILinkableObject_var(&gone)->GetName_B(QORNameKind::Complete));
                ASSERT_TRUE(named);
                ASSERT_EQ(gone.Delete(), S_OK);
                Require(QORDocumentServices::Save(part), "Save");
                if (way != Way::MadeBeforeAnyCommand) {
                    ASSERT_EQ(history.Begin("link"), S_OK);
                }
                ASSERT_EQ(joint.SetLink("again", byName ? static_cast<QORBaseUnknown*>(named.Get()) : &hole), S_OK);
                ASSERT_EQ(Follow(joint, "hole"), &hole) << "the made link takes the other along";
                const bool undone = way == Way::MadeInACommandAndUndone || readOnly;
                if (undone || way == Way::MadeInACommandUndoneAndRedone) {
                    ASSERT_EQ(history.Undo(), S_OK);
                }
                if (way == Way::MadeInACommandUndoneAndRedone) {
                    ASSERT_EQ(history.Redo(), S_OK);
                }
                EXPECT_EQ(Follow(joint, "again"), byName || undone ? nullptr : &hole);
                const bool leads = !readOnly && Follow(joint, "hole") != nullptr;
                const HRESULT saved = QORDocumentServices::Save(opened, saveAll);
                ASSERT_TRUE(SUCCEEDED(saved));
                if (readOnly) {
                    EXPECT_EQ(saved, S_FALSE);
                }
                RestartSession();
                Feature& reread = GetFeature(Open("set.QORProduct"), "joint");
                EXPECT_EQ(Follow(reread, "hole") != nullptr, leads) << "the save answered " << saved;
                EXPECT_EQ(Follow(reread, "again") != nullptr, !byName && !undone);
            }
        }
    }
}

}  // namespace
}  // namespace varnholt::test
