/*
 * Forks a child that opens the document files of a folder, round after round, while the parent
 * goes on writing them. The parent keeps the write end of a pipe, and closing it tells the child
 * to finish. The child writes its faults and a last line of counts into a results file, which the
 * parent reads after waitpid has returned. Four things come back: the fault lines, the counts, the
 * exit status and, after a crash, the signal.
 */
#include "ReadingProcess.h"

#include "support/Reported.h"
#include "support/platform/Reports.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace varnholt::test::trial {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSessionName = "reader";
constexpr const char* kExtensions[] = {".QORPart", ".QORProduct"};
constexpr unsigned kLongestOpen = 120;                  // seconds, under the sanitizers on a busy machine
constexpr int kHung = 3;                                // the reader's exit status when an open hangs
constexpr auto kPause = std::chrono::milliseconds(20);  // between rounds, so that the writer keeps the machine

/// What tells that a file changed: another file took its name, or it was written.
using Stamp = std::tuple<ino_t, off_t, std::int64_t>;

// The inode changes when a rename puts a new file under the name, even if size and time are equal;
// size and time show a write in place. The time is in nanoseconds: 2 s and 5 ns give
// 2'000'000'005. An empty result means that stat failed, as for a file that has gone.
std::optional<Stamp> StampOf(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{status.st_ino, status.st_size,
                 std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

/// The reader's side: it runs in the child until the pipe closes.
class Reader {
public:
    Reader(std::string folder, std::string damaged, const std::string& results, int stop)
        : m_folder(std::move(folder))
        , m_damaged(std::move(damaged))
        , m_results(results, std::ios::trunc)
        , m_stop(stop)
    {
        s_reading = m_reading;
    }

    [[noreturn]] void Run()
    {
        std::signal(SIGALRM, Hung);
        while (!Stopped()) {
            ++m_rounds;
            for (const std::string& file : Files()) {
                if (Stopped())
                    break;
                Read(file);
            }
            std::this_thread::sleep_for(kPause);
        }
        m_results << "counts " << m_rounds << " rounds, " << m_opens << " opens: " << m_whole << " whole, " << m_told
                  << " told, " << m_raced << " raced with a write or a move\n";
        // _exit runs no destructors and flushes no streams, so without this close the counts line
        // could be lost.
        m_results.close();
        _exit(m_faults ? EXIT_FAILURE : EXIT_SUCCESS);
    }

private:
    bool Stopped() const
    {
        pollfd pipe{m_stop, POLLIN, 0};
        // Nothing is sent through the pipe, so with a timeout of 0 poll gives 0 until the write
        // end is closed. The hang-up is then reported though only POLLIN was asked for.
        return poll(&pipe, 1, 0) != 0;  // the writer closed its end, or is gone
    }

    /// The document files under the folder now. Folders come and go as the writer works.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        std::error_code error;
        // With an error code, a folder that vanishes during the walk ends it instead of throwing;
        // the files found so far are still read, and the next round lists again.
        for (fs::recursive_directory_iterator entry(m_folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string extension = entry->path().extension().string();
            if (std::ranges::find(kExtensions, extension) != std::end(kExtensions))
                files.push_back(entry->path().string());
        }
        return files;
    }

    bool IsDamaged(const std::string& file) const
    {
        // Read afresh for each question, because the writer may add lines while the reader runs. A
        // path matches only if it is spelled exactly as the folder walk gives it.
        std::ifstream list(m_damaged);
        for (std::string line; std::getline(list, line);) {
            if (line == file)
                return true;
        }
        return false;
    }

    void Fault(const std::string& what)
    {
        ++m_faults;
        // Flushed at once, so that the fault is in the file even if a later open crashes the
        // process or hangs.
        m_results << what << '\n' << std::flush;
    }

    void Read(const std::string& file)
    {
        // The stamp is taken before the open and compared after it, so a change at some moment
        // between the two shows as a difference.
        const std::optional<Stamp> before = StampOf(file);
        if (!before)
            return;
        // copy returns the number of characters copied, which is where the terminator goes: a path
        // of 5000 characters is cut to 4095 and ended at index 4095.
        m_reading[file.copy(m_reading, sizeof m_reading - 1)] = '\0';
        alarm(kLongestOpen);
        ++m_opens;
        host::StartModeler();
        QORSession* session = nullptr;
        if (FAILED(Create_Session(kSessionName, session))) {
            Fault("the reader could not make a session");
            return;
        }
        ClearIncidents();
        QORDocument* document = nullptr;
        const HRESULT result = QORDocumentServices::Open(file.c_str(), document, true);
        std::string wrong;
        if (FAILED(result)) {
            std::ostringstream text;
            text << "failed with 0x" << std::hex << static_cast<std::uint32_t>(result);
            wrong = text.str();
        } else if (const host::FeatureContainer* features = host::FeatureContainer::Of(*document)) {
            for (const host::Feature* feature : features->GetFeatures())
                static_cast<void>(feature->GetValue());  // read so that a file seen halfway shows, whatever it holds
        } else {
            wrong = "opened with no features";
        }
        const std::vector<std::string> told = Reported();
        // Damage that the writer did not make, in a file that nobody was writing, would be a save seen halfway.
        if (wrong.empty()) {
            ++m_whole;
        } else if (told.empty()) {
            Fault(file + ": an open by the reader " + wrong + " and left the reporter empty");
        } else if (StampOf(file) != before) {
            ++m_raced;
        } else if (IsDamaged(file)) {
            ++m_told;
        } else {
            Fault(file + ", which nobody was writing, " + wrong + ": " + told.front());
        }
        if (FAILED(Delete_Session(kSessionName)))
            Fault("the reader could not end its session after " + file);
        alarm(0);
    }

    // Runs as a signal handler, possibly in the middle of an allocation or a stream write, so it
    // uses plain write and _exit and leaves m_results alone.
    static void Hung(int)
    {
        constexpr char kText[] = "\nthe reader hangs opening ";
        [[maybe_unused]] const auto written = write(STDERR_FILENO, kText, sizeof(kText) - 1)
                                              + write(STDERR_FILENO, s_reading, strlen(s_reading))
                                              + write(STDERR_FILENO, "\n", 1);
        _exit(kHung);
    }

    // Static because a signal handler gets no object. It points into m_reading of the one Reader,
    // which Run, never returning, keeps alive.
    static inline const char* s_reading = "";
    std::string m_folder;
    std::string m_damaged;
    std::ofstream m_results;
    int m_stop;
    char m_reading[4096] = {};
    long m_rounds = 0, m_opens = 0, m_whole = 0, m_told = 0, m_raced = 0, m_faults = 0;
};

}  // namespace

ReadingProcess::ReadingProcess(std::string folder, std::string damaged)
    : m_folder(std::move(folder))
    , m_damaged(std::move(damaged))
    , m_results(m_damaged + ".read")
{
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("no pipe for the reader");
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    m_child = fork();
    if (m_child == 0) {
        // The child must give up its own copy of the write end, or it would hold the pipe open
        // itself and never see it close.
        close(ends[1]);
        Reader(m_folder, m_damaged, m_results, ends[0]).Run();
    }
    close(ends[0]);
    m_stop = ends[1];
    // A program started from this process would otherwise inherit the write end and keep the
    // reader running after Stop has closed it here.
    fcntl(m_stop, F_SETFD, FD_CLOEXEC);
}

ReadingProcess::~ReadingProcess()
{
    if (m_child > 0)
        Stop();
}

std::string ReadingProcess::Stop()
{
    if (m_child <= 0)
        return "the reader did not start";
    // Must come before waitpid, which would otherwise wait for a child that nobody told to stop.
    // The child looks at the pipe between files, so an open under way is finished first.
    close(std::exchange(m_stop, -1));
    int status = 0;
    waitpid(std::exchange(m_child, -1), &status, 0);
    std::ifstream results(m_results);
    std::string faults;
    for (std::string line; std::getline(results, line);) {
        // The prefix has 7 characters, which substr(7) drops. A reader that crashed or hung wrote
        // no such line, and m_counts stays empty.
        if (line.starts_with("counts "))
            m_counts = line.substr(7);
        else
            faults += line + '\n';
    }
    // The exit status is meaningful only without a signal. A plain failure adds a line only when
    // no fault was written: status 1 with two fault lines returns just those two.
    if (WIFSIGNALED(status))
        faults += "the reader died of signal " + std::to_string(WTERMSIG(status)) + '\n';
    else if (WEXITSTATUS(status) == kHung)
        faults += "an open by the reader hung; its output names the file\n";
    else if (WEXITSTATUS(status) != 0 && faults.empty())
        faults += "the reader ended with " + std::to_string(WEXITSTATUS(status)) + '\n';
    return faults;
}

}  // namespace varnholt::test::trial
