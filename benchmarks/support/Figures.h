#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <functional>
#include <string>

/// Benchmarks state ratios measured in one run, since machines differ. Each is a figure with a goal:
///
///     QOR_FIGURE(lookup_growth, 15)
///     {
///         return Growth(2'000, [](std::size_t count) { ... });
///     }
namespace varnholt::bench {

/// The median time of five rounds of the work, after a first that is not counted.
double Seconds(const std::function<void()>& work);

/// The same for a round that times only a part of itself, with SecondsOnce, and returns that time.
double Median(const std::function<double()>& round);
double SecondsOnce(const std::function<void()>& work);

/// The time for ten times the work over the time for the work: 10 is linear.
double Growth(std::size_t count, const std::function<void(std::size_t count)>& work);

/// A time over that of one insertion of a 32-character key into a hash map that grows to 100,000 entries.
double Units(double seconds);

/// The times of writing and syncing, and of reading into fresh memory, that many bytes in one ordinary file.
double PlainWriteSeconds(std::size_t size);
double PlainReadSeconds(std::size_t size);

/// The time of writing that many bytes into a new file, syncing it, renaming it over another and syncing their folder:
/// the least that a save which keeps the former file until the new one is whole must pay.
double PlainSyncedReplaceSeconds(std::size_t size);
/// Does it once, for those content.
void PlainSyncedReplace(const std::string& content);

/// The bytes that the process has allocated and not freed.
std::size_t HeapBytes();

/// The memory that the process occupies. Unlike HeapBytes it leaves out what is reserved and never touched.
std::size_t ResidentBytes();

/// A folder for the benchmark's files, which RemoveScratchFolder deletes when the program ends.
const std::string& ScratchFolder();
/// Makes the library find its settings, data and cache in the scratch folder, which starts empty.
void KeepSettingsInScratchFolder();
void RemoveScratchFolder();

/// Stops the program when the measured work went wrong: the time of a failure means nothing.
void Require(bool condition, const char* what);

bool RegisterFigure(const char* name, double goal, double (*measure)());

}  // namespace varnholt::bench

/// Defines a figure by the function that measures it. It is met when the result is at most the goal.
#define QOR_FIGURE(name, goal)                                                                                         \
    static double Measure_##name();                                                                                    \
    [[maybe_unused]] static const bool kFigure_##name = varnholt::bench::RegisterFigure(#name, goal, Measure_##name);  \
    static double Measure_##name()
