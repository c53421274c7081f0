// Each way in which an open or a save of a path fails leaves a sentence for the user that names the path.

#include "support/Reported.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/host/modeler/Failure.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

// Each row of a table describes a call, a path and the preparation that makes the call fail, and
// one test runs them all. For each row Expect forks a child, which makes the path, lets Prepare
// drop rights or mount a file system, and has Run make the call. The child checks the result, the
// reported incidents and the sentence for the user, then hands its verdict to the parent as an
// exit code. Lost capabilities and mounts thus end with the child and do not reach the next row. A
// last test, on a link set to null, needs no child and runs in the test's own process.
enum class Call { Open, SaveAs, Save };

/// What a row needs beyond a folder of its own. The administrator passes over permissions, but not over a file system
/// that is mounted read-only, nor over a file that nobody may write.
enum class Needs { Nothing, BoundByPermissions, ReadOnlyMount };

// A row of the table, not the host::Failure that holds sentences; that one is written with its
// namespace throughout. Rows are filled by position, so a row that sets needs without a spoil step
// passes {} in between.
struct Failure {
    const char* what;
    Call call;
    /// Prepares the file system and gives the path. For Save, the document is first saved there.
    std::function<std::string(const TemporaryFolder&)> path;
    /// For Save: what then happens to the file or its folder.
    std::function<void(const std::string&)> spoil = {};
    Needs needs = Needs::Nothing;
};

// Linux file systems commonly limit one name to 255 bytes, so 300 is too long before the extension
// is added.
const std::string kLongName(300, 'n');

// Runs in the child, like the other path functions, so a failed mkfifo shows up in the child's
// verdict.
std::string MakePipe(const TemporaryFolder& folder)
{
    const std::string path = folder.Path("pipe.QORPart");
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

const Failure kFailures[] = {
    {"an empty path", Call::Open, [](const TemporaryFolder&) { return std::string(); }},
    {"a missing file", Call::Open, [](const TemporaryFolder& f) { return f.Path("missing.QORPart"); }},
    {"a file in a missing folder", Call::Open, [](const TemporaryFolder& f) { return f.Path("none/a.QORPart"); }},
    {"a folder", Call::Open, [](const TemporaryFolder& f) { return f.MakeFolder("folder.QORPart"); }},
    {"a name too long", Call::Open, [](const TemporaryFolder& f) { return f.Path(kLongName + ".QORPart"); }},
    {"a text file", Call::Open, [](const TemporaryFolder& f) { return f.WriteFile("text.QORPart", "text"); }},
    {"the null device", Call::Open, [](const TemporaryFolder&) { return std::string("/dev/null"); }},
    {"a pipe", Call::Open, MakePipe},
    {"a file of /proc", Call::Open, [](const TemporaryFolder&) { return std::string("/proc/self/status"); }},
    {"a file that may not be read",
     Call::Open,
     [](const TemporaryFolder& f) {
         const std::string path = f.WriteFile("secret.QORPart", "text");
         // The owner loses access too, but an administrator could still read the file, hence the
         // need stated below.
         fs::permissions(path, fs::perms::none);
         return path;
     },
     {},
     Needs::BoundByPermissions},

    {"an empty path", Call::SaveAs, [](const TemporaryFolder&) { return std::string(); }},
    {"a missing folder", Call::SaveAs, [](const TemporaryFolder& f) { return f.Path("none/a.QORPart"); }},
    {"a folder", Call::SaveAs, [](const TemporaryFolder& f) { return f.MakeFolder("folder.QORPart"); }},
    {"a name too long", Call::SaveAs, [](const TemporaryFolder& f) { return f.Path(kLongName + ".QORPart"); }},
    {"a file in place of a folder", Call::SaveAs,
     [](const TemporaryFolder& f) { return f.WriteFile("plain", "") + "/a.QORPart"; }},
    {"a pipe", Call::SaveAs, MakePipe},
    {"a new file of /proc", Call::SaveAs, [](const TemporaryFolder&) { return std::string("/proc/self/new.QORPart"); }},
    {"a file that nobody may write", Call::SaveAs,
     [](const TemporaryFolder& f) {
         const std::string path = f.WriteFile("kept.QORPart", "text");
         // Without any write bit the save is expected to fail for an administrator as well, so
         // this row states no need and is not skipped.
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return path;
     }},
    {"a folder without write permission",
     Call::SaveAs,
     [](const TemporaryFolder& f) {
         const std::string folder = f.MakeFolder("closed");
         // The folder can still be listed and entered; what is missing is the write permission
         // that creating a file in it takes.
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                     | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         return folder + "/a.QORPart";
     },
     {},
     Needs::BoundByPermissions},
    {"a new file on a read-only mount",
     Call::SaveAs,
     [](const TemporaryFolder& f) { return f.Path("mounted/a.QORPart"); },
     {},
     Needs::ReadOnlyMount},

    {"a folder that was removed", Call::Save, [](const TemporaryFolder& f) { return f.Path("gone/a.QORPart"); },
     [](const std::string& path) { fs::remove_all(fs::path(path).parent_path()); }},
    {"a file that became a folder", Call::Save, [](const TemporaryFolder& f) { return f.Path("a.QORPart"); },
     [](const std::string& path) {
         // The name must be free before a folder can take it.
         fs::remove(path);
         fs::create_directory(path);
     }},
    {"a file that nobody may write any longer", Call::Save,
     [](const TemporaryFolder& f) { return f.Path("a.QORPart"); },
     [](const std::string& path) { fs::permissions(path, fs::perms::owner_read); }},
};

/// Drops, from what the process may do, the capabilities by which the administrator reads and writes any file.
bool GiveUpPassingOverPermissions()
{
    // A process id of 0 means the caller itself. Version 3 spreads the capabilities over several
    // 32-bit words, hence the array.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // The current sets are read first, so that writing them back changes nothing but the two bits
    // cleared below.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

class FailureMessages : public SessionTest {
protected:
    /// Why the row cannot run here, if it cannot. Otherwise the process is ready for it.
    static std::optional<std::string> Prepare(const Failure& failure, const TemporaryFolder& folder)
    {
        if (failure.needs == Needs::BoundByPermissions && !GiveUpPassingOverPermissions())
            return "the process cannot give up its right to pass over permissions";
        if (failure.needs == Needs::ReadOnlyMount) {
            // The mount point must exist before the mount; the row's path function only composes a
            // path below it.
            const std::string mounted = folder.MakeFolder("mounted");
            // The order matters: the child first gets its own mount namespace, then makes every
            // mount private so that nothing spreads back to the parent's, and only then mounts the
            // read-only tmpfs.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount("tmpfs", mounted.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
                return "a read-only file system cannot be mounted without the right to mount";
        }
        return std::nullopt;
    }

    // Open and SaveAs are the failing call themselves. Save first needs a successful SaveAs to the
    // same path, then the spoil step, and then the call under test.
    static HRESULT Run(const Failure& failure, const std::string& path)
    {
        QORDocument* opened = nullptr;
        switch (failure.call) {
        case Call::Open:
            return QORDocumentServices::Open(path, opened);
        case Call::SaveAs:
            return QORDocumentServices::SaveAs(NewDocument(), path);
        case Call::Save:
            break;
        }
        QORDocument& document = NewDocument();
        AddData(document, "a", "first");
        // Needed for "gone/a.QORPart"; where the parent folder exists already, this does nothing.
        fs::create_directories(fs::path(path).parent_path());
        Require(QORDocumentServices::SaveAs(document, path), "SaveAs");
        failure.spoil(path);
        // Changes the document after its first save, so that Save has something to write. Saving
        // an unchanged one may give S_FALSE, which FAILED does not count as a failure.
        AddData(document, "b", "second");
        // Drops what the preparation reported, leaving the incidents of the Save alone.
        ClearIncidents();
        return QORDocumentServices::Save(document);
    }

    /// In a process of its own, which may give up privileges or mount a file system, and in a folder of its own.
    static void Expect(const Failure& failure)
    {
        // Made before the fork, so both processes know its path. The child leaves through _exit,
        // which runs no destructors, so the folder is the parent's to clean up.
        const TemporaryFolder folder;
        const pid_t child = fork();
        if (child == 0) {
            alarm(60);  // a pipe that is opened to be read waits for a writer
            try {
                // Comes before Prepare, so the files are set up while the process still has its
                // full rights.
                const std::string path = failure.path(folder);
                if (const std::optional<std::string> reason = Prepare(failure, folder)) {
                    std::printf("Skipped, as %s here: %s\n", reason->c_str(), failure.what);
                    // _exit does not flush stdio, so the message would be lost without this. A
                    // skipped row ends with 0 and counts as passed.
                    std::fflush(stdout);
                    _exit(0);
                }
                ClearIncidents();
                const HRESULT result = Run(failure, path);
                EXPECT_TRUE(FAILED(result)) << std::hex << result;
                // An empty path is expected as a pair of quotation marks; searching for the empty
                // string itself would match any text.
                const std::string named = path.empty() ? "\"\"" : path;
                EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr(named)));
                if (!path.empty()) {  // the one sentence that an application shows
                    EXPECT_THAT(host::TakeFailure().Shown(path).ToStdString(), testing::HasSubstr(named));
                }
            } catch (const std::exception& error) {
                // An exception that left this function would have the child carry on with the
                // remaining tests as a second runner.
                ADD_FAILURE() << error.what();
            }
            std::fflush(stdout);
            // Expectations that fail here are recorded in the child's memory, so the exit code has
            // to carry them to the parent.
            _exit(HasFailure() ? 1 : 0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        // A child ended by the alarm's signal has not exited normally, so a call that hangs fails
        // its row instead of blocking the run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended with " << status;
    }
};

TEST_F(FailureMessages, EachFailedOpenOrSaveNamesThePathInTheReporter)
{
    // Indexed by the value of Call, so the names must keep the order of its enumerators.
    constexpr const char* kCalls[] = {"Open", "SaveAs", "Save"};
    for (const Failure& failure : kFailures) {
        SCOPED_TRACE(std::string(kCalls[static_cast<int>(failure.call)]) + " of " + failure.what);
        Expect(failure);
    }
}

TEST_F(FailureMessages, ALinkWithoutATargetIsToldInTheReporter)
{
    QORDocument& part = NewDocument();
    Feature& joint = AddFeature(part, "joint");
    ClearIncidents();
    // The refusal is reported under the feature's name and the link's name joined by a dot, and
    // the link stays unset.
    EXPECT_EQ(joint.SetLink("face", nullptr), E_INVALIDARG);
    EXPECT_THAT(Reported(), testing::Contains(testing::HasSubstr("joint.face")));
    EXPECT_EQ(joint.GetLink("face"), nullptr);
}

}  // namespace
}  // namespace varnholt::test
