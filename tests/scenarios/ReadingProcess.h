#pragma once

// A second process that reads the document files of a folder while this one writes them, as a viewer or an indexer
// would: each file in a session of its own, read-only, round after round. Each open gives a document whose features
// all read, or fails with a sentence; a file that nobody was writing or damaging opens whole, since a save replaces a
// file in one rename; and the reader neither crashes nor hangs.

#include <string>
#include <sys/types.h>

namespace varnholt::test::trial {

class ReadingProcess {
public:
    /// Starts reading the files under `folder`. `damaged` is a file where the writer notes, one a line and before it
    /// writes, the path of each file that it damages on purpose.
    ReadingProcess(std::string folder, std::string damaged);
    /// Stops the reader, if Stop did not.
    ~ReadingProcess();
    ReadingProcess(const ReadingProcess&) = delete;
    ReadingProcess& operator=(const ReadingProcess&) = delete;

    /// Stops the reader and gives what it found wrong, a line each; empty when everything held.
    std::string Stop();
    /// How many rounds and opens the reader made, and how they ended; once it stopped.
    const std::string& Counts() const { return m_counts; }

private:
    std::string m_folder;
    std::string m_damaged;
    std::string m_results;  // where the reader writes what it found
    pid_t m_child = -1;
    int m_stop = -1;  // the end of a pipe whose closing stops the reader
    std::string m_counts;
};

}  // namespace varnholt::test::trial
