/*
 * Checks that a save replaces a file as a whole or not at all, whatever interrupts it: a failing
 * step, a full disk, a kill, exhausted memory or another process saving beside it. A save writes a
 * replacement next to the file, syncs it, renames it over the file and then syncs the folder;
 * fault handlers record, fail or halt these steps, and forked children supply the processes that
 * die or compete. The later tests turn to the lock bytes beneath the storages: how they share
 * content between openings and publish it at a commit or at the last close.
 */
#include "support/platform/FailingAllocations.h"
#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <sched.h>
#include <set>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
protected:
    // Counts every entry of the folder, subfolders and replacements included, so a result of 1
    // means that the file stands there alone.
    std::ptrdiff_t FileCount() const { return std::distance(fs::directory_iterator(m_folder.Path()), {}); }

    /// The names of the replacements in the folder, as a save writes them.
    std::set<std::string> Replacements() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.Path())) {
            if (const std::string name = entry.path().filename(); name.ends_with(".tmp"))
                names.insert(name);
        }
        return names;
    }

    // Hands out a new object at each call. The file need not exist yet, and the object has to be
    // opened before it can be read or written.
    QORRef<QORILockBytes2> LockBytes() const
    {
        QORRef<QORILockBytes2> lockBytes;
        EXPECT_EQ(QORCreateFileILockBytes2(m_path, lockBytes), S_OK);
        return lockBytes;
    }

    TemporaryFolder m_folder;
    const std::string m_path = m_folder.Path("file");
    // The two trees differ in every element, in size as well as in content, and only the new one
    // has "c". A file that mixed parts of both saves would therefore equal neither.
    const StorageTree m_old = {{"a", Noise(300'000, 1)}, {"b", "old"}};
    const StorageTree m_new = {{"a", Noise(200'000, 2)}, {"b", "new"}, {"c", Noise(200'000, 3)}};
};

TEST_F(AtomicFile, AFailureAtAnyStepOfASaveLeavesAWholeFileAndNothingElse)
{
    std::vector<FileOperation> steps;
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    {
        // A first run without faults lists the steps of replacing the old tree by the new one. The
        // block ends the recording before the loop below installs handlers of its own.
        const FileFaults recorder([&](FileOperation operation, auto&) { return steps.push_back(operation), S_OK; });
        ASSERT_EQ(SaveTree(m_path, m_new), S_OK);
    }
    // More than three writes make sure that the loop also fails a save in the middle of its
    // content, not just at its ends.
    ASSERT_GT(std::ranges::count(steps, FileOperation::Write), 3);
    // The order is what makes the save atomic: the content has to be on disk before the name
    // points to it, and only the sync of the folder makes the rename itself last.
    ASSERT_EQ(std::vector(steps.end() - 3, steps.end()),
              (std::vector{FileOperation::Sync, FileOperation::Rename, FileOperation::SyncFolder}));

    for (std::size_t failing = 0; failing < steps.size(); ++failing) {
        // Each round starts from the old tree again, so that its steps match the recorded ones by
        // number.
        ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
        {
            std::size_t step = 0;
            // Fails the one step whose number is `failing` and lets the later ones through, so the
            // clean-up after the failure can do its work.
            const FileFaults faults([&](auto, auto&) { return step++ == failing ? STG_E_MEDIUMFULL : S_OK; });
            EXPECT_EQ(SaveTree(m_path, m_new), STG_E_MEDIUMFULL) << failing;
        }
        // The sync of the folder comes after the rename. When it fails, the save reports the error
        // although the new tree is already in place; a failure at any earlier step leaves the old
        // one.
        EXPECT_TRUE(LoadTree(m_path) == (steps[failing] == FileOperation::SyncFolder ? m_new : m_old)) << failing;
        EXPECT_EQ(FileCount(), 1) << failing;
    }
}

TEST_F(AtomicFile, ACommitThatTheSystemRefusedCanBeRepeated)
{
    QORStoragePtr root;
    ASSERT_EQ(QORStorage::OpenRootStg(m_path, STGM_READWRITE, root), S_OK);
    WriteTree(*root, m_new);

    // By default this signal ends a process that writes past its file size limit. Ignored, it lets
    // the write fail with an error that the commit can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // The limit of 100'000 bytes is well below the 400'000 of noise in the new tree. Only the soft
    // limit is lowered, because an unprivileged process could not raise the hard one again.
    const rlimit small = {100'000, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    const HRESULT refused = root->Commit();
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(refused, STG_E_MEDIUMFULL);
    EXPECT_EQ(FileCount(), 0);

    // No tree is written again before this second commit, so the storage must have kept its
    // content through the refused one.
    EXPECT_EQ(root->Commit(), S_OK);
    EXPECT_TRUE(LoadTree(m_path) == m_new);
}

TEST_F(AtomicFile, AKilledProcessLeavesAWholeFile)
{
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    // The fixed seed gives the same sequence of delays in each run, although the step at which a
    // kill strikes still varies.
    std::minstd_rand random(3);
    for (int round = 0; round < 25; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[1]);
            // The child swaps the two trees until it is killed. It leaves the loop only if a save
            // fails, and then its normal exit makes the check for a signal below fail.
            while (SaveTree(m_path, m_new) == S_OK && SaveTree(m_path, m_old) == S_OK) {}
            _exit(1);
        }
        close(started[1]);
        char none = 0;
        // The read returns 0 once no process holds the writing end any more. The parent has closed
        // its copy, so the end of the pipe tells that the child has closed its own and is about to
        // save.
        ASSERT_EQ(read(started[0], &none, 1), 0);
        close(started[0]);
        // Waits between 0 and 19'999 microseconds, so the kills fall on different steps of a save.
        usleep(random() % 20'000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Either tree will do, as the kill may come before or after a rename. The number of files
        // is not checked, because a killed save may leave its replacement behind.
        const StorageTree found = LoadTree(m_path);
        ASSERT_TRUE(found == m_old || found == m_new);
    }
}

/// Runs a save of `tree` to `path` in a child that stops at the sync of its replacement, until it can read from the
/// pipe `resume`; then it finishes. Returns once the replacement is written.
pid_t SaveInAChildUpToTheSync(const std::string& path, const StorageTree& tree, const int* resume)
{
    int reached[2];
    EXPECT_EQ(pipe(reached), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(reached[0]);
        // At the sync the child first reports over `reached` and then blocks in the read from
        // `resume`. The other steps pass at once, because the condition ends at the comparison. If
        // either pipe breaks, the child exits with 3 rather than carry on unnoticed.
        const FileFaults stop([&](FileOperation operation, const std::string&) {
            char go = 0;
            if (operation == FileOperation::Sync && (write(reached[1], "s", 1) != 1 || read(resume[0], &go, 1) != 1))
                _exit(3);
            return S_OK;
        });
        _exit(SaveTree(path, tree) == S_OK ? 0 : 1);
    }
    // With the parent's copy closed, a child that dies before its sync ends the pipe: the read
    // below then returns 0 and the expectation fails, where it would otherwise wait forever.
    close(reached[1]);
    char stopped = 0;
    EXPECT_EQ(read(reached[0], &stopped, 1), 1);
    close(reached[0]);
    return child;
}

TEST_F(AtomicFile, ASaveRemovesTheReplacementsOfKilledSavesInItsFolderAndNoneThatIsStillWritten)
{
    // Live first: every save that starts removes what it finds abandoned.
    int resume[2];
    ASSERT_EQ(pipe(resume), 0);
    const pid_t writing = SaveInAChildUpToTheSync(m_folder.Path("c"), m_new, resume);
    const QORRef<QORILockBytes2> ours = LockBytes();
    ASSERT_EQ(ours->Open(STGM_WRITE), S_OK);
    ASSERT_EQ(ours->WriteAt(0, "ours", 4, nullptr), S_OK);
    m_folder.WriteFile(".varnholt-notes.tmp", "not one of ours");
    const std::set<std::string> live = Replacements();
    // The three are the replacement of the halted child, that of the lock bytes open in this
    // process, and the foreign file, which counts because it ends in ".tmp" too.
    ASSERT_EQ(live.size(), 3u);

    const pid_t killed = fork();
    if (killed == 0) {
        // The vector keeps both lock bytes open up to the signal, so no close gets the chance to
        // publish them. Their replacements stay behind and raise the count from 3 to 5.
        std::vector<QORRef<QORILockBytes2>> files;
        for (const char* name : {"a", "b"}) {
            EXPECT_EQ(S_OK, QORCreateFileILockBytes2(m_folder.Path(name), files.emplace_back()));
            if (FAILED(files.back()->Open(STGM_WRITE)) || FAILED(files.back()->WriteAt(0, name, 1, nullptr)))
                _exit(1);
        }
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Replacements().size(), 5u);

    ASSERT_EQ(SaveTree(m_folder.Path("d"), m_old), S_OK);
    // Compares names and not just the number: the save of "d" must remove exactly the two
    // abandoned replacements, not one of them and a live one.
    EXPECT_EQ(Replacements(), live);

    (void)!write(resume[1], "g", 1);
    status = -1;
    waitpid(writing, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(LoadTree(m_folder.Path("c")) == m_new);
    // This close and the child's exit above prove that the sweep left the live replacements
    // usable: each can still be renamed to its file. Only the foreign file remains afterwards.
    EXPECT_EQ(ours->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), "ours");
    EXPECT_EQ(Replacements(), std::set<std::string>{".varnholt-notes.tmp"});
}

/// Leaves beside each path the replacement of a save that was killed while it wrote it.
void LeaveReplacementsOfAKilledSave(const std::vector<std::string>& paths, const std::string& content = "x")
{
    const pid_t killed = fork();
    if (killed == 0) {
        // Holds the lock bytes open until the signal, as a close would publish them under their
        // paths.
        std::vector<QORRef<QORILockBytes2>> files;
        for (const std::string& path : paths) {
            EXPECT_EQ(S_OK, QORCreateFileILockBytes2(path, files.emplace_back()));
            if (FAILED(files.back()->Open(STGM_WRITE))
                || FAILED(files.back()->WriteAt(0, content.data(), content.size(), nullptr)))
                _exit(1);
        }
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
}

// Goes by the name test of the code under test, so it leaves out files that merely end in ".tmp",
// which Replacements() would include.
std::ptrdiff_t ReplacementCount(const std::string& folder)
{
    return std::ranges::count_if(fs::directory_iterator(folder), [](const fs::directory_entry& entry) {
        return ReplacementFile::IsTemporaryName(entry.path().filename());
    });
}

TEST_F(AtomicFile, EverySaveOfManyFilesRemovesTheAbandonedReplacementsOfEachOfItsFoldersAndNoneThatIsStillWritten)
{
    // Both folders were swept by this process before the other one died.
    const std::string other = m_folder.MakeFolder("other");
    // Saving into both folders first matters: a process that remembered them as already swept
    // would pass over what the killed one leaves there afterwards.
    ASSERT_EQ(SaveTree(m_folder.Path("a"), m_old), S_OK);
    ASSERT_EQ(SaveTree(other + "/b", m_old), S_OK);
    LeaveReplacementsOfAKilledSave({m_folder.Path("a"), other + "/b", other + "/c"});
    const QORRef<QORILockBytes2> ours = LockBytes();
    ASSERT_EQ(ours->Open(STGM_WRITE), S_OK);
    ASSERT_EQ(ours->WriteAt(0, "ours", 4, nullptr), S_OK);
    // The first folder holds the abandoned replacement of "a" and the live one of this process,
    // the other folder those of "b" and "c", both abandoned.
    ASSERT_EQ(ReplacementCount(m_folder.Path()), 2);
    ASSERT_EQ(ReplacementCount(other), 2);

    {
        // The two saves share one scope but go to different folders, and each must sweep its own:
        // 2 falls to 1 in the first, where the live one stays, and 2 to 0 in the other.
        FolderSyncs syncs;
        ASSERT_EQ(SaveTree(other + "/d", m_new), S_OK);
        ASSERT_EQ(SaveTree(m_folder.Path("e"), m_new), S_OK);
        EXPECT_EQ(syncs.Finish(), S_OK);
    }
    EXPECT_EQ(ReplacementCount(m_folder.Path()), 1);
    EXPECT_EQ(ReplacementCount(other), 0);
    EXPECT_TRUE(LoadTree(m_folder.Path("a")) == m_old);
    EXPECT_TRUE(LoadTree(other + "/b") == m_old);
    EXPECT_EQ(ours->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), "ours");
    EXPECT_EQ(ReplacementCount(m_folder.Path()), 0);
}

TEST_F(AtomicFile, TwoProcessesSavingIntoOneFolderAtOnceNeverTakeTheOthersReplacementForAnAbandonedOne)
{
    // Each save sweeps the folder while the other process makes, locks, writes and renames its replacements.
    constexpr int kSaves = 100;
    // Counts a round as failed if the save reports an error or if the file then holds another
    // tree. A replacement taken away by the other process would show in one of these two ways.
    const auto saveOften = [&](const std::string& path, const StorageTree& tree) {
        int failures = 0;
        for (int save = 0; save < kSaves; ++save)
            failures += SaveTree(path, tree) == S_OK && LoadTree(path) == tree ? 0 : 1;
        return failures;
    };
    const StorageTree theirs = {{"a", Noise(20'000, 4)}};
    const StorageTree ours = {{"a", Noise(20'000, 5)}};
    // Parent and child now save at the same time, each to its own file, so what they contend for
    // is the folder.
    const pid_t other = fork();
    if (other == 0)
        _exit(saveOften(m_folder.Path("theirs"), theirs) == 0 ? 0 : 1);
    EXPECT_EQ(saveOften(m_path, ours), 0);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReplacementCount(m_folder.Path()), 0);
}

TEST_F(AtomicFile, WhereKilledSavesLeftNoRoomForASaveItFailsAtMostOnce)
{
    // The outcomes double as exit codes of the child, which is how the parent tells a failed
    // recovery from a system that forbids the mount.
    enum Outcome { kRecovered, kStillFull, kNoFileSystemOfItsOwn };
    const std::string small = m_folder.MakeFolder("small");
    // The mount takes place in a child with a mount namespace of its own, so it stays invisible to
    // the test process and vanishes when the child ends.
    const pid_t child = fork();
    if (child == 0) {
        // A file system of its own, which the replacement of a killed save fills nearly up.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("varnholt-test", small.c_str(), "tmpfs", 0, "size=1m") != 0)
            _exit(kNoFileSystemOfItsOwn);
        const std::string path = small + "/file";
        // Of the 1'048'576 bytes of the file system, 800'000 are taken, which leaves less than
        // 250'000. The 400'000 of the tree below fit only once the abandoned replacement is gone.
        LeaveReplacementsOfAKilledSave({path}, Noise(800'000, 1));
        const StorageTree tree = {{"a", Noise(400'000, 2)}};
        // The first save may still run out of room, but it must clear enough for the second one to
        // succeed.
        const bool saved = SaveTree(path, tree) == S_OK || SaveTree(path, tree) == S_OK;
        _exit(saved && LoadTree(path) == tree && ReplacementCount(small) == 0 ? kRecovered : kStillFull);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoFileSystemOfItsOwn)
        GTEST_SKIP() << "no right to mount a file system";
    EXPECT_EQ(WEXITSTATUS(status), kRecovered);
}

TEST_F(AtomicFile, InAFolderOfThousandsOfFilesOneOfTheNextFewSavesRemovesAnAbandonedReplacement)
{
    constexpr int kFiles = 3'000;
    for (int i = 0; i < kFiles; ++i)
        m_folder.WriteFile(std::to_string(i), "");
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    const pid_t killed = fork();
    if (killed == 0) {
        // Kills the child at the sync, when the replacement is written in full but not yet
        // renamed, so exactly one is left behind.
        const FileFaults stop([](FileOperation operation, const std::string&) {
            return operation == FileOperation::Sync ? raise(SIGKILL) : S_OK;
        });
        SaveTree(m_path, m_new);
        _exit(1);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Replacements().size(), 1u);

    int saves = 0;
    // 3'000 / 250 is 12, and since the count starts at 0 the loop makes at most 13 saves. A single
    // save need not look through the whole folder, but together these must reach the abandoned
    // replacement.
    while (!Replacements().empty() && saves <= kFiles / 250)
        ASSERT_EQ(SaveTree(m_path, saves++ % 2 ? m_old : m_new), S_OK);
    EXPECT_TRUE(Replacements().empty()) << "after " << saves << " saves";
}

TEST_F(AtomicFile, SavesInOneScopeSyncEachFileAndEachFolderOnceAfterItsLastRename)
{
    const std::string other = m_folder.MakeFolder("other");
    std::vector<std::pair<FileOperation, std::string>> steps;
    {
        const FileFaults recorder([&](FileOperation operation, const std::string& path) {
            // Relies on the order of the enumerators: Write must come before Sync, Rename and
            // SyncFolder after it. Otherwise writes would get into the list or wanted steps would
            // be lost.
            if (operation >= FileOperation::Sync)
                steps.emplace_back(operation, path);
            return S_OK;
        });
        FolderSyncs syncs;
        for (const std::string& path : {m_folder.Path("a"), other + "/b", m_folder.Path("c")})
            ASSERT_EQ(SaveTree(path, m_old), S_OK);
        {
            // A nested scope succeeds at its Finish() without syncing any folder, as the count of
            // 0 below shows. That work is left to the outermost scope.
            FolderSyncs inner;
            ASSERT_EQ(SaveTree(other + "/d", m_old), S_OK);
            EXPECT_EQ(inner.Finish(), S_OK);
        }
        EXPECT_EQ(std::ranges::count(steps, FileOperation::SyncFolder, &decltype(steps)::value_type::first), 0);
        EXPECT_EQ(syncs.Finish(), S_OK);
    }
    using enum FileOperation;
    // Each file is synced and renamed in turn. Then each folder follows once, although it took two
    // files: "a" and "c" in the first, "b" and "d" in the other. The steps carry the path of the
    // saved file, not that of its replacement.
    const std::vector<std::pair<FileOperation, std::string>> expected = {
        {Sync, m_folder.Path("a")},          {Rename, m_folder.Path("a")}, {Sync, other + "/b"}, {Rename, other + "/b"},
        {Sync, m_folder.Path("c")},          {Rename, m_folder.Path("c")}, {Sync, other + "/d"}, {Rename, other + "/d"},
        {SyncFolder, m_folder.Path() + "/"}, {SyncFolder, other + "/"},
    };
    EXPECT_EQ(steps, expected);

    steps.clear();
    {
        const FileFaults recorder([&](FileOperation operation, const std::string& path) {
            if (operation >= FileOperation::Sync)
                steps.emplace_back(operation, path);
            return operation == SyncFolder ? STG_E_WRITEFAULT : S_OK;
        });
        FolderSyncs syncs;
        // The save succeeds because the failing sync of the folder is put off, and the error comes
        // out at Finish() instead. A caller who ignored that result would never learn of it.
        ASSERT_EQ(SaveTree(m_path, m_new), S_OK);
        EXPECT_EQ(syncs.Finish(), STG_E_WRITEFAULT);
    }
    // Sync, Rename and one SyncFolder. The count is taken after the scope has ended, so it also
    // shows that its destructor does not try the failed sync again.
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_TRUE(LoadTree(m_path) == m_new);
}

TEST_F(AtomicFile, ASaveKeepsPermissionsFollowsLinksAndLeavesReadersTheirContent)
{
    const std::string real = m_folder.MakeFolder("elsewhere") + "/real";
    // The link is relative to its own folder and at first leads to no file; the save creates the
    // file there.
    fs::create_symlink("elsewhere/real", m_path);
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    // An unusual mode, which a newly created file would not get by chance.
    chmod(real.c_str(), 0604);
    QORStoragePtr reader;
    ASSERT_EQ(QORStorage::OpenRootStg(m_path, STGM_READ, reader), S_OK);

    ASSERT_EQ(SaveTree(m_path, m_new), S_OK);
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0604));
    EXPECT_TRUE(LoadTree(real) == m_new);
    StorageTree seen;
    // The rename gives the name to another file, while the reader opened earlier still has the old
    // one and sees its content unchanged.
    EXPECT_EQ(ReadTree(*reader, seen), S_OK);
    EXPECT_TRUE(seen == m_old);
}

TEST_F(AtomicFile, ASaveKeepsThePermissionsOfTheFileWhateverTheMaskAndHasThemBeforeItsFirstWrite)
{
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    // A mask of 077 would strip a new file of all rights for group and others, and 0 would strip
    // nothing. The result must be the mode of the old file under each.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        for (const mode_t mode : {0644, 0640, 0604, 0600, 0664, 0666, 0660, 0755, 0700, 0622, 02644}) {
            ASSERT_EQ(::chmod(m_path.c_str(), mode), 0);
            mode_t written = 0;
            // Looks at the replacement at the first write that finds it in the folder; `written`
            // is 0 until then and keeps the first mode seen. If the mode were set only later, the
            // content could for a while be open to users whom the old mode shuts out.
            const FileFaults watch([&](FileOperation operation, const std::string&) {
                struct stat status {};
                if (operation == FileOperation::Write && written == 0 && Replacements().size() == 1
                    && ::stat(m_folder.Path(*Replacements().begin()).c_str(), &status) == 0)
                    written = status.st_mode & ALLPERMS;
                return S_OK;
            });
            // The mask belongs to the whole process, so it is put back before the assertion, which
            // may leave the test.
            const mode_t former = ::umask(mask);
            const HRESULT saved = SaveTree(m_path, m_new);
            ::umask(former);
            ASSERT_EQ(saved, S_OK) << std::oct << mode << " " << mask;
            struct stat status {};
            ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & ALLPERMS, mode) << std::oct << mode << " " << mask;
            EXPECT_EQ(written, mode) << std::oct << mode << " " << mask;
        }
    }
}

TEST_F(AtomicFile, ASaveThroughAChainOfLinksWritesTheFileAtItsEndOrRefusesAndLeavesTheLinks)
{
    const std::string elsewhere = m_folder.MakeFolder("elsewhere");
    struct Case {
        const char* shape;
        std::string end;  ///< where the chain of links from the saved path ends
        HRESULT expected;
    };
    const Case cases[] = {
        {"two links, the second absolute", elsewhere + "/real", S_OK},
        {"a link to no file yet", elsewhere + "/missing", S_OK},
        {"a link to a file nobody may write", elsewhere + "/locked", STG_E_ACCESSDENIED},
        {"a link to a folder", elsewhere + "/folder", STG_E_ACCESSDENIED},
        {"a loop", m_folder.Path("hop"), STG_E_PATHNOTFOUND},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.shape);
        // Builds the folder anew for each case, since an earlier one may have rewritten "real" or
        // created "missing". Removing a link takes away the link alone, not what it leads to.
        fs::remove_all(elsewhere);
        fs::remove(m_path);
        fs::remove(m_folder.Path("hop"));
        fs::create_directory(elsewhere);
        ASSERT_EQ(SaveTree(elsewhere + "/real", m_old), S_OK);
        ASSERT_EQ(SaveTree(elsewhere + "/locked", m_old), S_OK);
        // Renaming over a file needs rights to its folder only, so the mode 0444 would not stop
        // the rename. The refusal has to come from a check that the save makes itself.
        chmod((elsewhere + "/locked").c_str(), 0444);
        fs::create_directory(elsewhere + "/folder");
        fs::create_symlink("hop", m_path);
        // The saved path leads to "hop", and "hop" to the end of the chain. In the loop case "hop"
        // leads back to "file", so there is no end.
        fs::create_symlink(test.end == m_folder.Path("hop") ? "file" : test.end, m_folder.Path("hop"));

        EXPECT_EQ(SaveTree(m_path, m_new), test.expected);
        EXPECT_TRUE(fs::is_symlink(m_path));
        EXPECT_TRUE(fs::is_symlink(m_folder.Path("hop")));
        if (test.expected == S_OK) {
            EXPECT_TRUE(LoadTree(test.end) == m_new);
        }
        EXPECT_TRUE(LoadTree(elsewhere + "/locked") == m_old);
        if (test.end != elsewhere + "/real") {
            EXPECT_TRUE(LoadTree(elsewhere + "/real") == m_old);
        }
        EXPECT_EQ(Replacements(), std::set<std::string>());
        // The folder holds "real", "locked" and "folder", plus the new file in the "missing" case.
        // A replacement left beside the end of the chain would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), test.end.ends_with("missing") ? 4 : 3);
    }
}

TEST_F(AtomicFile, ASaveKeepsTheOwnerAndTheGroupOfTheFile)
{
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    struct stat own {};
    ASSERT_EQ(::stat(m_path.c_str(), &own), 0);
    ASSERT_EQ(SaveTree(m_path, m_new), S_OK);
    struct stat status {};
    ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
    EXPECT_EQ(std::pair(status.st_uid, status.st_gid), std::pair(own.st_uid, own.st_gid));

    // Only a privileged user may give a file away.
    constexpr uid_t kOther = 65534;
    // Without the right to give files away the test stops here, after it has checked the owner and
    // group for the user's own file.
    if (::chown(m_path.c_str(), kOther, kOther) != 0)
        GTEST_SKIP() << "no right to give a file away";
    // The file now belongs to another user, while the replacement is made by the privileged one
    // and must be handed over to that user and group.
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    ASSERT_EQ(::stat(m_path.c_str(), &status), 0);
    EXPECT_EQ(std::pair(status.st_uid, status.st_gid), std::pair(kOther, static_cast<gid_t>(kOther)));
    EXPECT_TRUE(LoadTree(m_path) == m_old);
}

TEST_F(AtomicFile, ASaveThatCannotGiveTheFileItsGroupGrantsTheGroupItHasNoMoreThanEveryoneHad)
{
    // The file's owner saves it, in a group that is no longer one of theirs: the new file is in one of theirs.
    constexpr uid_t kOwner = 65534;
    constexpr gid_t kFormerGroup = 65533;
    struct Case {
        mode_t mode;
        mode_t expected;
    };
    // The expected group rights are those that both the group and everyone had. For 0674 that is 7
    // & 4 = 4, giving 0644; for 0640 it is 4 & 0 = 0, giving 0600. With 0606 the group had nothing
    // and gains nothing.
    const Case cases[] = {{0640, 0600}, {0660, 0600}, {0664, 0644}, {0674, 0644}, {0606, 0606},
                          {0644, 0644}, {0600, 0600}, {0666, 0666}, {0750, 0700}, {0754, 0744}};
    // The other user has to create and rename the replacement in this folder, which needs write
    // access to it.
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0777), 0);
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << test.mode);
        ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
        if (::chown(m_path.c_str(), kOwner, kFormerGroup) != 0)
            GTEST_SKIP() << "no right to give a file away";
        ASSERT_EQ(::chmod(m_path.c_str(), test.mode), 0);

        // Giving up the privileges cannot be undone, so a child does it. The groups go before the
        // user, because after setuid() the right to change them is gone.
        const pid_t owner = fork();
        if (owner == 0) {
            // From within the folder, which the folders around it would not let them reach.
            if (::chdir(m_folder.Path().c_str()) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(kOwner) != 0
                || ::setuid(kOwner) != 0)
                _exit(2);
            _exit(SaveTree("file", m_new) == S_OK ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(owner, &status, 0), owner);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "no right to become another user";
        ASSERT_EQ(WEXITSTATUS(status), 0);

        struct stat saved {};
        ASSERT_EQ(::stat(m_path.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_uid, kOwner);
        EXPECT_NE(saved.st_gid, kFormerGroup);
        EXPECT_EQ(saved.st_mode & ALLPERMS, test.expected);
        EXPECT_TRUE(LoadTree(m_path) == m_new);
        // A save keeps the owner and mode of the file it replaces, so the next case needs a new
        // one to start from.
        ASSERT_EQ(::unlink(m_path.c_str()), 0);
    }
}

TEST_F(AtomicFile, RefusesWhatCannotBeWrittenAndCreatesNothingWithoutACommit)
{
    QORStoragePtr root;
    EXPECT_EQ(QORStorage::OpenRootStg(m_path, STGM_READ, root), STG_E_FILENOTFOUND);
    EXPECT_EQ(QORStorage::OpenRootStg(m_path, STGM_READWRITE, root), S_OK);
    root.reset();
    EXPECT_EQ(FileCount(), 0);

    EXPECT_EQ(SaveTree(m_folder.Path("no/folder"), {}), STG_E_PATHNOTFOUND);
    // A path that names a folder is refused as access denied, while the line above gives path not
    // found for a parent folder that does not exist.
    EXPECT_EQ(SaveTree(m_folder.Path(), {}), STG_E_ACCESSDENIED);
    chmod(m_folder.WriteFile("file", "text").c_str(), 0444);
    EXPECT_EQ(SaveTree(m_path, {}), STG_E_ACCESSDENIED);
    mkfifo(m_folder.Path("pipe").c_str(), 0600);
    // An ordinary open of a pipe for reading waits for a writer. None ever comes here, so the
    // refusal has to arrive without such a wait.
    EXPECT_EQ(QORStorage::OpenRootStg(m_folder.Path("pipe"), STGM_READ, root), STG_E_ACCESSDENIED);
}

TEST_F(AtomicFile, AFullSaveLeavesTheFileItReplacesToTheReadersOfTheSameLockBytesUntilItsCommit)
{
    for (const bool readerFirst : {false, true}) {
        ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
        // Reader and writer share one lock bytes object, so the old content must survive beside
        // the new within it, whichever of them opens first.
        const QORRef<QORILockBytes2> file = LockBytes();
        QORStoragePtr reader;
        QORStoragePtr writer;
        const auto openReader = [&] { return QORStorage::OpenRootStg(file.Get(), STGM_READ, reader); };
        EXPECT_EQ(readerFirst ? openReader() : S_OK, S_OK);
        ASSERT_EQ(QORStorage::OpenRootStg(file.Get(), STGM_READWRITE, writer, QORSTGM_FULLSAVE), S_OK);
        ASSERT_EQ(readerFirst ? S_OK : openReader(), S_OK);
        StorageTree written;
        EXPECT_EQ(ReadTree(*writer, written), S_OK);
        // A full save starts from an empty tree instead of the content of the file, so whatever is
        // not written again will be gone after the commit.
        EXPECT_TRUE(written.empty()) << readerFirst;

        ASSERT_EQ(WriteTree(*writer, m_new), S_OK);
        StorageTree seen;
        EXPECT_EQ(ReadTree(*reader, seen), S_OK);
        EXPECT_TRUE(seen == m_old) << readerFirst;
        EXPECT_TRUE(LoadTree(m_path) == m_old) << readerFirst;
        ASSERT_EQ(writer->Commit(), S_OK);
        // The pointer gives up the storage first, so that it is closed here, where the result can
        // be checked.
        EXPECT_EQ(writer.release()->Close(), S_OK);
        EXPECT_TRUE(LoadTree(m_path) == m_new) << readerFirst;
        seen.clear();
        EXPECT_EQ(ReadTree(*reader, seen), S_OK);
        EXPECT_TRUE(seen == m_old) << readerFirst;
        reader.reset();
        EXPECT_EQ(FileCount(), 1);
    }

    // Once committed, the lock bytes hold what they published, whatever another program puts at the path then.
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    const QORRef<QORILockBytes2> file = LockBytes();
    QORStoragePtr writer;
    ASSERT_EQ(QORStorage::OpenRootStg(file.Get(), STGM_READWRITE, writer, QORSTGM_FULLSAVE), S_OK);
    ASSERT_EQ(WriteTree(*writer, m_new), S_OK);
    ASSERT_EQ(writer->Commit(), S_OK);
    const std::string other = m_folder.Path("other");
    ASSERT_EQ(SaveTree(other, m_old), S_OK);
    // Puts the old tree back at the path while the writer is still open. A new reader of the same
    // lock bytes must nevertheless find the committed tree.
    fs::rename(other, m_path);
    QORStoragePtr reader;
    ASSERT_EQ(QORStorage::OpenRootStg(file.Get(), STGM_READ, reader), S_OK);
    StorageTree seen;
    EXPECT_EQ(ReadTree(*reader, seen), S_OK);
    EXPECT_TRUE(seen == m_new);
    reader.reset();
    writer.reset();

    // Nothing comes to exist without a commit, and a commit of nothing makes an empty compound file.
    const std::string missing = m_folder.Path("missing");
    QORStoragePtr root;
    ASSERT_EQ(QORStorage::OpenRootStg(missing, STGM_READWRITE, root, QORSTGM_FULLSAVE), S_OK);
    root.reset();
    EXPECT_FALSE(fs::exists(missing));
    ASSERT_EQ(SaveTree(missing, {}), S_OK);
    EXPECT_TRUE(LoadTree(missing).empty());
    ASSERT_EQ(SaveTree(m_path, {}), S_OK);
    EXPECT_TRUE(LoadTree(m_path).empty());
}

// Memory that runs out while a full save opens them leaves the lock bytes to read the file for the openings after.
TEST_F(AtomicFile, AFullSaveThatRunsOutOfMemoryAsItOpensLeavesTheFileToTheNextOpenings)
{
    ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
    const QORRef<QORILockBytes2> file = LockBytes();
    const int failures = varnholt::test::RetriedUntilMemoryLasts(
        [&] {
            QORStoragePtr writer;
            static_cast<void>(QORStorage::OpenRootStg(file.Get(), STGM_READWRITE, writer, QORSTGM_FULLSAVE));
        },
        [&](int failing) {
            // Opens the same object without the full save flag. If the failed attempt had left it
            // switched to an empty start, the old tree would not be found here.
            QORStoragePtr root;
            ASSERT_EQ(QORStorage::OpenRootStg(file.Get(), STGM_READWRITE, root), S_OK) << failing;
            StorageTree seen;
            EXPECT_EQ(ReadTree(*root, seen), S_OK) << failing;
            EXPECT_TRUE(seen == m_old) << failing;
        });
    // At least one attempt must have run out of memory, or the test would have shown nothing.
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(LoadTree(m_path) == m_old);
}

// Whichever allocation of a save fails, once or for good from there on, the file keeps the old tree, and neither a
// replacement nor an open descriptor of one stays behind: what needs memory comes before the replacement is made and
// before it takes the file's name, and the way out of a save that fails needs none.
TEST_F(AtomicFile, ASaveThatRunsOutOfMemoryKeepsTheOldFileAndLeavesNoReplacement)
{
    using After = FailingAllocations::After;
    // The count includes the descriptor that the iteration itself opens. That one is there each
    // time, so comparing two counts still works.
    const auto descriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    for (const After after : {After::Succeed, After::Fail}) {
        SCOPED_TRACE(after == After::Fail ? "for good" : "once");
        ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
        const std::ptrdiff_t open = descriptors();
        int failures = 0;
        // Round by round the next allocation fails: the first, the second and so on, until a save
        // gets by without reaching the failing one. That last round is counted too.
        for (bool failed = true; failed; ++failures) {
            // Stands for the result when the save throws; `failed` then keeps its true from the
            // round before, and the loop goes on.
            HRESULT result = E_OUTOFMEMORY;
            try {
                // Lives only inside the try block, so the checks below can allocate again.
                const FailingAllocations failure(failures + 1, after);
                result = SaveTree(m_path, m_new);
                failed = failure.HasFailed();
            } catch (const std::bad_alloc&) {
            }
            if (failed) {
                // A save may get over a failed allocation and still succeed, so the result decides
                // which of the trees has to be there.
                EXPECT_TRUE(LoadTree(m_path) == (SUCCEEDED(result) ? m_new : m_old)) << "allocation " << failures + 1;
                EXPECT_EQ(Replacements(), std::set<std::string>{}) << "allocation " << failures + 1;
                EXPECT_EQ(descriptors(), open) << "allocation " << failures + 1;
                ASSERT_EQ(SaveTree(m_path, m_old), S_OK);
            }
        }
        EXPECT_GT(failures, 10);
        EXPECT_TRUE(LoadTree(m_path) == m_new);
    }
}

TEST_F(AtomicFile, LockBytesKeepTheContentAndPublishAtTheLastClose)
{
    m_folder.WriteFile("file", "abcdef");
    const QORRef<QORILockBytes2> file = LockBytes();
    char buffer[16];
    std::size_t read = 0;
    // Reading needs an opening first, but Stat() does not: it tells the name and size while the
    // lock bytes are closed.
    EXPECT_EQ(file->ReadAt(0, buffer, 1, &read), STG_E_INVALIDHANDLE);
    STATSTG status;
    ASSERT_EQ(file->Stat(&status, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(status.TakeName(), m_path);
    EXPECT_EQ(status.cbSize, 6u);

    EXPECT_EQ(file->Open(STGM_READ), S_OK);
    EXPECT_EQ(file->WriteAt(0, "X", 1, nullptr), STG_E_ACCESSDENIED);
    // A second opening, on top of the one for reading, grants the right to write. From here on two
    // closes are due.
    EXPECT_EQ(file->Open(STGM_WRITE), S_OK);
    EXPECT_EQ(file->WriteAt(2, "XY", 2, nullptr), S_OK);
    EXPECT_EQ(file->ReadAt(1, buffer, sizeof buffer, &read), S_OK);
    // From offset 1 the changed content "abXYef" has five bytes left. Asking for 16 is no error;
    // the count tells how many came.
    EXPECT_EQ(std::string(buffer, read), "bXYef");
    // One opening remains, so the file itself still has its former content. The next close is the
    // last and publishes the change, and a third finds nothing open.
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), "abcdef");
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), "abXYef");
    EXPECT_EQ(file->Close(), STG_E_INVALIDHANDLE);
}

TEST_F(AtomicFile, LockBytesTellTheSizeOfTheFileAsItIsAtEachLook)
{
    m_folder.WriteFile("file", "abcdef");
    const QORRef<QORILockBytes2> file = LockBytes();
    const auto size = [&] {
        STATSTG status;
        EXPECT_EQ(file->Stat(&status, STATFLAG_NONAME), S_OK);
        return status.cbSize;
    };
    EXPECT_EQ(size(), 6u);
    ASSERT_EQ(file->Open(STGM_READ), S_OK);
    EXPECT_EQ(size(), 6u);
    // Another program writes on at the end of the file.
    const int descriptor = ::open(m_path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(descriptor, "ghi", 3), 3);
    ::close(descriptor);
    // The size follows the file, 6 + 3 = 9, although the lock bytes were open before the other
    // program wrote.
    EXPECT_EQ(size(), 9u);
    ASSERT_EQ(file->Open(STGM_WRITE), S_OK);
    EXPECT_EQ(size(), 9u);
    EXPECT_EQ(file->SetSize(2), S_OK);
    EXPECT_EQ(size(), 2u);
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), "ab");
}

TEST_F(AtomicFile, LockBytesSetToASizeKeepThatMuchOfTheContentAndNoMore)
{
    // The sizes are set one after the other on "abcdef". Bytes once cut off must not return: 0 and
    // then 4 gives four zero bytes, not "abcd".
    const std::pair<std::vector<std::uint64_t>, std::string_view> cases[] = {
        {{0}, ""},
        {{3}, "abc"},
        {{0, 4}, std::string_view("\0\0\0\0", 4)},
        {{2, 0}, ""},
        {{8, 0, 1}, std::string_view("\0", 1)},
    };
    for (const auto& [sizes, content] : cases) {
        m_folder.WriteFile("file", "abcdef");
        const QORRef<QORILockBytes2> file = LockBytes();
        EXPECT_EQ(file->Open(STGM_WRITE), S_OK);
        for (const std::uint64_t size : sizes)
            EXPECT_EQ(file->SetSize(size), S_OK);
        STATSTG status;
        ASSERT_EQ(file->Stat(&status, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(status.cbSize, content.size());
        EXPECT_EQ(file->Close(), S_OK);
        EXPECT_EQ(ReadFile(m_path), content) << sizes.size() << " sizes, the last " << sizes.back();
    }
    m_folder.WriteFile("file", "abcdef");
    const QORRef<QORILockBytes2> file = LockBytes();
    EXPECT_EQ(file->Open(STGM_WRITE), S_OK);
    EXPECT_EQ(file->SetSize(0), S_OK);
    // Writing at offset 1 of the emptied content leaves a gap at 0, which must read as a zero byte
    // and not as the former "a".
    EXPECT_EQ(file->WriteAt(1, "XY", 2, nullptr), S_OK);
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(ReadFile(m_path), std::string_view("\0XY", 3));
}

TEST_F(AtomicFile, AnOverlookedFailedWriteIsNeverPublished)
{
    m_folder.WriteFile("file", "old");
    const QORRef<QORILockBytes2> file = LockBytes();
    EXPECT_EQ(file->Open(STGM_WRITE), S_OK);
    EXPECT_EQ(file->WriteAt(0, "1", 1, nullptr), S_OK);
    {
        const FileFaults faults(FileOperation::Write, STG_E_MEDIUMFULL);
        static_cast<void>(file->WriteAt(1, "2", 1, nullptr));  // overlooked, as the test means
    }
    // The fault ended with the block above, yet this write and the close report its error. The
    // failure sticks to the lock bytes, as otherwise content with a hole where "2" belongs would
    // replace the file.
    EXPECT_EQ(file->WriteAt(2, "3", 1, nullptr), STG_E_MEDIUMFULL);
    EXPECT_EQ(file->Close(), STG_E_MEDIUMFULL);
    EXPECT_EQ(ReadFile(m_path), "old");
    EXPECT_EQ(FileCount(), 1);
}

}  // namespace
}  // namespace varnholt::test
