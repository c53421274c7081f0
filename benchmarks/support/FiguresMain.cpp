/*
 * Runs the registered figures and prints a line for each. The settings are redirected before
 * anything is measured, and the scratch folder goes last, since the figures keep their files in
 * it. A miss is only printed and leaves the exit status alone.
 */
#include "support/Figures.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

/// Prints "figure measured goal ok|miss".
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double measured = run.counters.at("measured");
            const double goal = run.counters.at("goal");
            std::printf("%s %.4g %g %s\n", run.run_name.function_name.c_str(), measured, goal,
                        measured <= goal ? "ok" : "miss");
            // A later figure may end the process through _Exit, which need not flush what is still
            // buffered.
            std::fflush(stdout);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    varnholt::bench::KeepSettingsInScratchFolder();
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    varnholt::bench::RemoveScratchFolder();
}
