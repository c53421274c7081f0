// A save that fails at any file operation, or a process killed at any moment of a save loop, leaves every file of an
// assembly and every record of a product readable, with its old content or its new one.

#include "support/RepositoryTest.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

/// Far more file operations than one save of these models takes (21 for the assembly, 80 for the product).
constexpr int kMostOperations = 10'000;
/// The kills fall within the first few saves of a loop.
constexpr unsigned kLatestKill = 400;

/// What a scenario saves: values of features spread over several files, read back by a new session.
class SavedModel : public RepositoryTest {
protected:
    /// Makes the model with every value at `value` and saves it.
    virtual void Make(double value) = 0;
    /// Sets every value in the session, loading what is needed.
    virtual void Change(double value) = 0;
    virtual HRESULT Save() = 0;
    /// The values stored, as a new session finds them; a value that cannot be read fails the test.
    virtual std::vector<double> Stored() = 0;

    void SetUp() override
    {
        SetDevelopmentStage(GetDevelopmentStage());
        RepositoryTest::SetUp();
    }
    void TearDown() override
    {
        RepositoryTest::TearDown();
        SetDevelopmentStage(false);
    }
    virtual bool GetDevelopmentStage() const = 0;

    /// Puts the files of the model aside, or puts them back; the caches of the sessions stay.
    void KeepFiles() const { CopyModel(m_folder.Path(), m_kept.Path()); }
    void RestoreFiles() const { CopyModel(m_kept.Path(), m_folder.Path()); }

    /// Each stored value is one of those allowed for its place.
    static void ExpectEach(const std::vector<double>& stored, const std::vector<std::vector<double>>& allowed,
                           const std::string& when)
    {
        ASSERT_EQ(stored.size(), allowed.size()) << when;
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_THAT(allowed[i], testing::Contains(stored[i])) << when << ": value " << i << " is " << stored[i];
    }

    /// Every file operation of a save fails in turn: the stored values stay old or become new, and the same session
    /// saves them afterwards.
    void FailEachOperationInTurn()
    {
        Make(1);
        RestartSession();
        KeepFiles();
        int operations = 0;
        for (int failing = 0;; ++failing) {
            const double value = 100 + failing;
            Change(value);
            HRESULT result = S_OK;
            {
                int step = 0;
                const FileFaults fault([&](FileOperation operation, const std::string&) {
                    if (step++ != failing)
                        return S_OK;
                    return operation <= FileOperation::Read ? STG_E_READFAULT : STG_E_MEDIUMFULL;
                });
                result = Save();
                operations = step;
            }
            const std::string when = "failing operation " + std::to_string(failing);
            if (SUCCEEDED(result)) {
                const std::vector<double> stored = Stored();
                EXPECT_EQ(stored, std::vector(stored.size(), value)) << when;
                break;
            }
            ASSERT_LT(failing, kMostOperations) << "the save never succeeds";
            // Another process reads what the failed save left, while this one still holds the change.
            const pid_t reader = fork();
            if (reader == 0) {
                try {
                    const std::vector<double> stored = Stored();
                    ExpectEach(stored, std::vector(stored.size(), std::vector{1.0, value}), when);
                } catch (...) {
                    _exit(2);
                }
                _exit(HasFailure() ? 1 : 0);
            }
            int status = -1;
            waitpid(reader, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;

            ClearIncidents();
            ASSERT_EQ(Save(), S_OK) << when << ": the session could not save again";
            const std::vector<double> stored = Stored();
            EXPECT_EQ(stored, std::vector(stored.size(), value)) << when;
            RestartSession();
            RestoreFiles();
            if (HasFailure())
                return;
        }
        EXPECT_GT(operations, 10) << "a save that touches several files goes through more steps";
    }

    /// A child saves new values again and again and is killed at a random file operation. Each time, every stored
    /// value is that of the save that was cut short or of the one before it.
    void KillASaveLoopAtRandomMoments(int kills)
    {
        Make(0);
        RestartSession();
        std::mt19937 random(20261228u + GetDevelopmentStage());
        std::vector<double> previous = Stored();
        for (int kill = 0; kill < kills; ++kill) {
            RestartSession();
            int channel[2];
            ASSERT_EQ(pipe(channel), 0);
            const int fatal = static_cast<int>(random() % kLatestKill);
            const double first = *std::ranges::max_element(previous) + 1;
            const pid_t saver = fork();
            if (saver == 0) {
                close(channel[0]);
                int step = 0;
                const FileFaults killer(
                    [&](FileOperation, const std::string&) { return step++ == fatal ? raise(SIGKILL) : S_OK; });
                try {
                    for (double value = first;; ++value) {
                        Change(value);
                        (void)!write(channel[1], &value, sizeof value);
                        if (FAILED(Save()))
                            _exit(2);
                    }
                } catch (...) {
                    _exit(3);
                }
            }
            close(channel[1]);
            std::optional<double> attempted;
            for (double value = 0; read(channel[0], &value, sizeof value) == sizeof value;)
                attempted = value;
            close(channel[0]);
            int status = -1;
            waitpid(saver, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << " ended with " << status;

            std::vector<std::vector<double>> allowed;
            for (const double before : previous) {
                if (!attempted)
                    allowed.push_back({before});  // killed while it opened the model
                else if (*attempted == first)
                    allowed.push_back({before, first});
                else
                    allowed.push_back({*attempted - 1, *attempted});
            }
            const std::vector<double> now = Stored();
            ExpectEach(now, allowed, "kill " + std::to_string(kill) + " at operation " + std::to_string(fatal));
            ASSERT_FALSE(HasFailure());
            previous = now;
        }
    }

    /// The replacements that saves left in the folder of the model.
    std::size_t LeftReplacements() const
    {
        const auto isReplacement = [](const fs::directory_entry& entry) {
            const std::string name = entry.path().filename();
            return name.starts_with(".varnholt-") && name.ends_with(".tmp");
        };
        return std::ranges::count_if(fs::recursive_directory_iterator(m_folder.Path()), isReplacement);
    }

    /// A child saves again and again and is killed at a random file operation, many times over. Only the next save
    /// of the model, by another process, leaves no replacement behind.
    void KillASaveLoopAndSaveAgain(int kills)
    {
        Make(0);
        std::mt19937 random(20261229u + GetDevelopmentStage());
        std::size_t mostLeft = 0;
        for (int kill = 0; kill < kills; ++kill) {
            RestartSession();
            const int fatal = static_cast<int>(random() % kLatestKill);
            const pid_t saver = fork();
            if (saver == 0) {
                int step = 0;
                const FileFaults killer(
                    [&](FileOperation, const std::string&) { return step++ == fatal ? raise(SIGKILL) : S_OK; });
                try {
                    for (double value = 1;; ++value) {
                        Change(value);
                        if (FAILED(Save()))
                            _exit(2);
                    }
                } catch (...) {
                    _exit(3);
                }
            }
            int status = -1;
            waitpid(saver, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << " ended with " << status;
            mostLeft = std::max(mostLeft, LeftReplacements());
        }
        EXPECT_GT(mostLeft, 0u) << "no kill fell inside the writing of a file";

        RestartSession();
        Change(-1);
        ASSERT_EQ(Save(), S_OK);
        EXPECT_EQ(LeftReplacements(), 0u);
        const std::vector<double> stored = Stored();
        EXPECT_EQ(stored, std::vector(stored.size(), -1.0));
    }

private:
    static void CopyModel(const fs::path& from, const fs::path& to)
    {
        const auto isModel = [](const fs::directory_entry& entry) {
            return !entry.path().filename().string().starts_with("cache");
        };
        for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
            if (isModel(entry))
                fs::remove_all(entry.path());
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            if (isModel(entry))
                fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive);
        }
    }

    TemporaryFolder m_kept;
};

/// An assembly whose joint points at a feature of each of two parts, in three files saved together.
class SavedAssembly : public SavedModel, public testing::WithParamInterface<bool> {
protected:
    bool GetDevelopmentStage() const override { return GetParam(); }

    void Make(double value) override
    {
        QORDocument& assembly = NewDocument("QORProduct");
        Feature& joint = AddFeature(assembly, "joint", value);
        for (const char* name : {"bolt", "plate"}) {
            QORDocument& part = NewDocument();
            Require(joint.SetLink(name, &AddFeature(part, name, value)), "SetLink");
            SaveAs(part, std::string(name) + ".QORPart");
        }
        SaveAs(assembly, "assembly.QORProduct");
    }

    Feature& Joint() { return GetFeature(Open("assembly.QORProduct"), "joint"); }

    void Change(double value) override
    {
        Feature& joint = Joint();
        EXPECT_EQ(S_OK, joint.SetValue(value));
        for (const char* name : {"bolt", "plate"})
            Require(Follow(joint, name) ? Follow(joint, name)->SetValue(value) : E_FAIL, "follow the joint");
    }

    HRESULT Save() override { return QORDocumentServices::Save(*Joint().GetDocument(), true); }

    std::vector<double> Stored() override
    {
        RestartSession();
        std::vector<double> values{Joint().GetValue()};
        for (const char* name : {"bolt", "plate"}) {
            const Feature* target = Follow(Joint(), name);
            EXPECT_NE(target, nullptr) << "the link to the " << name << " is broken";
            values.push_back(target ? target->GetValue() : -1);
        }
        return values;
    }
};

/// A product in the repository whose layout and shape, two representations, each keep a value.
class SavedProductStructure : public SavedModel, public testing::WithParamInterface<bool> {
protected:
    bool GetDevelopmentStage() const override { return GetParam(); }

    void Make(double value) override
    {
        m_joint = NewReference("Joint");
        m_layout = NewRepresentation("Layout", value);
        m_shape = NewRepresentation("Shape", value);
        const QORComponentId bolt = Product().CreateReference("Bolt");
        EXPECT_TRUE(Product().CreateInstance(m_joint, m_layout));
        EXPECT_TRUE(Product().CreateInstance(bolt, m_shape));
        EXPECT_TRUE(Product().CreateInstance(m_joint, bolt));
        Require(FeatureOf(m_layout).SetLink("bolt", &FeatureOf(m_shape)), "SetLink");
        SaveProduct(m_joint);
    }

    void Open()
    {
        if (!Again(m_joint).IsLoaded())
            OpenProduct(m_joint.GetPLMID(), LoadingMode::EditMode);
    }

    void Change(double value) override
    {
        Open();
        EXPECT_EQ(S_OK, FeatureOf(Again(m_layout)).SetValue(value));
        EXPECT_EQ(S_OK, FeatureOf(Again(m_shape)).SetValue(value));
    }

    HRESULT Save() override { return m_repository.Save(Again(m_joint)); }

    std::vector<double> Stored() override
    {
        RestartSession();
        Open();
        const Feature* target = Follow(FeatureOf(Again(m_layout)), "bolt");
        EXPECT_EQ(target, &FeatureOf(Again(m_shape))) << "the link to the shape is broken";
        return {FeatureOf(Again(m_layout)).GetValue(), FeatureOf(Again(m_shape)).GetValue()};
    }

    QORComponentId m_joint, m_layout, m_shape;
};

const auto kStageName = [](const testing::TestParamInfo<bool>& stage) {
    return stage.param ? "InDevelopment" : "InProduction";
};
INSTANTIATE_TEST_SUITE_P(, SavedAssembly, testing::Values(false, true), kStageName);
INSTANTIATE_TEST_SUITE_P(, SavedProductStructure, testing::Values(false, true), kStageName);

constexpr int kKills = 100;  // in each stage, so 200 for each kind of model

TEST_P(SavedAssembly, AFailureAtAnyFileOperationLeavesOldOrNewFiles)
{
    FailEachOperationInTurn();
}
TEST_P(SavedAssembly, AKillAtAnyMomentOfASaveLoopLeavesOldOrNewFiles)
{
    KillASaveLoopAtRandomMoments(kKills);
}
TEST_P(SavedAssembly, TheNextSaveAfterKillsOfASaveLoopLeavesNoTemporaryFile)
{
    KillASaveLoopAndSaveAgain(40);
}
TEST_P(SavedProductStructure, AFailureAtAnyFileOperationLeavesOldOrNewRecords)
{
    FailEachOperationInTurn();
}
TEST_P(SavedProductStructure, AKillAtAnyMomentOfASaveLoopLeavesOldOrNewRecords)
{
    KillASaveLoopAtRandomMoments(kKills);
}

}  // namespace
}  // namespace varnholt::test
