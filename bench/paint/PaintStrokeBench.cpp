// A recorded 3-second stroke (200 samples a second, a loop across a 4000 ×
// 3000 surface) taken through the painting tool's smoothing, eight sub-steps a
// sample each with the sample's dTime, once at pressure 1 (a mouse) and once
// with pressure rising from 0.2 to 1 and back (a pen), at R 50 and R 300.
// Ours: the painting brush over libmypaint into our painting surface, in
// batches of a 1/60 s's samples as the stroke thread takes them. The peer: a
// second libmypaint brush of the same settings into libmypaint's fixed tiled
// surface, each batch between the atomic calls, timed to its last end_atomic.
// Eight threads on both sides. Printed: dabs per second on both sides and the
// longest batch of ours.

// oneTBB before Qt: Qt defines emit.
#include <tbb/task_arena.h>

#include "paint/MyPaintBridge.h"
#include "paint/ZVPaintTool.h"
#include "paint/ZVPaintingSurface.h"

#include <benchmark/benchmark.h>
#include <mypaint-brush.h>
#include <mypaint-fixed-tiled-surface.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kSamples = 600;
constexpr int kSamplesPerBatch = 200 / 60 + 1;
constexpr int kThreads = 8;

struct SubStep {
    double x, y;
    float pressure;
    double dTime;
};

// The engine's calls for the recorded stroke, smoothed as the tool smooths.
std::vector<SubStep> recordedStroke(bool pen)
{
    std::vector<SubStep> steps;
    platform::Point window[3] = {{500, 1500}, {500, 1500}, {500, 1500}};
    for (int i = 0; i < kSamples; ++i) {
        const double angle = 2 * M_PI * i / kSamples;
        const platform::Point s{2000 - 1500 * std::cos(angle), 1500 + 1000 * std::sin(2 * angle)};
        const float phase = float(i) / float(kSamples - 1);
        const float pressure = pen ? 0.2f + 0.8f * (1 - std::abs(2 * phase - 1)) : 1.0f;
        for (const platform::Point& p : ZVPaintTool::smoothedSubSteps(window[0], window[1], window[2]))
            steps.push_back({p.x, p.y, pressure, 0.005});
        window[0] = {steps.back().x, steps.back().y};
        window[1] = window[2];
        window[2] = s;
    }
    return steps;
}

ZVPaintingBrush::Pointer brushOfRadius(int radius)
{
    auto brush = ZVPaintingBrush::init();
    brush->setBaseValueOfID(3, float(radius));
    return brush;
}

std::size_t stepsPerBatch() { return std::size_t(kSamplesPerBatch) * 8; }

struct DabCounter : ZVBrushEngineSurface {
    ZVBrushEngineSurface* target;
    long dabs = 0;
    bool drawAtPoint(double x, double y, double radius, float r, float g, float b, float opaque, float hardness,
                     float alphaEraser) override
    {
        ++dabs;
        return target->drawAtPoint(x, y, radius, r, g, b, opaque, hardness, alphaEraser);
    }
    void getColorForPoint(double x, double y, double radius, float& r, float& g, float& b, float& a) override
    {
        target->getColorForPoint(x, y, radius, r, g, b, a);
    }
};

struct NullSurface : ZVBrushEngineSurface {
    bool drawAtPoint(double, double, double, float, float, float, float, float, float) override { return true; }
    void getColorForPoint(double, double, double, float& r, float& g, float& b, float& a) override { r = g = b = a = 0; }
};

// The dabs the engine lays for the stroke; the same for both sides, whose
// engines are one.
long dabsOfStroke(int radius, const std::vector<SubStep>& steps)
{
    auto brush = brushOfRadius(radius);
    NullSurface none;
    DabCounter counter;
    counter.target = &none;
    brush->newStroke();
    for (const SubStep& step : steps)
        brush->strokeTo(step.x, step.y, step.pressure, step.dTime, counter);
    return counter.dabs;
}

void BM_OursStroke(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const auto steps = recordedStroke(state.range(1) != 0);
    tbb::task_arena arena(kThreads);
    double longestBatch = 0;
    long dabs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto brush = brushOfRadius(radius);
        ZVPaintingSurface surface({kWidth, kHeight});
        surface.setBrush(brush);
        DabCounter counter;
        counter.target = &surface;
        brush->newStroke();
        state.ResumeTiming();
        arena.execute([&] {
            for (std::size_t start = 0; start < steps.size(); start += stepsPerBatch()) {
                const auto begin = std::chrono::steady_clock::now();
                for (std::size_t i = start; i < std::min(steps.size(), start + stepsPerBatch()); ++i)
                    brush->strokeTo(steps[i].x, steps[i].y, steps[i].pressure, steps[i].dTime, counter);
                longestBatch = std::max(
                    longestBatch, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            }
        });
        dabs = counter.dabs;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["longest batch ms"] = longestBatch;
}

void BM_LibmypaintStroke(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const auto steps = recordedStroke(state.range(1) != 0);
    omp_set_num_threads(kThreads);
    const long dabs = dabsOfStroke(radius, steps);
    for (auto _ : state) {
        state.PauseTiming();
        // The same settings, through a brush of its own.
        auto brush = brushOfRadius(radius);
        MyPaintBrush* peer = static_cast<mypaintbridge::Engine&>(brush->engine()).handle();
        MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
        MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
        mypaint_brush_new_stroke(peer);
        state.ResumeTiming();
        for (std::size_t start = 0; start < steps.size(); start += stepsPerBatch()) {
            mypaint_surface_begin_atomic(surface);
            for (std::size_t i = start; i < std::min(steps.size(), start + stepsPerBatch()); ++i)
                mypaint_brush_stroke_to(peer, surface, float(steps[i].x), float(steps[i].y), steps[i].pressure, 0, 0,
                                        steps[i].dTime);
            MyPaintRectangle roi{};
            mypaint_surface_end_atomic(surface, &roi);
        }
        state.PauseTiming();
        mypaint_surface_unref(surface);
        state.ResumeTiming();
    }
    state.counters["dabs/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsIterationInvariantRate);
}

void registerStrokeBenchmarks()
{
    for (int radius : {50, 300})
        for (int pen : {0, 1})
            for (const auto& [name, function] :
                 {std::pair{"BM_OursStroke", &BM_OursStroke}, {"BM_LibmypaintStroke", &BM_LibmypaintStroke}})
                benchmark::RegisterBenchmark(name, function)
                    ->Args({radius, pen})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1)
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
}

const int registered = (registerStrokeBenchmarks(), 0);

} // namespace

BENCHMARK_MAIN();
