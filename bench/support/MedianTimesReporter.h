#pragma once

// A console reporter that also keeps each benchmark's median real time per
// iteration by name, so a program can print ratios after the runs.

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
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The first kept time whose name starts with `prefix`, or 0.
    double medianOf(const std::string& prefix) const
    {
        for (const auto& [name, time] : times) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return 0;
    }

    // Prints "  label: ours/peer" when both ran.
    void printRatio(const char* label, const std::string& ours, const std::string& peer) const
    {
        const double oursTime = medianOf(ours);
        const double peerTime = medianOf(peer);
        if (oursTime > 0 && peerTime > 0)
            std::printf("  %s: %.3f\n", label, oursTime / peerTime);
    }

    std::map<std::string, double> times;
};

} // namespace zvbench
