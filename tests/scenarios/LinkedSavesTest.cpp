// A set of documents that point at one another, saved in any order, keeps every link: opened again in a new session,
// each of them finds the feature that it pointed at, in the file that holds it now. Files named by relative paths stay
// where those paths led when they were given, whatever the working directory of the later saves. So does a set that
// was saved before and, opened again without following any link, is saved into another folder.

#include "support/SessionTest.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

enum class Order { FirstToLast, LastToFirst, AllFromTheFirst, FirstAloneThenAll };
enum class Start { New, OpenedAgain };

struct Round {
    const char* name;
    int count;
    bool cycle;  // the last points back at the first
    Order order;
    bool relative = false;  // each file is named from the set's folder, and the working directory changes afterwards
    Start start = Start::New;
};

constexpr Round kRounds[] = {
    {"ChainFirstToLast", 2'000, false, Order::FirstToLast},
    {"ChainLastToFirst", 2'000, false, Order::LastToFirst},
    {"ChainAllFromTheFirst", 200, false, Order::AllFromTheFirst},
    {"CycleFirstToLast", 50, true, Order::FirstToLast},
    {"CycleLastToFirst", 50, true, Order::LastToFirst},
    {"CycleAllFromTheFirst", 50, true, Order::AllFromTheFirst},
    {"ChainFirstAloneThenAll", 200, false, Order::FirstAloneThenAll},
    {"CycleFirstAloneThenAll", 50, true, Order::FirstAloneThenAll},
    {"ChainFirstToLastByRelativePaths", 200, false, Order::FirstToLast, true},
    {"CycleLastToFirstByRelativePaths", 50, true, Order::LastToFirst, true},
    {"OpenedAgainChainFirstToLast", 500, false, Order::FirstToLast, false, Start::OpenedAgain},
    {"OpenedAgainChainLastToFirst", 500, false, Order::LastToFirst, false, Start::OpenedAgain},
    {"OpenedAgainCycleFirstToLast", 50, true, Order::FirstToLast, false, Start::OpenedAgain},
};

class LinkedSaves : public SessionTest, public testing::WithParamInterface<Round> {
protected:
    std::string PathOf(int index) const { return m_folder.Path("set/d" + std::to_string(index) + ".QORPart"); }

    /// New documents, each with a feature that points at the feature of the next one.
    static std::vector<QORDocument*> MakeSet(const Round& round)
    {
        std::vector<QORDocument*> documents;
        std::vector<Feature*> features;
        for (int i = 0; i < round.count; ++i) {
            documents.push_back(&NewDocument());
            features.push_back(&AddFeature(*documents.back(), "F", i));
        }
        for (int i = 0; i + 1 < round.count; ++i)
            Require(features[i]->SetLink("next", features[i + 1]), "SetLink");
        if (round.cycle)
            Require(features.back()->SetLink("next", features.front()), "SetLink");
        return documents;
    }

    /// The documents of a set saved in a folder of their own, each opened from its file in a new session, their links
    /// not followed.
    std::vector<QORDocument*> OpenSavedSet(const Round& round)
    {
        const std::vector<QORDocument*> made = MakeSet(round);
        m_folder.MakeFolder("saved");
        const auto savedPath = [&](int index) { return m_folder.Path("saved/d" + std::to_string(index) + ".QORPart"); };
        for (int i = round.count - 1; i >= 0; --i)
            Require(QORDocumentServices::SaveAs(*made[i], savedPath(i)), "SaveAs");
        for (QORDocument* document : made)
            Require(QORDocumentServices::Save(*document), "Save");
        RestartSession();
        std::vector<QORDocument*> documents(round.count);
        for (int i = 0; i < round.count; ++i)
            Require(QORDocumentServices::Open(savedPath(i), documents[i]), "Open");
        return documents;
    }

    /// Gives the document its file, by a relative path from the set's folder when the round says so, and leaves the
    /// working directory elsewhere then.
    HRESULT GiveFile(const Round& round, QORDocument& document, int index, bool saveAll) const
    {
        if (!round.relative)
            return QORDocumentServices::SaveAs(document, PathOf(index), "", saveAll);
        std::filesystem::current_path(m_folder.Path("set"));
        const HRESULT result = QORDocumentServices::SaveAs(
            document, std::filesystem::path(PathOf(index)).filename().string(), "", saveAll);
        std::filesystem::current_path(m_folder.MakeFolder("elsewhere"));
        return result;
    }

    /// Gives each document its file, in the round's order, then saves again those that are modified, as a user who
    /// saves all would. Gives the number of those second saves.
    int SaveSet(const Round& round, const std::vector<QORDocument*>& documents) const
    {
        std::vector<int> order(documents.size());
        std::iota(order.begin(), order.end(), 0);
        if (round.order == Order::LastToFirst)
            std::ranges::reverse(order);
        m_folder.MakeFolder("set");
        if (round.order == Order::AllFromTheFirst) {
            // The others are still new, and go into the folder of the first under the names they have.
            Require(GiveFile(round, *documents.front(), 0, true), "SaveAs all");
        } else if (round.order == Order::FirstAloneThenAll) {
            // The first names the others as they are while new, until a save of all gives them their files.
            Require(GiveFile(round, *documents.front(), 0, false), "SaveAs");
            EXPECT_EQ(QORDocumentServices::Save(*documents.front(), true), S_OK);
        } else {
            for (const int i : order)
                Require(GiveFile(round, *documents[i], i, false), "SaveAs");
        }
        int saved = 0;
        for (QORDocument* document : documents) {
            const HRESULT result = QORDocumentServices::Save(*document);
            Require(result, "Save");
            saved += result == S_OK;
        }
        return saved;
    }

    /// Opens each file in a new session and follows its link; gives the number of links that lead where they should.
    int CountKeptLinks(const Round& round, const std::vector<std::string>& paths)
    {
        RestartSession();
        int kept = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::size_t next = (i + 1) % paths.size();
            if (next == 0 && !round.cycle)
                break;
            QORDocument* document = nullptr;
            Require(QORDocumentServices::Open(paths[i], document), "Open");
            Feature* pointed = Follow(GetFeature(*document, "F"), "next");
            kept += pointed && pointed->GetValue() == static_cast<double>(next)
                    && pointed->GetDocument()->StorageName() == paths[next];
        }
        return kept;
    }
};

INSTANTIATE_TEST_SUITE_P(, LinkedSaves, testing::ValuesIn(kRounds),
                         [](const testing::TestParamInfo<Round>& info) { return info.param.name; });

TEST_P(LinkedSaves, KeepEveryLinkWhateverTheOrderOfTheSaves)
{
    const Round& round = GetParam();
    const std::filesystem::path home = std::filesystem::current_path();
    const ScopeExit goHome([&] { std::filesystem::current_path(home); });
    const std::vector<QORDocument*> documents = round.start == Start::New ? MakeSet(round) : OpenSavedSet(round);
    const int resaved = SaveSet(round, documents);

    // Only a document saved before one that it points at names a name that has changed since.
    const int pointingBeforePointed = round.order == Order::FirstToLast   ? round.count - 1
                                      : round.order == Order::LastToFirst ? (round.cycle ? 1 : 0)
                                                                          : 0;
    EXPECT_EQ(resaved, pointingBeforePointed);
    for (QORDocument* document : documents)
        EXPECT_FALSE(document->Dirty());

    std::vector<std::string> paths;
    for (QORDocument* document : documents)
        paths.push_back(document->StorageName().ToStdString());
    for (int i = 0; i < round.count; ++i) {
        const bool allFromTheFirst = round.order == Order::AllFromTheFirst || round.order == Order::FirstAloneThenAll;
        ASSERT_TRUE(allFromTheFirst ? paths[i].starts_with(m_folder.Path("set/")) : paths[i] == PathOf(i)) << paths[i];
    }
    if (round.relative) {
        EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path("elsewhere")));
    }
    const int links = round.cycle ? round.count : round.count - 1;
    EXPECT_EQ(CountKeptLinks(round, paths), links);
    EXPECT_EQ(DocumentCount(), round.count);
}

/// How the new document that a document opened from its file points at takes a name, and how that document is saved.
struct NamingOfTheTarget {
    const char* description;
    bool targetSavedAs;  // into a folder of its own, else by a save under the name it has, into the working directory
    enum class Then { Save, SaveAsOntoItsOwnFile, SaveAll } then;
};

using ALinkToANewDocument = SessionTest;

TEST_F(ALinkToANewDocument, NamesItAsItIsFoundOnceItIsSavedWhenThePointingDocumentWasOpenedFromItsFile)
{
    using Then = NamingOfTheTarget::Then;
    constexpr NamingOfTheTarget kCases[] = {
        {"the target saved into a folder, the pointing document saved", true, Then::Save},
        {"the target saved into a folder, the pointing document saved onto its own file", true,
         Then::SaveAsOntoItsOwnFile},
        {"the target saved where it is, the pointing document saved", false, Then::Save},
        {"the target saved where it is, the pointing document saved onto its own file", false,
         Then::SaveAsOntoItsOwnFile},
        {"the target saved by a save of all of the pointing document", false, Then::SaveAll},
    };
    const std::filesystem::path home = std::filesystem::current_path();
    const ScopeExit goHome([&] { std::filesystem::current_path(home); });
    for (const NamingOfTheTarget& naming : kCases) {
        SCOPED_TRACE(naming.description);
        RestartSession();
        std::filesystem::remove_all(m_folder.Path("set"));
        std::filesystem::current_path(m_folder.MakeFolder("set/work"));
        QORDocument& target = NewDocument();
        Feature& pointed = AddFeature(target, "pointed", 5);
        QORDocument& made = NewDocument();
        Require(AddFeature(made, "pointing", 1).SetLink("next", &pointed), "SetLink");
        const std::string path = SaveAs(made, "set/pointing.QORPart");
        // The user saves the pointing document elsewhere and opens its first file, while the target is still new.
        SaveAs(made, "set/elsewhere.QORPart");
        QORDocument& pointing = Open("set/pointing.QORPart");

        if (naming.then != Then::SaveAll) {
            if (naming.targetSavedAs)
                SaveAs(target, "set/target.QORPart");
            else
                Require(QORDocumentServices::Save(target), "Save");
            EXPECT_TRUE(pointing.Dirty());
        }
        const HRESULT result = naming.then == Then::Save      ? QORDocumentServices::Save(pointing)
                               : naming.then == Then::SaveAll ? QORDocumentServices::Save(pointing, true)
                                                              : QORDocumentServices::SaveAs(pointing, path);
        EXPECT_EQ(result, S_OK);
        EXPECT_FALSE(pointing.Dirty());
        EXPECT_FALSE(target.Dirty());
        const std::string targetPath = target.StorageName().ToStdString();

        RestartSession();
        Feature* followed = Follow(GetFeature(Open("set/pointing.QORPart"), "pointing"), "next");
        ASSERT_NE(followed, nullptr);
        EXPECT_EQ(followed->GetValue(), 5);
        EXPECT_EQ(followed->GetDocument()->StorageName(), targetPath);
    }
}

}  // namespace
}  // namespace varnholt::test
