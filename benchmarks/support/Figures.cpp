/*
 * Supplies the clocks, plain file work, memory readings and scratch folder that the figures are
 * measured with, and registers the figures. Seconds, Growth and the plain timings all go through
 * Median, which repeats a round, and SecondsOnce, which times one. Failures go to Require, which
 * ends the process, so callers go on without checking again.
 */
#include "support/Figures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace varnholt::bench {
namespace {

// The keys are built first, so the time is that of filling, growing and freeing the map. A key is
// its number padded with dots to 32 characters: 7 becomes "7" and 31 dots.
double MeasureUnit()
{
    constexpr std::size_t kEntries = 100'000;
    constexpr std::size_t kKeyLength = 32;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < kEntries; ++i)
        keys.emplace_back(std::to_string(i)).resize(kKeyLength, '.');

    const double seconds = Seconds([&] {
        std::unordered_map<std::string, int> map;
        for (const std::string& key : keys)
            map.emplace(key, 0);
        benchmark::DoNotOptimize(map);
    });
    return seconds / kEntries;
}

std::string PlainFile()
{
    return ScratchFolder() + "/plain";
}

void WritePlainFile(const std::string& content, const std::string& path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    // One write has to take the whole content; a partial one counts as a failure. A failed open
    // also ends here, since writing to descriptor -1 returns -1.
    Require(write(file, content.data(), content.size()) == std::ssize(content) && fsync(file) == 0, "plain write");
    close(file);
}

void WritePlainFile(const std::string& content)
{
    WritePlainFile(content, PlainFile());
}

}  // namespace

double SecondsOnce(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Calls the round six times, so it has to be repeatable. Counted times of 9, 3, 4, 3 and 5 sort to
// 3, 3, 4, 5 and 9, and index 2 gives 4.
double Median(const std::function<double()>& round)
{
    round();
    std::array<double, 5> times{};
    std::ranges::generate(times, round);
    std::ranges::sort(times);
    return times[times.size() / 2];
}

double Seconds(const std::function<void()>& work)
{
    return Median([&] { return SecondsOnce(work); });
}

double Growth(std::size_t count, const std::function<void(std::size_t)>& work)
{
    const double small = Seconds([&] { work(count); });
    return Seconds([&] { work(10 * count); }) / small;
}

double Units(double seconds)
{
    // Measured at the first call and then kept, so later figures share one unit.
    static const double unit = MeasureUnit();
    return seconds / unit;
}

double PlainWriteSeconds(std::size_t size)
{
    const std::string content(size, 'x');
    return Seconds([&] { WritePlainFile(content); });
}

double PlainReadSeconds(std::size_t size)
{
    WritePlainFile(std::string(size, 'x'));
    return Seconds([&] {
        // Left uninitialised, so that clearing the memory is not timed along with the read.
        const auto memory = std::make_unique_for_overwrite<char[]>(size);
        const int file = open(PlainFile().c_str(), O_RDONLY);
        Require(read(file, memory.get(), size) == static_cast<ssize_t>(size), "plain read");
        close(file);
    });
}

void PlainSyncedReplace(const std::string& content)
{
    const std::string replacement = PlainFile() + ".new";
    WritePlainFile(content, replacement);
    // Comes after the sync of the new file, so that the name does not lead to half-written content
    // after a crash. The folder sync below then makes the rename itself last.
    Require(rename(replacement.c_str(), PlainFile().c_str()) == 0, "plain rename");
    const int folder = open(ScratchFolder().c_str(), O_RDONLY | O_DIRECTORY);
    Require(fsync(folder) == 0, "plain folder sync");
    close(folder);
}

double PlainSyncedReplaceSeconds(std::size_t size)
{
    const std::string content(size, 'x');
    return Seconds([&] { PlainSyncedReplace(content); });
}

std::size_t HeapBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so the sum
    // needs both.
    return heap.uordblks + heap.hblkhd;
}

std::size_t ResidentBytes()
{
    // Hands free heap pages back to the system, since they would otherwise still count as
    // resident.
    malloc_trim(0);
    std::size_t pages = 0;
    std::size_t residentPages = 0;
    Require(!(std::ifstream("/proc/self/statm") >> pages >> residentPages).fail(), "reading the memory in use");
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string path = std::filesystem::temp_directory_path() / "varnholt-bench-XXXXXX";
        Require(mkdtemp(path.data()) != nullptr, "making a scratch folder");
        return path;
    }();
    return folder;
}

void KeepSettingsInScratchFolder()
{
    const std::string& scratch = ScratchFolder();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(variable, scratch.c_str(), 1);
}

void RemoveScratchFolder()
{
    std::filesystem::remove_all(ScratchFolder());
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    // Runs no destructors or exit handlers, so the scratch folder stays behind after a failure.
    std::_Exit(EXIT_FAILURE);
}

// QOR_FIGURE calls this while statics are initialised, so it only registers; measure runs once
// main starts the benchmarks. The single iteration keeps the library from repeating a figure that
// does its own rounds.
bool RegisterFigure(const char* name, double goal, double (*measure)())
{
    const auto run = [=](benchmark::State& state) {
        for ([[maybe_unused]] auto iteration : state)
            state.counters["measured"] = measure();
        state.counters["goal"] = goal;
    };
    benchmark::RegisterBenchmark(name, run)->Iterations(1);
    return true;
}

}  // namespace varnholt::bench
