// Combining a 4096 × 4096 ellipse into a selection by each mode, and
// extracting the edge list of the result. Each combine starts from the same
// selection, a 4096 × 4096 square whose corner lies at the ellipse's centre,
// and includes what the worker does besides painting: keeping the replaced
// selection for Reselect (handed to the undo store) and rebuilding the edges.
// The undo store's queue is drained between iterations, outside the timing.

#include "model/ZVUndoStoreManager.h"
#include "tools/ZVSelectionController.h"

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr double kSide = 4096;
const platform::Rect kEllipse{0, 0, kSide, kSide};
const platform::Rect kStartingSquare{kSide / 2, kSide / 2, kSide, kSide};

ZVSelectionController::Pointer makeSelection()
{
    auto selection = ZVSelectionController::create();
    selection->setImageSize({kSide * 2, kSide * 2});
    return selection;
}

void drainUndoStore()
{
    ZVUndoStoreManager::sharedUndoStoreManager()->operationQueue().waitUntilAllOperationsAreFinished();
}

void SelectEllipse(benchmark::State& state)
{
    const auto mode = std::int32_t(state.range(0));
    const bool antialias = state.range(1) != 0;
    auto selection = makeSelection();
    for (auto _ : state) {
        state.PauseTiming();
        selection->_selectRect(kStartingSquare, IMSelectionServices::kModeNew);
        drainUndoStore();
        state.ResumeTiming();
        selection->_selectOvalInRect(kEllipse, mode, antialias);
        benchmark::DoNotOptimize(selection->mask());
    }
    state.counters["edges"] = double(selection->edges().size());
    state.counters["mask MB"] = selection->maskSize().width * selection->maskSize().height / 1e6;
    drainUndoStore();
}

void GenerateEdges(benchmark::State& state)
{
    auto selection = makeSelection();
    selection->_selectOvalInRect(kEllipse, IMSelectionServices::kModeNew, state.range(0) != 0);
    drainUndoStore();
    for (auto _ : state) {
        selection->_generateEdges();
        benchmark::DoNotOptimize(selection->edges().data());
    }
    state.counters["edges"] = double(selection->edges().size());
}

BENCHMARK(SelectEllipse)
    ->ArgNames({"mode", "antialias"})
    ->ArgsProduct({{0, 1, 2, 3}, {1}})
    ->Args({0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(GenerateEdges)
    ->ArgName("antialias")
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ZVUndoStoreManager::flushUndoFolder();

    std::printf("\nMedian times of a 4096 x 4096 ellipse combined into a 4096 x 4096 square (ms):\n");
    const char* modes[] = {"new", "add", "subtract", "intersect"};
    for (int mode = 0; mode < 4; ++mode) {
        const std::string name = "SelectEllipse/mode:" + std::to_string(mode) + "/antialias:1/";
        std::printf("  %-10s antialiased %8.2f\n", modes[mode], reporter.medianOf(name));
    }
    std::printf("  %-10s aliased     %8.2f\n", modes[0], reporter.medianOf("SelectEllipse/mode:0/antialias:0/"));
    std::printf("Edge list of the antialiased ellipse alone: %.2f ms\n",
                reporter.medianOf("GenerateEdges/antialias:1/"));
    return 0;
}
