// A set of documents that point at one another, saved in any order, keeps every link: opened again in a new session,
// each of them finds the feature that it pointed at, in the file that holds it now. Files named by relative paths stay
// where those paths led when they were given, whatever the working directory of the later saves. So does a set that
// was saved before and, opened again without following any link, is saved into another folder.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/object/ScopeExit.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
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

/// How the new document that a document read from its file points at takes a name, when the pointing document is read
/// from that file, and how it is saved then.
struct NamingOfTheTarget {
    const char* description;
    bool targetSavedAs;  // into a folder of its own, else by a save under the name it has, into the working directory
    enum class Then { Save, SaveAsOntoItsOwnFile, SaveAll } then;
    int names = 1;  // that the target takes before the pointing document is saved; with none, that save names it
    int namesBeforeTheRead = 0;
};

class ALinkToANewDocument : public SessionTest {
protected:
    struct PointingFile {
        QORDocument& made;      ///< the pointing part
        QORDocument& target;    ///< still new, with "pointed" 5
        std::string firstName;  ///< the target's name while new, which the file keeps for it
        std::string path;       ///< of the pointing part, whose "pointing" links to "pointed"
    };

    /// A part saved at set/pointing.QORPart whose link leads into a part that is still new.
    PointingFile SaveAPartThatPointsAtANewOne()
    {
        QORDocument& made = NewDocument();
        QORDocument& target = NewDocument();
        std::string firstName = target.StorageName().ToStdString();
        AddFeature(target, "pointed", 5);
        Require(AddFeature(made, "pointing", 1).SetLink("next", &GetFeature(target, "pointed")), "SetLink");
        std::string path = SaveAs(made, "set/pointing.QORPart");
        return {made, target, std::move(firstName), std::move(path)};
    }
};

// The file names the target by the name that it had while new. Read before the target is saved, the pointing document
// hears of its new name; read after it, the session still knows which document gave that name up. Either way the link
// leads to the target in session, the pointing document becomes modified, and its next save names the target's file.
TEST_F(ALinkToANewDocument, NamesItAsItIsFoundOnceItIsSavedWhetherThePointingDocumentWasReadBeforeOrAfter)
{
    using enum NamingOfTheTarget::Then;
    constexpr NamingOfTheTarget kCases[] = {
        {"the target saved into a folder, the pointing document saved", true, Save},
        {"the target saved into a folder, the pointing document saved onto its own file", true, SaveAsOntoItsOwnFile},
        {"the target saved where it is, the pointing document saved", false, Save},
        {"the target saved where it is, the pointing document saved onto its own file", false, SaveAsOntoItsOwnFile},
        {"the target saved by a save of all of the pointing document", false, SaveAll, 0},
        {"read after the target was saved into a folder, then saved", true, Save, 1, 1},
        {"read after the target was saved into a folder, then saved onto its own file", true, SaveAsOntoItsOwnFile, 1,
         1},
        {"read after the target was saved into a folder, then saved with all", true, SaveAll, 1, 1},
        {"read after the target was saved where it is, then saved", false, Save, 1, 1},
        {"read after the target was saved where it is, then saved with all", false, SaveAll, 1, 1},
        {"read after the target took two names, then saved", true, Save, 2, 2},
        {"read after the target took two names, then saved onto its own file", false, SaveAsOntoItsOwnFile, 2, 2},
        {"read between the two names of the target, then saved with all", true, SaveAll, 2, 1},
        {"read before the target took two names, then saved", false, Save, 2, 0},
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
        // The user saves the pointing document elsewhere and reads its first file, while the target is still new or
        // once it has a name.
        SaveAs(made, "set/elsewhere.QORPart");
        QORDocument* pointing = nullptr;
        for (int name = 0; name <= naming.names; ++name) {
            if (name == naming.namesBeforeTheRead)
                pointing = &Open("set/pointing.QORPart");
            if (name == naming.names)
                break;
            if (name > 0)
                SaveAs(target, "set/again/target.QORPart");
            else if (naming.targetSavedAs)
                SaveAs(target, "set/target.QORPart");
            else
                Require(QORDocumentServices::Save(target), "Save");
        }
        if (naming.names > 0) {
            EXPECT_TRUE(pointing->Dirty());
        }
        EXPECT_EQ(Follow(GetFeature(*pointing, "pointing"), "next"), &pointed);

        const HRESULT result = naming.then == Save      ? QORDocumentServices::Save(*pointing)
                               : naming.then == SaveAll ? QORDocumentServices::Save(*pointing, true)
                                                        : QORDocumentServices::SaveAs(*pointing, path);
        EXPECT_EQ(result, S_OK);
        EXPECT_FALSE(pointing->Dirty());
        EXPECT_FALSE(target.Dirty());
        const std::string targetPath = target.StorageName().ToStdString();

        RestartSession();
        Feature* followed = Follow(GetFeature(Open("set/pointing.QORPart"), "pointing"), "next");
        EXPECT_NE(followed, nullptr);
        if (followed) {
            EXPECT_EQ(followed->GetValue(), 5);
            EXPECT_EQ(followed->GetDocument()->StorageName(), targetPath);
        }
    }
}

// The name that a new document gave up as it took a file is no other new document's while it is in session, so a link
// saved with that name finds it still; once it has left the session, the link leads nowhere.
TEST_F(ALinkToANewDocument, KeepsTheNameThatItGaveUpForItWhileItIsInSession)
{
    QORDocument& first = NewDocument();
    QORDocument& made = NewDocument();
    QORDocument& target = NewDocument();
    const QORUnicodeString givenUp = target.StorageName();
    Feature& pointed = AddFeature(target, "pointed", 5);
    Require(AddFeature(made, "pointing", 1).SetLink("next", &pointed), "SetLink");
    SaveAs(made, "pointing.QORPart");
    SaveAs(made, "elsewhere.QORPart");
    SaveAs(target, "target.QORPart");
    Require(QORDocumentServices::Remove(first), "Remove");  // so that a new document counts from where the target did

    QORDocument& later = NewDocument();
    EXPECT_NE(later.StorageName(), givenUp);
    QORDocument& pointing = Open("pointing.QORPart");
    EXPECT_EQ(Follow(GetFeature(pointing, "pointing"), "next"), &pointed);

    Require(QORDocumentServices::Remove(pointing), "Remove");
    Require(QORDocumentServices::Remove(made), "Remove");
    Require(QORDocumentServices::Remove(target), "Remove");
    QORDocument& reread = Open("pointing.QORPart");
    EXPECT_EQ(Follow(GetFeature(reread, "pointing"), "next"), nullptr);
    EXPECT_FALSE(reread.Dirty());
}

// A new document's name is given again once the document that had it went, and in a later session: a file that names
// the document that had it, read then, finds nothing, and a save of all from it writes no other document of that name.
TEST_F(ALinkToANewDocument, FindsNoOtherDocumentThatTookItsNameSince)
{
    for (const bool laterSession : {false, true}) {
        for (const bool readOnly : {false, true}) {
            SCOPED_TRACE(std::string(laterSession ? "in a later session" : "after the target went")
                         + (readOnly ? ", read-only" : ""));
            RestartSession();
            std::filesystem::remove_all(m_folder.Path("set"));
            QORDocument& target = NewDocument();
            const std::string targetName = target.StorageName().ToStdString();
            Feature& pointed = AddFeature(target, "pointed", 5);
            QORDocument& made = NewDocument();
            Require(AddFeature(made, "pointing", 1).SetLink("next", &pointed), "SetLink");
            const std::string path = SaveAs(made, "set/pointing.QORPart");
            if (laterSession)
                RestartSession();
            else
                Require(QORDocumentServices::Remove(target), "Remove");  // the pointing document goes with it

            QORDocument& homonym = NewDocument();
            AddFeature(homonym, "other", 7);
            ASSERT_EQ(homonym.StorageName().ToStdString(), targetName);
            QORDocument* pointing = nullptr;
            Require(QORDocumentServices::Open(path, pointing, readOnly), "Open");
            for (QORDocument* document : {&homonym, pointing})
                document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
            EXPECT_EQ(Follow(GetFeature(*pointing, "pointing"), "next"), nullptr);

            ClearIncidents();
            EXPECT_EQ(QORDocumentServices::Save(*pointing, true), S_FALSE) << testing::PrintToString(Reported());
            EXPECT_FALSE(pointing->Dirty());
            EXPECT_FALSE(homonym.IsSaved());
            EXPECT_EQ(homonym.StorageName().ToStdString(), targetName);
            EXPECT_FALSE(std::filesystem::exists(m_folder.Path("set/" + targetName)));
        }
    }
}

// A file saved while its target was new names it by its first name, which the target keeps as a save of all names it
// beside that file, or elsewhere and copied beside it later. In a later session the link finds the target's file there,
// as the file holds it, as it opens or at a follow: the pointing document reads as its file holds it, read-only or not,
// before and after a follow, and a save of all that reaches it writes the documents that changed and leaves it be.
TEST_F(ALinkToANewDocument, FoundBesideThePointingFileInALaterSessionLeavesThatFileAsItIs)
{
    struct Case {
        const char* description;
        bool readOnly;
        bool followed;
        bool copiedAfterTheOpen = false;  // the save of all names the target in another folder
        bool homonym = false;             // a new document of the later session takes the target's first name
    };
    constexpr Case kCases[] = {
        {"writable", false, false},
        {"writable, followed", false, true},
        {"read-only", true, false},
        {"read-only, followed", true, true},
        {"writable, copied beside after the open", false, true, true},
        {"read-only, copied beside after the open", true, true, true},
        {"writable, followed, a new document of that name in session", false, true, false, true},
        {"read-only, followed, a new document of that name in session", true, true, false, true},
    };
    for (const Case& round : kCases) {
        SCOPED_TRACE(round.description);
        RestartSession();
        std::filesystem::remove_all(m_folder.Path("set"));
        std::filesystem::remove_all(m_folder.Path("away"));
        const auto [made, target, firstName, path] = SaveAPartThatPointsAtANewOne();
        const std::string folder = round.copiedAfterTheOpen ? "away/" : "set/";
        std::filesystem::create_directories(m_folder.Path(folder));
        Require(QORDocumentServices::SaveAs(made, m_folder.Path(folder + "elsewhere.QORPart"), {}, true), "SaveAs");
        ASSERT_EQ(target.StorageName().ToStdString(), m_folder.Path(folder + firstName));

        RestartSession();
        if (round.homonym) {
            NewDocument();  // as the pointing part took the first name
            QORDocument& homonym = NewDocument();
            homonym.IncreaseEditorMeter(1);
            AddFeature(homonym, "other", 7);
            ASSERT_EQ(homonym.StorageName().ToStdString(), firstName);
        }
        QORDocument* pointing = nullptr;
        Require(QORDocumentServices::Open(path, pointing, round.readOnly), "Open");
        pointing->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
        EXPECT_FALSE(pointing->Dirty());
        if (round.copiedAfterTheOpen)
            std::filesystem::copy_file(m_folder.Path("away/" + firstName), m_folder.Path("set/" + firstName));
        if (round.followed) {
            Feature* reached = Follow(GetFeature(*pointing, "pointing"), "next");
            ASSERT_NE(reached, nullptr);
            EXPECT_EQ(reached->GetValue(), 5);
            EXPECT_EQ(reached->GetDocument()->StorageName().ToStdString(), m_folder.Path("set/" + firstName));
            EXPECT_FALSE(pointing->Dirty());
        }
        const auto written = std::filesystem::last_write_time(path);

        QORDocument& assembly = NewDocument();
        assembly.IncreaseEditorMeter(1);
        SaveAs(assembly, "set/assembly.QORPart");
        Require(AddFeature(assembly, "whole", 2).SetLink("part", &GetFeature(*pointing, "pointing")), "SetLink");
        ClearIncidents();
        EXPECT_EQ(QORDocumentServices::Save(assembly, true), S_OK) << testing::PrintToString(Reported());
        EXPECT_FALSE(assembly.Dirty());
        EXPECT_EQ(QORDocumentServices::Save(*pointing), S_FALSE) << testing::PrintToString(Reported());
        EXPECT_EQ(std::filesystem::last_write_time(path), written);
    }
}

// A new document of a later session that takes the first name of a new target that a file names is not that target:
// a link into it that a command made and an undo took back leaves it out of a save of all from the file.
TEST_F(ALinkToANewDocument, IsNotReachedThroughAnUndoneLinkIntoADocumentThatTookItsNameSince)
{
    const PointingFile saved = SaveAPartThatPointsAtANewOne();
    const std::string& firstName = saved.firstName;
    const std::string& path = saved.path;
    RestartSession();

    std::optional<host::History> history;
    history.emplace();
    const ScopeExit endHistory([&] { history.reset(); });
    QORDocument* pointing = nullptr;
    Require(QORDocumentServices::Open(path, pointing), "Open");
    QORDocument& homonym = NewDocument();
    ASSERT_EQ(homonym.StorageName().ToStdString(), firstName);
    for (QORDocument* document : {&homonym, pointing})
        document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows
    AddFeature(homonym, "other", 7);
    Require(history->Begin("link"), "Begin");
    Require(GetFeature(*pointing, "pointing").SetLink("other", &GetFeature(homonym, "other")), "SetLink");
    Require(history->Undo(), "Undo");

    ClearIncidents();
    EXPECT_TRUE(SUCCEEDED(QORDocumentServices::Save(*pointing, true))) << testing::PrintToString(Reported());
    EXPECT_FALSE(homonym.IsSaved());
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("set/" + firstName)));
}

// A link that a command made into a new document, saved in the pointing file while the command was open, names that
// document by its name while new; an undo takes the linked feature back, and the pointing file is read again. The new
// document is the one that the link names, though it lacks the feature now: a save of all from the pointing file writes
// it, as it is changed, whatever file of that name lies beside the pointing file and whatever document holds that file,
// and the pointing file then names where it went. A read-only pointing file, which would have to name it anew, refuses
// the save in place before anything is written.
TEST_F(ALinkToANewDocument, IsReachedByASaveOfAllThoughItLacksTheLinkedFeatureWhateverFileOfItsNameLiesBeside)
{
    enum class Beside { Nothing, AFileOfAnotherDocument, AFileOfAnotherDocumentInSession };
    constexpr std::pair<Beside, const char*> kBesides[] = {
        {Beside::Nothing, "nothing beside"},
        {Beside::AFileOfAnotherDocument, "a file of another part beside"},
        {Beside::AFileOfAnotherDocumentInSession, "a file of another part in session beside"},
    };
    struct Saving {
        const char* what;
        bool readOnly;
        bool intoAnotherFolder;  // under a new name, rather than in place
    };
    constexpr Saving kSavings[] = {
        {"saved in place", false, false},
        {"read-only, saved in place", true, false},
        {"saved into another folder", false, true},
        {"read-only, saved into another folder", true, true},
    };
    for (const auto& [beside, description] : kBesides) {
        for (const auto& [what, readOnly, intoAnotherFolder] : kSavings) {
            for (const bool followed : {false, true}) {
                SCOPED_TRACE(std::string(description) + ", " + what + (followed ? ", followed" : ""));
                RestartSession();
                for (const char* earlier : {"set", "away"})
                    std::filesystem::remove_all(m_folder.Path(earlier));
                std::optional<host::History> history;
                history.emplace();
                const ScopeExit endHistory([&] { history.reset(); });

                QORDocument& made = NewDocument();
                made.IncreaseEditorMeter(1);  // as an application holds the documents that it shows
                Feature& pointingFeature = AddFeature(made, "pointing", 1);
                QORDocument& target = NewDocument();
                target.IncreaseEditorMeter(1);
                const std::string firstName = target.StorageName().ToStdString();
                if (beside != Beside::Nothing) {
                    QORDocument& other = NewDocument();
                    AddFeature(other, "other", 7);
                    SaveAs(other, "set/" + firstName);
                    if (beside == Beside::AFileOfAnotherDocument)
                        Require(QORDocumentServices::Remove(other), "Remove");
                }
                Require(history->Begin("link"), "Begin");
                Require(pointingFeature.SetLink("next", &AddFeature(target, "pointed", 5)), "SetLink");
                const std::string path = SaveAs(made, "set/pointing.QORPart");
                Require(history->Undo(), "Undo");
                made.IncreaseEditorMeter(-1);
                Require(QORDocumentServices::Remove(made), "Remove");
                QORDocument* pointing = nullptr;
                Require(QORDocumentServices::Open(path, pointing, readOnly), "Open");
                pointing->IncreaseEditorMeter(1);
                if (followed) {
                    EXPECT_EQ(Follow(GetFeature(*pointing, "pointing"), "next"), nullptr) << "the feature went";
                }
                const auto written = std::filesystem::last_write_time(path);

                ClearIncidents();
                const HRESULT result = intoAnotherFolder ? QORDocumentServices::SaveAs(
                                           *pointing, m_folder.MakeFolder("away") + "/pointing.QORPart", {}, true)
                                                         : QORDocumentServices::Save(*pointing, true);
                if (readOnly && !intoAnotherFolder) {
                    EXPECT_EQ(result, E_FAIL) << testing::PrintToString(Reported());
                    EXPECT_FALSE(target.IsSaved());
                    EXPECT_EQ(std::filesystem::last_write_time(path), written);
                    continue;
                }
                EXPECT_EQ(result, S_OK) << testing::PrintToString(Reported());
                EXPECT_TRUE(target.IsSaved()) << "the new part is written";
                if (!target.IsSaved())
                    continue;
                const std::string targetPath = target.StorageName().ToStdString();
                EXPECT_TRUE(std::filesystem::exists(targetPath));
                EXPECT_EQ(std::filesystem::path(targetPath).parent_path(),
                          std::filesystem::path(pointing->StorageName().ToStdString()).parent_path());
                EXPECT_FALSE(pointing->Dirty());
                EXPECT_FALSE(target.Dirty());

                // The pointing file names the new part where it went: a redo, which gives the feature back, and a
                // save of it lead a later session there.
                Require(history->Redo(), "Redo");
                Require(QORDocumentServices::Save(target), "Save");
                const std::string pointingPath = pointing->StorageName().ToStdString();
                history.reset();
                RestartSession();
                Feature* reached = Follow(GetFeature(Open(pointingPath), "pointing"), "next");
                ASSERT_NE(reached, nullptr);
                EXPECT_EQ(reached->GetValue(), 5);
                EXPECT_EQ(reached->GetDocument()->StorageName().ToStdString(), targetPath);
                if (beside != Beside::Nothing) {
                    EXPECT_EQ(GetFeature(Open("set/" + firstName), "other").GetValue(), 7)
                        << "the other part's file stays";
                }
            }
        }
    }
}

}  // namespace
}  // namespace varnholt::test
