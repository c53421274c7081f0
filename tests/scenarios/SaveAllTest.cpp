// A document saved with all that it points at, when a file on the way cannot be written or a new document's name is
// taken already, by a file, a link or a document: the save stops and names the path, each document that says it is
// saved holds in its file what the session holds, no file of other work is replaced, and once the way is clear the
// same session saves all of it and a new session finds every link.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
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
enum class Taken { AFileOfEarlierWork, ALinkToEarlierWork, ALinkToNothing, TheSavedDocument };

TEST_F(SaveAll, GivesANewDocumentNoNameThatIsTakenAlready)
{
    const std::pair<Taken, const char*> kCases[] = {{Taken::AFileOfEarlierWork, "a file of earlier work"},
                                                    {Taken::ALinkToEarlierWork, "a link to a file of earlier work"},
                                                    {Taken::ALinkToNothing, "a link that leads nowhere yet"},
                                                    {Taken::TheSavedDocument, "the saved document"}};
    for (const auto& [taken, description] : kCases) {
        SCOPED_TRACE(description);
        RestartSession();
        fs::remove_all(m_folder.Path("set"));
        fs::remove_all(m_folder.Path("elsewhere"));
        QORDocument& assembly = NewDocument();
        Feature& joint = AddFeature(assembly, "joint", 1);
        QORDocument& part = NewDocument();
        Require(joint.SetLink("bolt", &AddFeature(part, "bolt", 3)), "SetLink");
        const std::string newName = part.StorageName().ToStdString();
        const std::string formerName = assembly.StorageName().ToStdString();
        const std::string takenPath = m_folder.Path("set/" + newName);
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
            saveEarlierWork("set/" + newName);
            break;
        case Taken::ALinkToEarlierWork:
            saveEarlierWork("elsewhere/earlier.QORPart");
            leadsTo = m_folder.Path(earlier);
            break;
        case Taken::ALinkToNothing:
            leadsTo = m_folder.MakeFolder("elsewhere") + "/none.QORPart";
            break;
        case Taken::TheSavedDocument:
            target = takenPath;
            break;
        }
        m_folder.MakeFolder("set");
        if (!leadsTo.empty())
            fs::create_symlink(leadsTo, takenPath);
        // What has the name stays as it was, whatever a save of all does.
        const auto expectUntouched = [&] {
            if (!leadsTo.empty()) {
                EXPECT_TRUE(fs::is_symlink(takenPath) && fs::read_symlink(takenPath) == leadsTo);
            }
            if (taken == Taken::ALinkToNothing) {
                EXPECT_FALSE(fs::exists(leadsTo));
            }
            if (!earlier.empty()) {
                InAnotherProcess([&] { EXPECT_EQ(StoredValue(earlier, "earlier"), 42); });
            }
        };

        ClearIncidents();
        EXPECT_TRUE(FAILED(QORDocumentServices::SaveAs(assembly, target, "", true)));
        EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(takenPath)));
        EXPECT_EQ(part.StorageName().ToStdString(), newName) << "the new document stays new";
        EXPECT_EQ(assembly.StorageName().ToStdString(), formerName);
        EXPECT_FALSE(part.IsSaved());
        EXPECT_FALSE(assembly.IsSaved());
        EXPECT_FALSE(fs::exists(target));
        expectUntouched();

        // The user gives the part a file of its own, and saves all again.
        const std::string partPath = SaveAs(part, "set/bolt.QORPart");
        ASSERT_EQ(QORDocumentServices::SaveAs(assembly, target, "", true), S_OK);
        RestartSession();
        Feature* bolt = Follow(GetFeature(Open(fs::relative(target, m_folder.Path()).string()), "joint"), "bolt");
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->GetValue(), 3);
        EXPECT_EQ(bolt->GetDocument()->StorageName().ToStdString(), partPath);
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

}  // namespace
}  // namespace varnholt::test
