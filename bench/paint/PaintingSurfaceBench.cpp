// Dabs along a line: the same 2000 dab calls into our painting surface and
// into libmypaint's own fixed tiled surface, in the same process, in batches
// of 100 between the atomic calls (libmypaint does its queued tile work at
// the end of each batch). One thread on both sides for radii 4 and 40, eight
// for radius 300. Printed after the runs: dabs per second on both sides and
// the time ratio ours / libmypaint, our megapixels per second beside a memcpy
// of the dab boxes' bytes, the time per bitmap-tip dab, and the time to make a
// canvas-sized surface.

// oneTBB before Qt: Qt defines emit.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "paint/ZVPaintingSurface.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 1024;
constexpr int kDabs = 2000;
constexpr int kBatch = 100;
constexpr float kOpacity = 0.5f;

int threadsFor(int radius)
{
    return radius >= 300 ? 8 : 1;
}

struct Dab {
    float x, y;
};

// How far beyond the centre a soft dab's box reaches: its radius widened by
// the rim (for radii above 2), plus one.
int dabReach(int radius, float hardness)
{
    const float r = float(radius);
    const float fallOffHardness = std::min((r - 2) / r, hardness);
    return int(std::ceil(r * (1 + 0.5f * (1 - fallOffHardness)) + 1));
}

// The pixels of one dab's box, away from the surface's edges.
double dabBoxPixels(int radius, float hardness)
{
    return std::pow(2.0 * dabReach(radius, hardness) + 1, 2);
}

// Centres spaced evenly along a horizontal line that keeps every dab's box
// inside, whatever the hardness.
std::vector<Dab> dabsAlongALine(int radius)
{
    std::vector<Dab> dabs;
    const float first = float(dabReach(radius, 0)) + 1;
    const float last = float(kWidth - dabReach(radius, 0)) - 1;
    for (int i = 0; i < kDabs; ++i)
        dabs.push_back({first + (last - first) * float(i) / float(kDabs - 1), kHeight / 2.0f + float(i % 7)});
    return dabs;
}

void paint(MyPaintSurface* surface, const std::vector<Dab>& dabs, float radius, float hardness)
{
    for (std::size_t start = 0; start < dabs.size(); start += kBatch) {
        mypaint_surface_begin_atomic(surface);
        for (std::size_t i = start; i < std::min(dabs.size(), start + kBatch); ++i)
            mypaint_surface_draw_dab(surface, dabs[i].x, dabs[i].y, radius, 0.8f, 0.3f, 0.1f, kOpacity, hardness, 1,
                                     1, 0, 0, 0);
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
    }
}

void setDabCounters(benchmark::State& state, int radius, float hardness)
{
    state.counters["dabs/s"] = benchmark::Counter(double(kDabs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["Mpx/s"] = benchmark::Counter(double(kDabs) * dabBoxPixels(radius, hardness) / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ours(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const float hardness = float(state.range(1)) / 100;
    const auto dabs = dabsAlongALine(radius);
    ZVPaintingSurface surface({kWidth, kHeight});
    tbb::task_arena arena(threadsFor(radius));
    for (auto _ : state)
        arena.execute([&] { paint(surface.mypaintSurface(), dabs, float(radius), hardness); });
    setDabCounters(state, radius, hardness);
}

void BM_Libmypaint(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const float hardness = float(state.range(1)) / 100;
    const auto dabs = dabsAlongALine(radius);
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    omp_set_num_threads(threadsFor(radius));
    for (auto _ : state)
        paint(surface, dabs, float(radius), hardness);
    mypaint_surface_unref(surface);
    setDabCounters(state, radius, hardness);
}

// The bytes of every dab's box (as our soft dab visits it) copied once, on
// the same threads.
void BM_MemcpyOfDabBoxes(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const float hardness = float(state.range(1)) / 100;
    const auto dabs = dabsAlongALine(radius);
    const std::size_t rowBytes = std::size_t(kWidth) * 4;
    std::vector<std::uint8_t> source(rowBytes * kHeight, 7);
    std::vector<std::uint8_t> destination(rowBytes * kHeight, 0);
    const int reach = dabReach(radius, hardness);
    tbb::task_arena arena(threadsFor(radius));
    for (auto _ : state) {
        arena.execute([&] {
            for (const Dab& dab : dabs) {
                const int x0 = std::max(0, int(dab.x) - reach);
                const int x1 = std::min(kWidth - 1, int(dab.x) + reach);
                const int y0 = std::max(0, int(dab.y) - reach);
                const int y1 = std::min(kHeight - 1, int(dab.y) + reach);
                const std::size_t length = std::size_t(x1 - x0 + 1) * 4;
                const auto copyRow = [&](int y) {
                    std::memcpy(destination.data() + std::size_t(y) * rowBytes + std::size_t(x0) * 4,
                                source.data() + std::size_t(y) * rowBytes + std::size_t(x0) * 4, length);
                };
                if (threadsFor(radius) > 1)
                    tbb::parallel_for(y0, y1 + 1, copyRow);
                else
                    for (int y = y0; y <= y1; ++y)
                        copyRow(y);
            }
        });
        benchmark::DoNotOptimize(destination.data());
    }
    setDabCounters(state, radius, hardness);
}

// A 200 × 200 tip at R 50, turned to a new angle every dab.
void BM_OursBitmapTip(benchmark::State& state)
{
    auto brush = ZVPaintingBrush::init();
    auto tip = ZVBitmapBrushBuffer::initWithSize({200, 200});
    for (std::uint32_t y = 0; y < 200; ++y)
        for (std::uint32_t x = 0; x < 200; ++x)
            tip->data()[y * tip->rowBytes() + x] = std::uint8_t((x * 7 + y * 3) % 256);
    brush->setBitmapBuffer(tip);
    brush->setBaseValueOfID(3, 50);
    const auto dabs = dabsAlongALine(80);
    ZVPaintingSurface surface({kWidth, kHeight});
    surface.setBrush(brush);
    tbb::task_arena arena(1);
    for (auto _ : state) {
        arena.execute([&] {
            int i = 0;
            for (const Dab& dab : dabs) {
                brush->setAngle(float(i++ * 37 % 360));
                surface.drawAtPoint(dab.x, dab.y, 50, 0.8f, 0.3f, 0.1f, kOpacity, 1, 1);
            }
        });
    }
    state.counters["dabs/s"] = benchmark::Counter(double(kDabs), benchmark::Counter::kIsIterationInvariantRate);
}

// A 10000 × 10000 surface: fresh zero pages, nothing written.
void BM_MakeCanvasSizedSurface(benchmark::State& state)
{
    for (auto _ : state) {
        ZVPaintingSurface surface({10000, 10000});
        benchmark::DoNotOptimize(surface.pixelsHolder()->bytes());
    }
}

// Each radius and hardness on both sides and the copy one after the other,
// so a change in the machine's load falls on all three alike.
void registerDabBenchmarks()
{
    for (int radius : {4, 40, 300}) {
        for (int hardness : {65, 100}) {
            for (const auto& [name, function] : {std::pair{"BM_Ours", &BM_Ours}, {"BM_Libmypaint", &BM_Libmypaint},
                                                 {"BM_MemcpyOfDabBoxes", &BM_MemcpyOfDabBoxes}})
                benchmark::RegisterBenchmark(name, function)
                    ->Args({radius, hardness})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
        }
    }
}

BENCHMARK(BM_OursBitmapTip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MakeCanvasSizedSurface)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    registerDabBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nTime ours / libmypaint (target at most 1.0):\n");
    for (int radius : {4, 40, 300}) {
        for (int hardness : {65, 100}) {
            const std::string args = "/" + std::to_string(radius) + "/" + std::to_string(hardness) + "/";
            const double ours = reporter.medianOf("BM_Ours" + args);
            const double peer = reporter.medianOf("BM_Libmypaint" + args);
            if (ours > 0 && peer > 0)
                std::printf("  radius %3d hardness %.2f, %d thread(s): ours %.0f dabs/s, libmypaint %.0f dabs/s, "
                            "ratio %.3f\n",
                            radius, hardness / 100.0, threadsFor(radius), kDabs / ours * 1e3, kDabs / peer * 1e3,
                            ours / peer);
        }
        for (int hardness : {65, 100}) {
            const std::string args = "/" + std::to_string(radius) + "/" + std::to_string(hardness) + "/";
            const double ours = reporter.medianOf("BM_Ours" + args);
            const double copy = reporter.medianOf("BM_MemcpyOfDabBoxes" + args);
            const double box = dabBoxPixels(radius, float(hardness) / 100) * kDabs / 1e6;
            if (ours > 0 && copy > 0)
                std::printf("  radius %3d hardness %.2f: ours %.0f Mpx/s, memcpy of the dab boxes %.0f Mpx/s\n",
                            radius, hardness / 100.0, box / ours * 1e3, box / copy * 1e3);
        }
    }
    const double tip = reporter.medianOf("BM_OursBitmapTip");
    if (tip > 0)
        std::printf("Bitmap tip 200 x 200 at R 50, new angle every dab: %.2f us per dab\n", tip * 1e3 / kDabs);
    const double make = reporter.medianOf("BM_MakeCanvasSizedSurface");
    if (make > 0)
        std::printf("Making a 10000 x 10000 surface: %.3f ms\n", make / 1e3);
    return 0;
}
