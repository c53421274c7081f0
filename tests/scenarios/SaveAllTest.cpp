// A document saved with all that it points at, when a file on the way cannot be written: the save stops and names the
// path, each document that says it is saved holds in its file what the session holds, and once the way is clear the
// same session saves all of it and a new session finds every link. A new document whose name is taken already, by a
// file, a link or a document, takes another, and no file of other work is replaced.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/host/modeler/History.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

class SaveAll : public SessionTest {
protected:
    /// Runs the check in another process, which ends this session first and so reads only what the files hold.
    void InAnotherProcess(const std::function<void()>& check)
    {
        const pid_t reader = fork();
        if (reader == 0) {
            try {
                RestartSession();
                check();
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            _exit(HasFailure() ? 1 : 0);
        }
        int status = -1;
        waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader ended with " << status;
    }

    double StoredValue(const std::string& file, const char* feature) const
    {
        return GetFeature(Open(file), feature).GetValue();
    }
};

TEST_F(SaveAll, StopsAtAFileThatCannotBeWrittenAndLeavesEachSavedDocumentInItsFile)
{
    const char* const kFiles[] = {"bolt.QORPart", "plate.QORPart", "assembly.QORProduct"};
    const char* const kFeatures[] = {"bolt", "plate", "joint"};
    for (const char* spoiled : kFiles) {
        SCOPED_TRACE(std::string("the file that became a folder: ") + spoiled);
        RestartSession();
        QORDocument& made = NewDocument("QORProduct");
        Feature& joint = AddFeature(made, "joint", 1);
        for (int i = 0; i < 2; ++i) {
            QORDocument& part = NewDocument();
            Require(joint.SetLink(kFeatures[i], &AddFeature(part, kFeatures[i], 1)), "SetLink");
            SaveAs(part, kFiles[i]);
        }
        SaveAs(made, kFiles[2]);
        RestartSession();

        Feature& edited = GetFeature(Open(kFiles[2]), "joint");
        std::vector<QORDocument*> documents;
        for (int i = 0; i < 2; ++i) {
            Feature* target = Follow(edited, kFeatures[i]);
            ASSERT_NE(target, nullptr);
            Require(target->SetValue(2), "SetValue");
            documents.push_back(target->GetDocument());
        }
        Require(edited.SetValue(2), "SetValue");
        documents.push_back(edited.GetDocument());

        const std::string path = m_folder.Path(spoiled);
        fs::remove(path);
        fs::create_directory(path);
        ClearIncidents();
        EXPECT_TRUE(FAILED(QORDocumentServices::Save(*documents[2], true)));
        EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(path)));
        std::vector<bool> modified;
        for (int i = 0; i < 3; ++i)
            modified.push_back(documents[i]->Dirty());
        EXPECT_TRUE(modified[2]) << "the assembly goes last";
        InAnotherProcess([&] {
            for (int i = 0; i < 3; ++i) {
                if (kFiles[i] != spoiled) {
                    EXPECT_EQ(StoredValue(kFiles[i], kFeatures[i]), modified[i] ? 1 : 2) << kFiles[i];
                }
            }
        });

        fs::remove(path);
        ASSERT_EQ(QORDocumentServices::Save(*documents[2], true), S_OK);
        RestartSession();
        Feature& reopened = GetFeature(Open(kFiles[2]), "joint");
        EXPECT_EQ(reopened.GetValue(), 2);
        for (int i = 0; i < 2; ++i) {
            const Feature* target = Follow(reopened, kFeatures[i]);
            EXPECT_TRUE(target && target->GetValue() == 2) << kFiles[i];
        }
    }
}

/// What has the name that a new document pointed at by the saved one would take in the folder of the save.
enum class Taken { AFileOfEarlierWork, ALinkToEarlierWork, ALinkToNothing, AFolder, TheSavedDocument };

/// The assembly points at two new parts, the bolt, whose name is taken in the folder of the save, and the nut, whose
/// name is free there. Saved with all under a new name, the nut takes its own name in that folder and the bolt another
/// that nothing has; what has the bolt's name stays as it was, and a new session finds both.
TEST_F(SaveAll, GivesANewDocumentANameThatNothingHasInTheFolderOfTheSave)
{
    const std::pair<Taken, const char*> kCases[] = {{Taken::AFileOfEarlierWork, "a file of earlier work"},
                                                    {Taken::ALinkToEarlierWork, "a link to a file of earlier work"},
                                                    {Taken::ALinkToNothing, "a link that leads nowhere yet"},
                                                    {Taken::AFolder, "a folder"},
                                                    {Taken::TheSavedDocument, "the saved document"}};
    for (const auto& [taken, description] : kCases) {
        SCOPED_TRACE(description);
        RestartSession();
        fs::remove_all(m_folder.Path("set"));
        fs::remove_all(m_folder.Path("elsewhere"));
        QORDocument& assembly = NewDocument();
        Feature& joint = AddFeature(assembly, "joint", 1);
        QORDocument& bolt = NewDocument();
        Require(joint.SetLink("bolt", &AddFeature(bolt, "bolt", 3)), "SetLink");
        QORDocument& nut = NewDocument();
        Require(joint.SetLink("nut", &AddFeature(nut, "nut", 4)), "SetLink");
        const std::string takenPath = m_folder.Path("set/" + bolt.StorageName().ToStdString());
        const std::string nutPath = m_folder.Path("set/" + nut.StorageName().ToStdString());
        std::string target = m_folder.Path("set/assembly.QORPart");
        std::string earlier;  // the file of earlier work, inside the test's folder
        std::string leadsTo;  // where the link leads
        const auto saveEarlierWork = [&](const std::string& file) {
            QORDocument& document = NewDocument();
            AddFeature(document, "earlier", 42);
            SaveAs(document, file);
            Require(QORDocumentServices::Remove(document), "Remove");
            earlier = file;
        };
        switch (taken) {
        case Taken::AFileOfEarlierWork:
            saveEarlierWork(fs::relative(takenPath, m_folder.Path()).string());
            break;
        case Taken::ALinkToEarlierWork:
            saveEarlierWork("elsewhere/earlier.QORPart");
            leadsTo = m_folder.Path(earlier);
            break;
        case Taken::ALinkToNothing:
            leadsTo = m_folder.MakeFolder("elsewhere") + "/none.QORPart";
            break;
        case Taken::AFolder:
            fs::create_directories(takenPath);
            break;
        case Taken::TheSavedDocument:
            target = takenPath;
            break;
        }
        m_folder.MakeFolder("set");
        if (!leadsTo.empty())
            fs::create_symlink(leadsTo, takenPath);
        // What has the name stays as it was.
        const auto expectUntouched = [&] {
            if (!leadsTo.empty()) {
                EXPECT_TRUE(fs::is_symlink(takenPath) && fs::read_symlink(takenPath) == leadsTo);
            }
            if (taken == Taken::ALinkToNothing) {
                EXPECT_FALSE(fs::exists(leadsTo));
            }
            if (taken == Taken::AFolder) {
                EXPECT_TRUE(fs::is_directory(takenPath) && fs::is_empty(takenPath));
            }
            if (!earlier.empty()) {
                InAnotherProcess([&] { EXPECT_EQ(StoredValue(earlier, "earlier"), 42); });
            }
        };

        ClearIncidents();
        ASSERT_EQ(QORDocumentServices::SaveAs(assembly, target, "", true), S_OK) << testing::PrintToString(Reported());
        const std::string boltPath = bolt.StorageName().ToStdString();
        EXPECT_EQ(fs::path(boltPath).parent_path(), m_folder.Path("set"));
        EXPECT_NE(boltPath, takenPath);
        EXPECT_NE(boltPath, target);
        EXPECT_EQ(nut.StorageName().ToStdString(), nutPath) << "a free name stays";
        EXPECT_TRUE(bolt.IsSaved() && nut.IsSaved() && assembly.IsSaved());
        expectUntouched();

        RestartSession();
        const Feature& reopened = GetFeature(Open(fs::relative(target, m_folder.Path()).string()), "joint");
        for (const auto& [name, path, value] : {std::tuple{"bolt", boltPath, 3}, std::tuple{"nut", nutPath, 4}}) {
            Feature* part = Follow(reopened, name);
            ASSERT_NE(part, nullptr) << name;
            EXPECT_EQ(part->GetValue(), value);
            EXPECT_EQ(part->GetDocument()->StorageName().ToStdString(), path);
        }
        expectUntouched();
    }
}

/// How a pointed document comes into the session that saves all.
enum class Comes { ByTheLink, OpenedBefore, OpenedAfter };

/// A chain: the assembly points at a middle part, which points at the end part, each feature with the value 1. A new
/// session changes one of the parts, which may have a read-only file, and saves all from the assembly: a change is
/// written, or the save is refused, says which file, and writes nothing.
TEST_F(SaveAll, SavesEveryChangedDocumentThatItPointsAtHoweverItCameIntoTheSession)
{
    const std::pair<Comes, const char*> kWays[] = {{Comes::ByTheLink, "by following the link"},
                                                   {Comes::OpenedBefore, "opened before the assembly"},
                                                   {Comes::OpenedAfter, "opened after the assembly"}};
    const char* const kFiles[] = {"assembly.QORProduct", "middle.QORPart", "end.QORPart"};
    const char* const kFeatures[] = {"joint", "middle", "end"};
    for (const auto& [comes, description] : kWays) {
        for (const int changed : {1, 2}) {
            for (const bool readOnly : {false, true}) {
                SCOPED_TRACE(std::string(description) + ", the changed one: " + kFiles[changed]
                             + (readOnly ? ", read-only" : ""));
                RestartSession();
                std::vector<QORDocument*> made;
                std::vector<Feature*> features;
                for (int i = 0; i < 3; ++i) {
                    fs::remove(m_folder.Path(kFiles[i]));
                    made.push_back(&NewDocument(i == 0 ? "QORProduct" : "QORPart"));
                    features.push_back(&AddFeature(*made.back(), kFeatures[i], 1));
                }
                for (int i = 0; i < 2; ++i)
                    Require(features[i]->SetLink("next", features[i + 1]), "SetLink");
                for (int i = 2; i >= 0; --i)
                    SaveAs(*made[i], kFiles[i]);
                const std::string changedPath = m_folder.Path(kFiles[changed]);
                if (readOnly)
                    fs::permissions(changedPath,
                                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                RestartSession();

                // The assembly and the middle part come in alone; the changed part as the case says.
                QORDocument* changedDocument = nullptr;
                if (comes == Comes::OpenedBefore)
                    changedDocument = &Open(kFiles[changed]);
                QORDocument& assembly = Open(kFiles[0]);
                QORDocument& middle = changed == 2 ? Open(kFiles[1]) : assembly;
                if (comes == Comes::OpenedAfter)
                    changedDocument = &Open(kFiles[changed]);
                if (comes == Comes::ByTheLink) {
                    QORBaseUnknown_var target;
                    Require(
                        GetFeature(changed == 1 ? assembly : middle, kFeatures[changed - 1]).FollowLink("next", target),
                        "FollowLink");
                    changedDocument = QORSysDynamicCast<Feature>(target.Get())->GetDocument();
                }
                Require(GetFeature(*changedDocument, kFeatures[changed]).SetValue(2), "SetValue");

                ClearIncidents();
                const HRESULT result = QORDocumentServices::Save(assembly, true);
                if (readOnly) {
                    EXPECT_TRUE(FAILED(result));
                    EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(changedPath)));
                    EXPECT_TRUE(changedDocument->Dirty());
                } else {
                    EXPECT_TRUE(SUCCEEDED(result));
                    EXPECT_FALSE(changedDocument->Dirty());
                }
                InAnotherProcess([&] {
                    for (int i = 0; i < 3; ++i) {
                        EXPECT_EQ(StoredValue(kFiles[i], kFeatures[i]), i == changed && !readOnly ? 2 : 1) << kFiles[i];
                    }
                });
                fs::permissions(changedPath, fs::perms::owner_write, fs::perm_options::add);
            }
        }
    }
}

TEST_F(SaveAll, UnderANewNameWritesNothingWhenADocumentOnTheWayMayNotBeWritten)
{
    QORDocument& earlier = NewDocument();
    AddFeature(earlier, "kept", 1);
    const std::string readOnlyPath = SaveAs(earlier, "kept.QORPart");
    fs::permissions(readOnlyPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RestartSession();

    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint", 1);
    std::vector<QORDocument*> parts;
    for (const char* name : {"bolt", "nut"}) {
        parts.push_back(&NewDocument());
        Feature& part = AddFeature(*parts.back(), name, 3);
        Require(joint.SetLink(name, &part), "SetLink");
        Require(part.SetLink("assembly", &joint), "SetLink");  // the new parts point back at the saved document
    }
    QORDocument& kept = Open("kept.QORPart");
    Require(joint.SetLink("kept", &GetFeature(kept, "kept")), "SetLink");
    Require(GetFeature(kept, "kept").SetValue(2), "SetValue");
    const std::string formerName = assembly.StorageName().ToStdString();
    std::vector<std::string> newNames;
    for (QORDocument* part : parts)
        newNames.push_back(part->StorageName().ToStdString());

    const std::string target = m_folder.Path("set/assembly.QORProduct");
    m_folder.MakeFolder("set");
    ClearIncidents();
    EXPECT_TRUE(FAILED(QORDocumentServices::SaveAs(assembly, target, "", true)));
    EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(readOnlyPath)));
    EXPECT_TRUE(fs::is_empty(m_folder.Path("set")));
    EXPECT_EQ(assembly.StorageName().ToStdString(), formerName);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_FALSE(parts[i]->IsSaved());
        EXPECT_EQ(parts[i]->StorageName().ToStdString(), newNames[i]) << "a new document stays new";
    }
    EXPECT_TRUE(kept.Dirty());

    // The user lets the file be written, and saves all again.
    fs::permissions(readOnlyPath, fs::perms::owner_write, fs::perm_options::add);
    kept.SetReadOnly(false);
    ASSERT_EQ(QORDocumentServices::SaveAs(assembly, target, "", true), S_OK);
    RestartSession();
    Feature& reopened = GetFeature(Open("set/assembly.QORProduct"), "joint");
    for (const char* name : {"bolt", "nut"}) {
        Feature* part = Follow(reopened, name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_EQ(part->GetValue(), 3);
        EXPECT_EQ(Follow(*part, "assembly"), &reopened) << name;
    }
    const Feature* keptFeature = Follow(reopened, "kept");
    ASSERT_NE(keptFeature, nullptr);
    EXPECT_EQ(keptFeature->GetValue(), 2);
}

/// Where, on the way of a save of all, lies a document that may not be written and that names a new one.
enum class ReadOnly { OnTheWayBeforeTheNewOne, OnTheWayAfterTheNewOne, TheSavedOne, TheSavedOneThroughAnother };

// A read-only part from a file names a new part, which a save of all would give a name that the read-only file then
// had to hold: the save is refused before anything is written, the new part stays new and the read-only one as it
// was. Only one whose file names the new part is asked: a read-only saved document that reaches it through another
// saves, and its file stays.
TEST_F(SaveAll, WritesNothingWhenADocumentThatMayNotBeWrittenNamesANewOneThatTakesAName)
{
    const std::pair<ReadOnly, const char*> kCases[] = {
        {ReadOnly::OnTheWayBeforeTheNewOne, "on the way, before the new one"},
        {ReadOnly::OnTheWayAfterTheNewOne, "on the way, after the new one"},
        {ReadOnly::TheSavedOne, "the saved one"},
        {ReadOnly::TheSavedOneThroughAnother, "the saved one, through another that may be written"}};
    int run = 0;
    for (const auto& [where, description] : kCases) {
        SCOPED_TRACE(description);
        const std::string folder = "run" + std::to_string(run++) + "/";
        const bool through = where == ReadOnly::TheSavedOneThroughAnother;
        RestartSession();
        QORDocument& fresh = NewDocument();
        Feature& bolt = AddFeature(fresh, "bolt", 3);
        const std::string freshName = fresh.StorageName().ToStdString();
        // The read-only part points at the new one, or at a part that does, and is read again from its file.
        QORDocument& plate = NewDocument();
        Feature& plateFeature = AddFeature(plate, "plate", 1);
        QORDocument* middle = through ? &NewDocument() : nullptr;
        if (middle) {
            Feature& nut = AddFeature(*middle, "nut", 2);
            Require(nut.SetLink("bolt", &bolt), "SetLink");
            Require(plateFeature.SetLink("nut", &nut), "SetLink");
            SaveAs(*middle, folder + "nut.QORPart");
        } else {
            Require(plateFeature.SetLink("bolt", &bolt), "SetLink");
        }
        const std::string platePath = SaveAs(plate, folder + "plate.QORPart");
        for (QORDocument* document : {&plate, middle})
            if (document)
                Require(QORDocumentServices::Remove(*document), "Remove");
        const auto plateTime = fs::last_write_time(platePath);
        QORDocument* readOnly = nullptr;
        Require(QORDocumentServices::Open(platePath, readOnly, true), "Open");
        fresh.IncreaseEditorMeter(1);  // as an application holds the documents that it shows
        readOnly->IncreaseEditorMeter(1);
        if (through)
            Open(folder + "nut.QORPart").IncreaseEditorMeter(1);

        QORDocument* saved = readOnly;
        std::string target = platePath;
        if (where == ReadOnly::OnTheWayBeforeTheNewOne || where == ReadOnly::OnTheWayAfterTheNewOne) {
            saved = &NewDocument("QORProduct");
            saved->IncreaseEditorMeter(1);
            Feature& joint = AddFeature(*saved, "joint", 4);
            if (where == ReadOnly::OnTheWayAfterTheNewOne)
                Require(joint.SetLink("bolt", &bolt), "SetLink");
            Require(joint.SetLink("plate", &GetFeature(*readOnly, "plate")), "SetLink");
            target = m_folder.MakeFolder(folder + "set") + "/assembly.QORProduct";
        }

        ClearIncidents();
        const HRESULT result = saved == readOnly ? QORDocumentServices::Save(*readOnly, true)
                                                 : QORDocumentServices::SaveAs(*saved, target, "", true);
        EXPECT_FALSE(readOnly->Dirty());
        EXPECT_EQ(fs::last_write_time(platePath), plateTime) << "the read-only file stays as it was";
        if (through) {
            EXPECT_EQ(result, S_FALSE) << "its own file is up to date: " << testing::PrintToString(Reported());
            EXPECT_TRUE(fresh.IsSaved());
            RestartSession();
            const Feature* reached = Follow(GetFeature(Open(folder + "nut.QORPart"), "nut"), "bolt");
            ASSERT_NE(reached, nullptr);
            EXPECT_EQ(reached->GetValue(), 3);
            continue;
        }
        EXPECT_EQ(result, E_FAIL);
        EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(platePath)));
        EXPECT_FALSE(fresh.IsSaved());
        EXPECT_EQ(fresh.StorageName().ToStdString(), freshName) << "the new part stays new";
        EXPECT_FALSE(fs::exists(target) && target != platePath);
        EXPECT_FALSE(fs::exists(m_folder.Path(folder + "set/" + freshName)));
        EXPECT_FALSE(fs::exists(m_folder.Path(folder + freshName)));
    }
}

/// How a document comes into the session that saves all under a new name.
enum class Arrives {
    New,
    FromItsFile,
    ReadOnly,  // from its file, read-only
    ACopy,     // opened alone from a second file of the first document that came from its file, with its identity
};

/// Documents whose features point at each other, the first saved under a new name with all that it points at.
struct Shape {
    const char* name;
    std::vector<Arrives> documents;
    std::vector<std::pair<int, int>> links;  // from the feature of one to that of another
    int changed = -1;                        // a document whose value changes before the save
    const char* folder = "";                 // where the documents from files lie, but the first
};

/// Every document that the save writes, and every one that says it is up to date, holds in its file what the session
/// holds, the saved document named by the name it took; the others say that they are modified and, saved, hold it
/// too. A read-only one stays as its file holds it, naming the saved document's former file. Each file is opened alone
/// in a new session and its links followed.
TEST_F(SaveAll, UnderANewNameLeavesNoDocumentThatPointsAtTheSavedOneNamingItsFormerFile)
{
    using enum Arrives;
    const Shape kShapes[] = {
        {"mutual links between new documents", {New, New}, {{0, 1}, {1, 0}}},
        {"mutual links between documents from files", {FromItsFile, FromItsFile}, {{0, 1}, {1, 0}}},
        {"mutual links, the pointed one changed", {FromItsFile, FromItsFile}, {{0, 1}, {1, 0}}, 1},
        {"mutual links, the pointed one in another folder", {FromItsFile, FromItsFile}, {{0, 1}, {1, 0}}, -1, "b/"},
        {"mutual links, a new document saved and a pointed one from its file", {New, FromItsFile}, {{0, 1}, {1, 0}}},
        {"mutual links, a document from its file saved and a new pointed one", {FromItsFile, New}, {{0, 1}, {1, 0}}},
        {"a cycle of three", {FromItsFile, FromItsFile, FromItsFile}, {{0, 1}, {1, 2}, {2, 0}}},
        {"a cycle of three, the middle one new", {FromItsFile, New, FromItsFile}, {{0, 1}, {1, 2}, {2, 0}}},
        {"a cycle of three, the last one changed",
         {FromItsFile, FromItsFile, FromItsFile},
         {{0, 1}, {1, 2}, {2, 0}},
         2},
        {"mutual links, the pointed one read-only", {FromItsFile, ReadOnly}, {{0, 1}, {1, 0}}},
        {"one that points at the saved one, not pointed at", {FromItsFile, FromItsFile}, {{1, 0}}},
        {"mutual links with a copy opened alone", {FromItsFile, ACopy}, {{0, 1}, {1, 0}}},
        {"mutual links with a copy opened alone, the copy saved", {ACopy, FromItsFile}, {{0, 1}, {1, 0}}},
    };
    int run = 0;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::string folder = "run" + std::to_string(run++) + "/";
        const auto count = static_cast<int>(shape.documents.size());
        std::vector<std::string> files, features;
        int original = -1;  // the document whose file the copy shares the identity of
        for (int i = 0; i < count; ++i) {
            files.push_back(folder + (i == 0 ? "" : shape.folder) + "doc" + std::to_string(i) + ".QORPart");
            features.push_back("f" + std::to_string(i));
            if (shape.documents[i] != ACopy && shape.documents[i] != New && original < 0)
                original = i;
        }
        const auto fromAFile = [&](int i) { return shape.documents[i] != New; };
        const auto linksFrom = [&](int i) {
            std::vector<int> pointed;
            for (const auto& [from, to] : shape.links) {
                if (from == i)
                    pointed.push_back(to);
            }
            return pointed;
        };

        // Earlier work: each document from a file in its own, the links of a read-only one among them.
        RestartSession();
        std::vector<QORDocument*> documents(count);
        for (int i = 0; i < count; ++i) {
            if (fromAFile(i) && shape.documents[i] != ACopy) {
                documents[i] = &NewDocument();
                AddFeature(*documents[i], features[i].c_str(), i + 1);
                SaveAs(*documents[i], files[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (shape.documents[i] == ACopy) {
                features[i] = features[original];
                SaveAs(*documents[original], files[i]);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (shape.documents[i] != ReadOnly)
                continue;
            for (const int to : linksFrom(i))
                Require(GetFeature(*documents[i], features[i].c_str())
                            .SetLink(("to" + std::to_string(to)).c_str(),
                                     &GetFeature(*documents[to], features[to].c_str())),
                        "SetLink");
            Require(QORDocumentServices::Save(*documents[i]), "Save");
        }

        // The session of the save.
        RestartSession();
        for (int i = 0; i < count; ++i) {
            if (fromAFile(i)) {
                Require(
                    QORDocumentServices::Open(m_folder.Path(files[i]), documents[i], shape.documents[i] == ReadOnly),
                    "Open");
            } else {
                documents[i] = &NewDocument();
                AddFeature(*documents[i], features[i].c_str(), i + 1);
            }
        }
        for (const auto& [from, to] : shape.links) {
            if (shape.documents[from] != ReadOnly)
                Require(GetFeature(*documents[from], features[from].c_str())
                            .SetLink(("to" + std::to_string(to)).c_str(),
                                     &GetFeature(*documents[to], features[to].c_str())),
                        "SetLink");
        }
        for (int i = 0; i < count; ++i) {
            if (fromAFile(i) && shape.documents[i] != ReadOnly)
                Require(QORDocumentServices::Save(*documents[i]), "Save");
        }
        if (shape.changed >= 0)
            Require(GetFeature(*documents[shape.changed], features[shape.changed].c_str()).SetValue(10), "SetValue");

        std::vector<fs::file_time_type> before(count);
        for (int i = 0; i < count; ++i) {
            std::error_code none;
            before[i] = fs::last_write_time(m_folder.Path(files[i]), none);
        }
        std::vector<std::string> named(count);  // a read-only file keeps naming these
        for (int i = 0; i < count; ++i)
            named[i] = documents[i]->StorageName().ToStdString();
        m_folder.MakeFolder(folder + "set");
        Require(QORDocumentServices::SaveAs(*documents[0], m_folder.Path(folder + "set/saved.QORPart"), "", true),
                "SaveAs all");

        std::vector<std::string> paths(count);
        std::vector<double> values(count);
        std::vector<bool> modified(count), held(count);
        for (int i = 0; i < count; ++i) {
            paths[i] = documents[i]->StorageName().ToStdString();
            values[i] = GetFeature(*documents[i], features[i].c_str()).GetValue();
            modified[i] = documents[i]->Dirty();
            std::error_code none;
            const bool written = i == 0 || !fromAFile(i) || fs::last_write_time(paths[i], none) != before[i];
            held[i] = written || !modified[i];
            EXPECT_TRUE(i == 0 || fromAFile(i) || written) << "the new document " << i << " was not written";
            if (shape.documents[i] == ReadOnly) {
                EXPECT_FALSE(modified[i]) << "a read-only document stays as its file holds it";
            }
        }
        EXPECT_FALSE(modified[0]);
        // What each document holds, once those that say they are modified and may be written are saved.
        const auto check = [&](const std::vector<bool>& holds, const char* when) {
            for (int i = 0; i < count; ++i) {
                if (!holds[i])
                    continue;
                RestartSession();
                QORDocument* reopened = nullptr;
                Require(QORDocumentServices::Open(paths[i], reopened), "Open");
                const Feature& feature = GetFeature(*reopened, features[i].c_str());
                EXPECT_EQ(feature.GetValue(), values[i]) << paths[i] << when;
                for (const int to : linksFrom(i)) {
                    Feature* reached = Follow(feature, ("to" + std::to_string(to)).c_str());
                    ASSERT_NE(reached, nullptr)
                        << paths[i] << ": the link to " << paths[to] << " leads nowhere" << when;
                    EXPECT_EQ(reached->GetDocument()->StorageName().ToStdString(),
                              shape.documents[i] == ReadOnly ? named[to] : paths[to])
                        << paths[i] << ": the link leads to another file" << when;
                }
            }
        };
        InAnotherProcess([&] { check(held, ", left as the save left it"); });
        std::vector<bool> saved(count);
        for (int i = 0; i < count; ++i) {
            saved[i] = shape.documents[i] != ReadOnly || !modified[i];
            if (i != 0 && saved[i]) {
                EXPECT_EQ(QORDocumentServices::Save(*documents[i]), modified[i] ? S_OK : S_FALSE) << paths[i];
            }
        }
        InAnotherProcess([&] { check(saved, ", once the modified ones are saved"); });
    }
}

// A part of another identity saved onto the file that the assembly's link names holds none of the link's targets. In a
// new session that part and the assembly are opened: the part's taking another name leaves the assembly unchanged,
// also while a command has taken the link out (the assembly's file holds it all the same), so that its save of all,
// read-only, finds it up to date; and a save of all of the assembly, after a link into the part that an undo took back,
// leaves the part's change unwritten.
TEST_F(SaveAll, TakesNoDocumentSavedOntoTheFileThatALinkNamesForItsTarget)
{
    enum class Case { Renamed, RenamedWhileTheLinkIsOut, UndoneLink };
    for (const Case each : {Case::Renamed, Case::RenamedWhileTheLinkIsOut, Case::UndoneLink}) {
        SCOPED_TRACE(each == Case::Renamed ? "it takes another name"
                     : each == Case::RenamedWhileTheLinkIsOut
                         ? "it takes another name while a command took the link out"
                         : "a link into it undone");
        RestartSession();
        fs::remove_all(m_folder.Path("parts"));
        QORDocument& part = NewDocument();
        Feature& hole = AddFeature(part, "hole", 8);
        SaveAs(part, "parts/plate.QORPart");
        QORDocument& made = NewDocument("QORProduct");
        Require(AddFeature(made, "joint").SetLink("hole", &hole), "SetLink");
        SaveAs(made, "assembly.QORProduct");
        RestartSession();
        QORDocument& another = NewDocument();
        AddFeature(another, "slot", 3);
        const std::string file = SaveAs(another, "parts/plate.QORPart");
        RestartSession();

        QORDocument& other = Open("parts/plate.QORPart");
        QORDocument* assembly = nullptr;
        Require(QORDocumentServices::Open(m_folder.Path("assembly.QORProduct"), assembly, each != Case::UndoneLink),
                "Open");
        ClearIncidents();
        std::optional<host::History> history;
        history.emplace();
        if (each != Case::UndoneLink) {
            Require(history->Begin("unlink"), "Begin");
            if (each == Case::RenamedWhileTheLinkIsOut)
                Require(GetFeature(*assembly, "joint").RemoveLink("hole"), "RemoveLink");
            SaveAs(other, "parts/moved.QORPart");
            if (each == Case::RenamedWhileTheLinkIsOut)
                Require(history->Undo(), "Undo");
            EXPECT_FALSE(assembly->Dirty());
            EXPECT_EQ(QORDocumentServices::Save(*assembly, true), S_FALSE) << testing::PrintToString(Reported());
            history.reset();
            continue;
        }
        Require(GetFeature(other, "slot").SetValue(5), "SetValue");
        const std::string before = ReadFile(file);
        Require(history->Begin("link"), "Begin");
        Require(GetFeature(*assembly, "joint").SetLink("hole", &GetFeature(other, "slot")), "SetLink");
        Require(history->Undo(), "Undo");
        Require(QORDocumentServices::SaveAs(*assembly, m_folder.Path("assembly2.QORProduct"), {}, true), "SaveAs");
        EXPECT_TRUE(ReadFile(file) == before) << "the part was written";
        EXPECT_TRUE(other.Dirty());
        history.reset();
    }
}

/// Where the pointed document goes while the command has taken the link out.
enum class TakesAFile { NewName, OtherFolder, ClosedDocumentsFile };

// A plate and a bolt from their files point at each other. A command takes the plate's link out, the bolt takes another
// file, and the undo brings the link back: the plate's file names the bolt's former file, so a save of all from the
// bolt writes the plate with the new name. A plate that may not be written stays as its file holds it, naming the
// bolt's former file, and the save of all writes the rest. The plate tells the same in its modified state and its own
// save, however the bolt came into the session, whatever the history did after the undo and whatever else the command
// changed.
TEST_F(SaveAll, WritesOrRefusesBeforeAnythingADocumentWhoseLinkACommandTookOutWhileItsTargetTookAnotherFile)
{
    struct Case {
        const char* description;
        bool readOnly;
        TakesAFile takes = TakesAFile::OtherFolder;
        Comes comes = Comes::OpenedBefore;  // the bolt
        bool playedBack = false;            // redone and undone again after the undo
        bool boltChanged = false;           // by the command too
    };
    const Case kCases[] = {
        {"read-only", true},
        {"read-only, the bolt under a new name", true, TakesAFile::NewName},
        {"read-only, the bolt onto a closed document's file", true, TakesAFile::ClosedDocumentsFile},
        {"read-only, the bolt reached by the link", true, TakesAFile::OtherFolder, Comes::ByTheLink},
        {"read-only, the bolt opened after the plate", true, TakesAFile::OtherFolder, Comes::OpenedAfter},
        {"read-only, redone and undone again", true, TakesAFile::OtherFolder, Comes::OpenedBefore, true},
        {"read-only, the bolt changed by the command", true, TakesAFile::OtherFolder, Comes::OpenedBefore, false, true},
        {"writable", false},
        {"writable, the bolt onto a closed document's file", false, TakesAFile::ClosedDocumentsFile},
        {"writable, the bolt reached by the link", false, TakesAFile::OtherFolder, Comes::ByTheLink},
        {"writable, redone and undone again", false, TakesAFile::OtherFolder, Comes::OpenedBefore, true},
    };
    int round = 0;
    for (const Case& each : kCases) {
        SCOPED_TRACE(each.description);
        const std::string name = std::to_string(++round);
        const std::string boltFile = "bolt" + name + ".QORPart", plateFile = "plate" + name + ".QORPart";
        const std::string spareFile = "spare" + name + ".QORPart";
        RestartSession();
        {
            QORDocument& bolt = NewDocument();
            QORDocument& plate = NewDocument();
            Feature& boltFeature = AddFeature(bolt, "bolt", 3);
            Require(AddFeature(plate, "plate", 1).SetLink("to", &boltFeature), "SetLink");
            Require(boltFeature.SetLink("back", &GetFeature(plate, "plate")), "SetLink");
            SaveAs(bolt, boltFile);
            SaveAs(plate, plateFile);
            Require(QORDocumentServices::Save(bolt), "Save");  // now that the plate has its name
            QORDocument& spare = NewDocument();
            AddFeature(spare, "spare", 5);
            SaveAs(spare, spareFile);
        }
        RestartSession();

        QORDocument* bolt = each.comes == Comes::OpenedBefore ? &Open(boltFile) : nullptr;
        QORDocument* plate = nullptr;
        Require(QORDocumentServices::Open(m_folder.Path(plateFile), plate, each.readOnly), "Open");
        if (each.comes == Comes::OpenedAfter)
            bolt = &Open(boltFile);
        if (each.comes == Comes::ByTheLink)
            bolt = Follow(GetFeature(*plate, "plate"), "to")->GetDocument();
        QORDocument& nut = NewDocument();
        Feature& other = AddFeature(nut, "nut", 4);
        for (QORDocument* document : {bolt, plate, &nut})
            document->IncreaseEditorMeter(1);  // as an application holds the documents that it shows

        host::History history;
        Require(history.Begin("relink"), "Begin");
        if (each.boltChanged)
            Require(GetFeature(*bolt, "bolt").SetValue(6), "SetValue");
        Require(GetFeature(*plate, "plate").SetLink("to", &other), "SetLink");
        const std::string boltPath = each.takes == TakesAFile::NewName       ? SaveAs(*bolt, "moved" + boltFile)
                                     : each.takes == TakesAFile::OtherFolder ? SaveAs(*bolt, "b/" + boltFile)
                                                                             : SaveAs(*bolt, spareFile);
        Require(history.Undo(), "Undo");
        if (each.playedBack) {
            Require(history.Redo(), "Redo");
            Require(history.Undo(), "Undo");
        }
        EXPECT_EQ(plate->Dirty(), !each.readOnly);
        ClearIncidents();
        if (each.readOnly) {
            EXPECT_EQ(QORDocumentServices::Save(*plate), S_FALSE);
            const std::string platePath = m_folder.Path(plateFile);
            const auto before = fs::last_write_time(platePath);
            ClearIncidents();
            EXPECT_TRUE(SUCCEEDED(QORDocumentServices::Save(*bolt, true))) << testing::PrintToString(Reported());
            EXPECT_EQ(fs::last_write_time(platePath), before) << "the read-only file was written";
            EXPECT_EQ(bolt->StorageName().ToStdString(), boltPath);
            EXPECT_FALSE(plate->Dirty());
            InAnotherProcess([&] {
                const Feature* reached = Follow(GetFeature(Open(plateFile), "plate"), "to");
                ASSERT_NE(reached, nullptr);
                EXPECT_EQ(reached->GetOwner().GetDocument()->StorageName().ToStdString(), m_folder.Path(boltFile));
            });
            continue;
        }
        // S_FALSE when the bolt itself is as its file holds it.
        EXPECT_TRUE(SUCCEEDED(QORDocumentServices::Save(*bolt, true))) << testing::PrintToString(Reported());
        EXPECT_FALSE(plate->Dirty());
        InAnotherProcess([&] {
            const Feature* reached = Follow(GetFeature(Open(plateFile), "plate"), "to");
            ASSERT_NE(reached, nullptr);
            EXPECT_EQ(reached->GetOwner().GetDocument()->StorageName().ToStdString(), boltPath);
        });
    }
}

// A read-only frame points at a pin, which takes another name: the frame, which no save may write, stays as its file
// holds it. Its save finds it up to date, and a save of all of an assembly that points at it writes the assembly's
// change; a new session reads the frame's link to the pin's former file, which still holds the pin as it was. Only a
// change that the user made to the frame refuses the save of all, before anything is written.
TEST_F(SaveAll, IsNotRefusedForAReadOnlyDocumentWhoseTargetTookAnotherName)
{
    enum class Saved { TheFrame, AllOfTheAssembly, AllOfTheAssemblyWithTheFrameChanged };
    const std::tuple<Saved, bool, const char*> kCases[] = {
        {Saved::TheFrame, false, "the frame saved"},
        {Saved::TheFrame, true, "the frame saved, its link followed first"},
        {Saved::AllOfTheAssembly, false, "all of the assembly saved"},
        {Saved::AllOfTheAssembly, true, "all of the assembly saved, the frame's link followed first"},
        {Saved::AllOfTheAssemblyWithTheFrameChanged, true, "all of the assembly saved, the frame changed"},
    };
    int run = 0;
    for (const auto& [saved, followed, description] : kCases) {
        SCOPED_TRACE(description);
        const std::string folder = "run" + std::to_string(run++) + "/";
        RestartSession();
        {
            QORDocument& pin = NewDocument();
            Feature& hole = AddFeature(pin, "hole", 1);
            SaveAs(pin, folder + "m/pin.QORPart");
            Feature& f = AddFeature(NewDocument(), "f", 5);
            Require(f.SetLink("hole", &hole), "SetLink");
            SaveAs(*f.GetDocument(), folder + "frame.QORPart");
            Feature& joint = AddFeature(NewDocument("QORProduct"), "joint", 1);
            Require(joint.SetLink("f", &f), "SetLink");
            SaveAs(*joint.GetDocument(), folder + "set.QORProduct");
        }
        RestartSession();
        QORDocument& assembly = Open(folder + "set.QORProduct");
        const std::string framePath = m_folder.Path(folder + "frame.QORPart");
        QORDocument* frame = nullptr;
        Require(QORDocumentServices::Open(framePath, frame, true), "Open");
        ASSERT_NE(Follow(GetFeature(assembly, "joint"), "f"), nullptr);
        QORDocument& pin = Open(folder + "m/pin.QORPart");
        if (followed) {
            ASSERT_NE(Follow(GetFeature(*frame, "f"), "hole"), nullptr);
        }
        const bool frameChanged = saved == Saved::AllOfTheAssemblyWithTheFrameChanged;
        if (frameChanged)
            Require(GetFeature(*frame, "f").SetValue(6), "SetValue");
        Require(GetFeature(pin, "hole").SetValue(3), "SetValue");
        const std::string renamed = SaveAs(pin, folder + "q/pin.QORPart");
        EXPECT_EQ(frame->Dirty(), frameChanged);
        const auto frameTime = fs::last_write_time(framePath);
        const auto assemblyTime = fs::last_write_time(m_folder.Path(folder + "set.QORProduct"));

        ClearIncidents();
        if (saved == Saved::TheFrame) {
            EXPECT_EQ(QORDocumentServices::Save(*frame), S_FALSE) << testing::PrintToString(Reported());
        } else {
            Require(GetFeature(assembly, "joint").SetValue(4), "SetValue");
            const HRESULT result = QORDocumentServices::Save(assembly, true);
            if (frameChanged) {
                EXPECT_EQ(result, E_FAIL);
                EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(framePath)));
                EXPECT_EQ(fs::last_write_time(m_folder.Path(folder + "set.QORProduct")), assemblyTime);
            } else {
                EXPECT_EQ(result, S_OK) << testing::PrintToString(Reported());
            }
        }
        EXPECT_EQ(fs::last_write_time(framePath), frameTime) << "the read-only file stays as it was";
        const bool assemblySaved = saved == Saved::AllOfTheAssembly;

        InAnotherProcess([&] {
            QORDocument& reread = Open(folder + "set.QORProduct");
            EXPECT_EQ(GetFeature(reread, "joint").GetValue(), assemblySaved ? 4 : 1);
            Feature* f = Follow(GetFeature(reread, "joint"), "f");
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetValue(), 5);
            Feature* hole = Follow(*f, "hole");
            ASSERT_NE(hole, nullptr) << "the frame's link leads nowhere";
            EXPECT_EQ(hole->GetDocument()->StorageName().ToStdString(), m_folder.Path(folder + "m/pin.QORPart"));
            EXPECT_EQ(hole->GetValue(), 1);
            EXPECT_EQ(StoredValue(renamed, "hole"), 3);
        });
    }
}

}  // namespace
}  // namespace varnholt::test
