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

}  // namespace
}  // namespace varnholt::test
