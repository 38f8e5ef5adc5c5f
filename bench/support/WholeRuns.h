#pragma once

// What the benchmark programs that time whole operations (a save, a print,
// an export) share: settings of their own and runs timed one at a time.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QtGlobal>

namespace zvbench {

// Settings go to a folder of their own, never the user's; without a
// display Qt draws offscreen. Made before the application object.
class IsolatedSettings {
public:
    IsolatedSettings()
    {
        qputenv("ZANVORA_CONFIG_DIR", m_folder.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    QTemporaryDir m_folder;
};

// One run per repetition, in milliseconds of real time; only the
// aggregates are reported.
inline benchmark::internal::Benchmark* wholeRuns(benchmark::internal::Benchmark* benchmark, int repetitions)
{
    return benchmark->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

} // namespace zvbench
