// Two documents that point at each other, saved one by one in any order, under new names, again under other names,
// or all at once, with undo in between. A file names the other document as it was named when the file was written,
// which for a new document is a name without folder; once the other takes a file under another name, the first says
// that it is modified, whatever is undone afterwards, and saved again gives the link back in a new session. So a
// caller who ends the session is never told that a file is up to date while a link in it leads nowhere. Opened again,
// alone or after the other, each document finds the feature that it pointed at, in the file that holds it now.

#include "support/SessionTest.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/History.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

enum class Doc { A, B };

enum class Act {
    SaveAs,          // under its first name in the case's folder
    SaveAsAgain,     // under a second name in the same folder
    SaveAll,         // SaveAs under its first name, saving first the documents that it points at
    SaveInPlaceAll,  // Save, saving first the documents that it points at
    Edit,            // a change to its feature, as one command
    Undo,
    Redo,
};

struct Step {
    Act act;
    Doc doc = Doc::A;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Case& round, std::ostream* out)
{
    *out << round.name;
}

const Case kCases[] = {
    {"AThenB", {{Act::SaveAs, Doc::A}, {Act::SaveAs, Doc::B}}},
    {"BThenA", {{Act::SaveAs, Doc::B}, {Act::SaveAs, Doc::A}}},
    {"AllFromA", {{Act::SaveAll, Doc::A}}},
    {"AThenAllFromA", {{Act::SaveAs, Doc::A}, {Act::SaveInPlaceAll, Doc::A}}},
    {"BAgainUnderAnotherName",
     {{Act::SaveAs, Doc::A}, {Act::SaveAs, Doc::B}, {Act::SaveInPlaceAll, Doc::A}, {Act::SaveAsAgain, Doc::B}}},
    {"AAgainUnderAnotherName", {{Act::SaveAll, Doc::A}, {Act::SaveAsAgain, Doc::A}}},
    {"EditedAThenBThenUndo", {{Act::SaveAs, Doc::A}, {Act::Edit, Doc::A}, {Act::SaveAs, Doc::B}, {Act::Undo}}},
    {"EditedAThenBThenUndoRedo",
     {{Act::SaveAs, Doc::A}, {Act::Edit, Doc::A}, {Act::SaveAs, Doc::B}, {Act::Undo}, {Act::Redo}}},
    {"EditedBThenAThenUndo", {{Act::SaveAs, Doc::B}, {Act::Edit, Doc::B}, {Act::SaveAs, Doc::A}, {Act::Undo}}},
    {"SavedEditedAThenBAgainThenUndo",
     {{Act::SaveAll, Doc::A}, {Act::Edit, Doc::A}, {Act::SaveAsAgain, Doc::B}, {Act::Undo}}},
};

enum class Ending { LeaveModified, SaveModified };
enum class Opening { AAlone, BThenA };

class MutualLinks : public SessionTest, public testing::WithParamInterface<Case> {
protected:
    struct Pair {
        std::array<QORDocument*, 2> documents;
        std::array<Feature*, 2> features;
        QORDocument& Of(Doc doc) const { return *documents[static_cast<int>(doc)]; }
        Feature& FeatureOf(Doc doc) const { return *features[static_cast<int>(doc)]; }
    };

    struct Outcome {
        std::array<std::string, 2> paths;
        std::array<bool, 2> modified;
        std::array<double, 2> values;
    };

    static constexpr std::array<double, 2> kValues = {1, 2};
    static constexpr const char* kNames[] = {"fa", "fb"};

    std::string PathOf(const std::string& run, Doc doc, bool again) const
    {
        return m_folder.Path(run + "/" + (doc == Doc::A ? "a" : "b") + (again ? "2" : "") + ".QORPart");
    }

    /// New documents A and B whose features point at each other, handled as the case says. Gives where each is
    /// and whether it says that it is modified; with SaveModified, those are saved first.
    Outcome Play(const Case& round, const std::string& run, Ending ending)
    {
        m_folder.MakeFolder(run);
        host::History history;
        Pair pair;
        for (const Doc doc : {Doc::A, Doc::B}) {
            const int i = static_cast<int>(doc);
            pair.documents[i] = &NewDocument();
            pair.features[i] = &AddFeature(*pair.documents[i], kNames[i], kValues[i]);
        }
        Require(pair.FeatureOf(Doc::A).SetLink("other", &pair.FeatureOf(Doc::B)), "SetLink");
        Require(pair.FeatureOf(Doc::B).SetLink("other", &pair.FeatureOf(Doc::A)), "SetLink");

        for (const Step& step : round.steps) {
            QORDocument& document = pair.Of(step.doc);
            switch (step.act) {
            case Act::SaveAs:
                Require(QORDocumentServices::SaveAs(document, PathOf(run, step.doc, false)), "SaveAs");
                break;
            case Act::SaveAsAgain:
                Require(QORDocumentServices::SaveAs(document, PathOf(run, step.doc, true)), "SaveAs again");
                break;
            case Act::SaveAll:
                Require(QORDocumentServices::SaveAs(document, PathOf(run, step.doc, false), {}, true), "SaveAs all");
                break;
            case Act::SaveInPlaceAll:
                Require(QORDocumentServices::Save(document, true), "Save all");
                break;
            case Act::Edit:
                Require(history.Begin("edit"), "Begin");
                Require(pair.FeatureOf(step.doc).SetValue(pair.FeatureOf(step.doc).GetValue() + 10), "SetValue");
                break;
            case Act::Undo:
                Require(history.Undo(), "Undo");
                break;
            case Act::Redo:
                Require(history.Redo(), "Redo");
                break;
            }
        }

        Outcome outcome;
        for (const Doc doc : {Doc::A, Doc::B}) {
            const int i = static_cast<int>(doc);
            QORDocument& document = pair.Of(doc);
            outcome.paths[i] = document.StorageName().ToStdString();
            outcome.modified[i] = document.Dirty();
            outcome.values[i] = pair.FeatureOf(doc).GetValue();
            // A document that says it is up to date is not written again; one that says otherwise is.
            if (ending == Ending::SaveModified) {
                EXPECT_EQ(QORDocumentServices::Save(document), outcome.modified[i] ? S_OK : S_FALSE) << kNames[i];
            }
        }
        for (const Doc doc : {Doc::A, Doc::B})
            EXPECT_FALSE(ending == Ending::SaveModified && pair.Of(doc).Dirty());
        return outcome;
    }

    /// In a new session, opens the files in that order and follows each link, the one of B from where A's link led
    /// when B was not opened. Gives the feature that each link leads to, when it leads to the other's feature in the
    /// file that the other had at the end.
    std::array<Feature*, 2> Follow(const Outcome& outcome, Opening opening)
    {
        RestartSession();
        std::array<QORDocument*, 2> opened{};
        if (opening == Opening::BThenA)
            Require(QORDocumentServices::Open(outcome.paths[1], opened[1]), "Open B");
        Require(QORDocumentServices::Open(outcome.paths[0], opened[0]), "Open A");

        std::array<Feature*, 2> reached{};
        for (const int i : {0, 1}) {
            const int other = 1 - i;
            if (!opened[i])
                continue;
            Feature* pointed = SessionTest::Follow(GetFeature(*opened[i], kNames[i]), "other");
            if (!pointed || pointed->GetAlias() != kNames[other]
                || pointed->GetDocument()->StorageName().ToStdString() != outcome.paths[other])
                continue;
            reached[i] = pointed;
            if (!opened[other])
                opened[other] = pointed->GetDocument();
        }
        return reached;
    }

    static const char* Describe(Opening opening) { return opening == Opening::AAlone ? "A alone" : "B then A"; }

    using Reached = std::array<Feature*, 2>;

    /// Plays the case anew for each way of opening the files again, and hands over what the links reached.
    template <class Check>
    void ForEachOpening(Ending ending, Check check)
    {
        int run = 0;
        for (const Opening opening : {Opening::AAlone, Opening::BThenA}) {
            const Outcome outcome = Play(GetParam(), "run" + std::to_string(run++), ending);
            check(opening, outcome, Follow(outcome, opening));
            RestartSession();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(, MutualLinks, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_P(MutualLinks, LoseNoLinkThatADocumentSaysIsSaved)
{
    ForEachOpening(Ending::LeaveModified, [](Opening opening, const Outcome& outcome, const Reached& reached) {
        EXPECT_TRUE(reached[0] || outcome.modified[0])
            << "A says that its file is up to date, but its link leads nowhere, opening " << Describe(opening);
        // Opened alone, A leads to B only by its link.
        if (opening == Opening::BThenA || reached[0]) {
            EXPECT_TRUE(reached[1] || outcome.modified[1])
                << "B says that its file is up to date, but its link leads nowhere, opening " << Describe(opening);
        }
    });
}

TEST_P(MutualLinks, KeepBothLinksOnceTheModifiedAreSaved)
{
    ForEachOpening(Ending::SaveModified, [](Opening opening, const Outcome& outcome, const Reached& reached) {
        for (const int i : {0, 1}) {
            ASSERT_TRUE(reached[i]) << "from " << kNames[i] << ", opening " << Describe(opening);
            EXPECT_EQ(reached[i]->GetValue(), outcome.values[1 - i]);
        }
    });
}

}  // namespace
}  // namespace varnholt::test
