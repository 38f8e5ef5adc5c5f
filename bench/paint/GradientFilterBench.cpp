// The three gradient filters with five stops and dithering on, rendered to
// RGBA8 through ci::Context on 8 threads (4096 x 4096, and 1920 x 1080: what
// a preview draws at zoom 1), beside the plain per-pixel functions run as an
// 8-thread loop writing the same RGBA8 pixels.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "ci/Context.h"
#include "paint/ZVGradientFilter.h"
#include "paint/ZVPaintFilters.h"
#include "FiveStops.h"
#include "support/MedianTimesReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times each gradient kind along two routes and prints how they compare. Both routes take their
// gradient from the same filter setup: one renders the filter's output image, the other takes the
// filter's parameters and calls the matching gradient function at each pixel. The program
// registers its cases first, runs them under a reporter that collects the medians, then looks
// those up by case name for the closing table. A gradient kind is an index from 0 to 2 throughout.
constexpr int kThreads = 8;
// Indexed by kind, in step with kShortNames below and the function table in plainLoop; reordering
// one alone would pair a filter with another kind's label or loop.
const char* const kNames[] = {"ZVGradientFilterLinear", "ZVGradientFilterRadius", "ZVGradientFilterSwept"};
const char* const kShortNames[] = {"linear", "radial", "angle"};

// Both routes call this, so they draw the same gradient. The end points scale with the size in
// whole-number division: 4096 x 4096 runs from (819, 1365) to (3072, 3276).
std::shared_ptr<ZVGradientFilter> filter(int kind, int width, int height)
{
    // Comes before the lookup by name on the next line.
    registerPaintFilters();
    auto f = std::dynamic_pointer_cast<ZVGradientFilter>(ci::Filter::filterWithName(kNames[kind]));
    f->initFilter();
    f->setGradientStopsWithStopArray(gradientbench::fiveStops());
    f->setStartFromX(width / 5, height / 3);
    f->setEndFromX(width * 3 / 4, height * 4 / 5);
    f->setDither(1);
    return f;
}

void oursThroughContext(benchmark::State& state, int kind, int width, int height)
{
    // Built outside the timed loop, so the figures cover rendering alone and not the filter's
    // setup.
    const ci::Image image = filter(kind, width, height)->outputImage();
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * 4);
    static const ci::Context context;
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            context.render(image, out.data(), std::ptrdiff_t(width) * 4, ci::Rect(0, 0, width, height),
                           ci::PixelFormat::RGBA8);
        });
        benchmark::DoNotOptimize(out.data());
    }
}

void plainLoop(benchmark::State& state, int kind, int width, int height)
{
    const auto f = filter(kind, width, height);
    const ZVGradientParameters parameters = f->parameters();
    using Function = void (*)(const ZVGradientParameters&, double, double, float*);
    // Same order as kNames, since kind picks from both.
    const Function functions[] = {zvgradient::linearGradient, zvgradient::radialGradient, zvgradient::angularGradient};
    const Function function = functions[kind];
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * 4);
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            // Rows are shared out among the arena's threads; each writes only its own slice of the
            // buffer, so no locking is needed.
            tbb::parallel_for(0, height, [&](int row) {
                std::uint8_t* q = out.data() + std::size_t(row) * std::size_t(width) * 4;
                // Row 0 is the top of the output while y grows upwards, sampled at pixel centres:
                // at height 4096, row 0 gives 4095.5 and the last row 0.5.
                const double y = height - 1 - row + 0.5;
                for (int x = 0; x < width; ++x, q += 4) {
                    float p[4];
                    function(parameters, x + 0.5, y, p);
                    // Clamping first keeps the result within a byte: 1.2 becomes 255, and 0.5
                    // gives 127.5, rounded to 128.
                    for (int c = 0; c < 4; ++c)
                        q[c] = std::uint8_t(std::lround(std::clamp(p[c], 0.0f, 1.0f) * 255));
                }
            });
        });
        benchmark::DoNotOptimize(out.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int kind = 0; kind < 3; ++kind) {
        const std::string name = kShortNames[kind];
        // The lambda copies kind because it runs later, once this loop has ended. Wall-clock time
        // is used since the work is spread over several threads, which the calling thread's CPU
        // time would not show.
        benchmark::RegisterBenchmark(("ours/" + name + "/4096").c_str(),
                                     [=](benchmark::State& s) { oursThroughContext(s, kind, 4096, 4096); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("plain/" + name + "/4096").c_str(),
                                     [=](benchmark::State& s) { plainLoop(s, kind, 4096, 4096); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("ours/" + name + "/1920x1080").c_str(),
                                     [=](benchmark::State& s) { oursThroughContext(s, kind, 1920, 1080); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const std::string& name) { return reporter.medianOf(name); };
    std::printf("\nGradient filters, five stops, dithered, 8 threads (times in ms):\n");
    for (int kind = 0; kind < 3; ++kind) {
        const std::string name = kShortNames[kind];
        // These names must match the registered ones piece by piece, or the lookup misses the
        // case.
        const double ours = time("ours/" + name + "/4096");
        const double plain = time("plain/" + name + "/4096");
        // Below 1 the filter is faster: 30 ms against 40 prints 0.750. Without a positive plain
        // time the ratio prints as 0 instead of dividing by it.
        std::printf("  %-6s 4096 x 4096: ours %8.2f  plain loop %8.2f  ours/plain %.3f (target <= 1.0)\n",
                    name.c_str(), ours, plain, plain > 0 ? ours / plain : 0.0);
        std::printf("  %-6s 1920 x 1080: ours %8.2f (target < 10)\n", name.c_str(), time("ours/" + name + "/1920x1080"));
    }
    benchmark::Shutdown();
    return 0;
}
