#pragma once

// A console reporter that also keeps, by name, the figures a program prints
// after the runs: each benchmark's median real time per iteration and its
// standard deviation as Google Benchmark computes them over the repetitions,
// so that a summary line is the median the JSON output holds. A benchmark run
// once has its one time and no spread; of several repetitions without their
// aggregates, nothing is kept (no repetition stands for the others).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zvbench {

class MedianTimesReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianTimesReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

    struct Figure {
        double median = 0;
        double spread = 0; // standard deviation, in the same unit; 0 when run once
        int repetitions = 0;
        std::map<std::string, double> counters; // their medians
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            Figure& figure = figures[run.run_name.str()];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    figure.median = run.GetAdjustedRealTime();
                    figure.repetitions = int(run.repetitions);
                    figure.counters.clear();
                    for (const auto& [name, counter] : run.counters)
                        figure.counters[name] = counter.value;
                } else if (run.aggregate_name == "stddev") {
                    figure.spread = run.GetAdjustedRealTime();
                }
            } else if (run.repetitions <= 1) {
                figure.median = run.GetAdjustedRealTime();
                figure.repetitions = 1;
                for (const auto& [name, counter] : run.counters)
                    figure.counters[name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The first kept figure whose name starts with `prefix`, or none.
    const Figure* figureOf(const std::string& prefix) const
    {
        for (const auto& [name, figure] : figures) {
            if (name.rfind(prefix, 0) == 0 && figure.repetitions > 0)
                return &figure;
        }
        return nullptr;
    }
    // Its median time per iteration, or 0.
    double medianOf(const std::string& prefix) const
    {
        const Figure* figure = figureOf(prefix);
        return figure ? figure->median : 0;
    }
    double spreadOf(const std::string& prefix) const
    {
        const Figure* figure = figureOf(prefix);
        return figure ? figure->spread : 0;
    }
    // The median of a counter, or 0.
    double counterOf(const std::string& prefix, const std::string& counter) const
    {
        const Figure* figure = figureOf(prefix);
        if (!figure)
            return 0;
        const auto found = figure->counters.find(counter);
        return found == figure->counters.end() ? 0 : found->second;
    }

    // The median alone, or "-" when it did not run or has no figure (a
    // case whose runs were skipped).
    std::string medianText(const std::string& prefix, const char* format = "%.2f") const
    {
        const Figure* figure = figureOf(prefix);
        if (!figure)
            return "-";
        char text[64];
        std::snprintf(text, sizeof text, format, figure->median);
        return text;
    }

    // "25.70 ± 0.41" (median ± standard deviation), or the one time of a
    // single run; "-" when it did not run.
    std::string describe(const std::string& prefix, const char* format = "%.2f") const
    {
        std::string out = medianText(prefix, format);
        const Figure* figure = figureOf(prefix);
        if (figure && figure->repetitions > 1) {
            char text[64];
            std::snprintf(text, sizeof text, format, figure->spread);
            out += std::string(" ± ") + text;
        }
        return out;
    }

    // Prints "  label: ours/peer (ours m ± s, peer m ± s)" when both ran.
    void printRatio(const char* label, const std::string& ours, const std::string& peer) const
    {
        const double oursTime = medianOf(ours);
        const double peerTime = medianOf(peer);
        if (oursTime > 0 && peerTime > 0)
            std::printf("  %s: %.3f (medians; ours %s, peer %s)\n", label, oursTime / peerTime, describe(ours).c_str(),
                        describe(peer).c_str());
    }

    std::map<std::string, Figure> figures;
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
