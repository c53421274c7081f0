// A document saved with all that it points at, when a file on the way cannot be written: the save stops and names the
// path, each document that says it is saved holds in its file what the session holds, and once the way is clear the
// same session saves all of it and a new session finds every link.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

}  // namespace
}  // namespace varnholt::test
