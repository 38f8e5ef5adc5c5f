#pragma once

// A console reporter that also keeps each benchmark's median real time per
// iteration by name (and the time of each single run), so a program can print
// ratios after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zvbench {

class MedianTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                iterationTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The first kept median whose name starts with `prefix`, or 0.
    double medianOf(const std::string& prefix) const { return firstWithPrefix(times, prefix); }
    // The same for single runs (benchmarks without repetitions).
    double iterationTimeOf(const std::string& prefix) const { return firstWithPrefix(iterationTimes, prefix); }

    // Prints "  label: ours/peer" when both ran.
    void printRatio(const char* label, const std::string& ours, const std::string& peer) const
    {
        const double oursTime = medianOf(ours);
        const double peerTime = medianOf(peer);
        if (oursTime > 0 && peerTime > 0)
            std::printf("  %s: %.3f\n", label, oursTime / peerTime);
    }

    std::map<std::string, double> times;
    std::map<std::string, double> iterationTimes;

private:
    static double firstWithPrefix(const std::map<std::string, double>& kept, const std::string& prefix)
    {
        for (const auto& [name, time] : kept) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return 0;
    }
};

// Runs the benchmarks the command line names through `reporter`; false when
// the command line holds arguments the library does not know.
inline bool runBenchmarks(int& argc, char** argv, MedianTimesReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace zvbench
