// The flood fill on a generated 4096 × 4096 photo-like layer: building the
// tolerance mask on 8 threads beside an 8-thread memcpy of the layer's bytes
// (the memory limit); one range fill over the mask at tolerances 10, 60 and
// 250 on one thread, each on a fresh copy of the mask, beside libvips
// thresholding the same mask at the tolerance into a new image and flooding
// that from the seed ("equal", cache off); and 20
// tolerances queued as fast as drag events come, timed to the last result.

// oneTBB first: Qt's keyword macros clash with its headers.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "imagelib/RangeFill.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "tools/ZVFloodFill.h"

#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kThreads = 8;
const platform::Point kSeed{2048, 2048};

tbb::task_arena& arena()
{
    static tbb::task_arena a(kThreads);
    return a;
}

// Smooth waves of colour with a little grain, as a photo has.
std::shared_ptr<IMBitmapLayer> photoLayer()
{
    static const std::shared_ptr<IMBitmapLayer> layer = [] {
        auto buffer = ZVImageBuffer::initWithSize({kSide, kSide});
        std::mt19937 grain(7);
        for (int y = 0; y < kSide; ++y) {
            auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
            for (int x = 0; x < kSide; ++x) {
                const double u = x / 300.0, v = y / 220.0;
                const int noise = int(grain() % 7) - 3;
                row[x * 4 + 0] = std::uint8_t(std::clamp(int(128 + 90 * std::sin(u) * std::cos(v)) + noise, 0, 255));
                row[x * 4 + 1] = std::uint8_t(std::clamp(int(128 + 80 * std::sin(u + v)) + noise, 0, 255));
                row[x * 4 + 2] = std::uint8_t(std::clamp(int(128 + 100 * std::cos(u * 0.7 - v)) + noise, 0, 255));
                row[x * 4 + 3] = 255;
            }
        }
        return IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), "photo");
    }();
    return layer;
}

const platform::Rect kRect{0, 0, kSide, kSide};

void BuildToleranceMask(benchmark::State& state)
{
    auto layer = photoLayer();
    for (auto _ : state)
        arena().execute([&] { ZVFloodFill fill(kRect, kSeed, layer, nullptr); benchmark::DoNotOptimize(fill.toleranceMask()); });
}

void MemcpyOfTheLayer(benchmark::State& state)
{
    auto buffer = photoLayer()->layerPixelsHolder()->_imageBuffer();
    const std::size_t length = buffer->rowBytes() * kSide;
    std::vector<std::uint8_t> target(length);
    for (auto _ : state)
        arena().execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSide, 64), [&](const auto& rows) {
                const std::size_t start = rows.begin() * buffer->rowBytes();
                std::memcpy(target.data() + start, static_cast<const std::uint8_t*>(buffer->bytes()) + start,
                            rows.size() * buffer->rowBytes());
            });
        });
}

struct Mask {
    std::vector<std::uint8_t> bytes;
    std::size_t rowBytes = 0;
};

const Mask& mask()
{
    static const Mask m = [] {
        ZVFloodFill fill(kRect, kSeed, photoLayer(), nullptr);
        Mask out;
        out.rowBytes = fill.toleranceMaskRowBytes();
        out.bytes.assign(fill.toleranceMask(), fill.toleranceMask() + out.rowBytes * kSide);
        return out;
    }();
    return m;
}

// The fill works on its own copy of the mask, as a queued fill does; the
// copy is timed, as libvips's thresholded image is.
void RangeFill(benchmark::State& state)
{
    const Mask& m = mask();
    std::vector<std::uint8_t> copy(m.bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), m.bytes.data(), copy.size());
        const auto region = imagelib::rangeFill4({copy.data(), kSide, kSide, m.rowBytes}, 2048, 2048, 0, 0,
                                                 std::uint8_t(state.range(0)), nullptr);
        benchmark::DoNotOptimize(region);
    }
}

void LibvipsFlood(benchmark::State& state)
{
    const Mask& m = mask();
    const int tolerance = int(state.range(0));
    for (auto _ : state) {
        VipsImage* raw = vips_image_new_from_memory(m.bytes.data(), m.bytes.size(), int(m.rowBytes), kSide, 1,
                                                    VIPS_FORMAT_UCHAR);
        VipsImage *cropped = nullptr, *inside = nullptr, *drawable = nullptr;
        // In the fill's range: values up to the seed's 1 + tolerance.
        if (vips_extract_area(raw, &cropped, 0, 0, kSide, kSide, nullptr) ||
            vips_relational_const1(cropped, &inside, VIPS_OPERATION_RELATIONAL_LESSEQ, 1.0 + tolerance, nullptr) ||
            !(drawable = vips_image_copy_memory(inside)) ||
            vips_draw_flood1(drawable, 128, 2048, 2048, "equal", TRUE, nullptr))
            vips_error_exit("flood");
        for (VipsImage* image : {raw, cropped, inside, drawable})
            g_object_unref(image);
    }
}

// 20 tolerances queued back to back, then waited for.
void DragOfTwentyTolerances(benchmark::State& state)
{
    auto layer = photoLayer();
    ZVFloodFill fill(kRect, kSeed, layer, nullptr);
    struct Sink : ZVFloodFillDelegate {
        void floodFill(ZVFloodFill*, std::shared_ptr<IMBitmapLayer>, int) override {}
    } sink;
    fill.setDelegate(&sink);
    for (auto _ : state) {
        for (int t = 0; t < 20; ++t)
            fill.beginNewOperationWithTolerance(std::uint8_t(t * 12));
        benchmark::DoNotOptimize(fill.waitAndReturnLastFilledLayer());
    }
    fill.setDelegate(nullptr);
}

BENCHMARK(BuildToleranceMask)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MemcpyOfTheLayer)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RangeFill)->Arg(10)->Arg(60)->Arg(250)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LibvipsFlood)->Arg(10)->Arg(60)->Arg(250)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(DragOfTwentyTolerances)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::startVips(argv[0], 1))
        vips_error_exit("cannot start libvips");
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nFlood fill of a 4096 x 4096 photo-like layer:\n");
    reporter.printRatio("tolerance mask (8 threads) / memcpy of the layer (8 threads)", "BuildToleranceMask/",
                        "MemcpyOfTheLayer/");
    for (const char* t : {"10", "60", "250"})
        reporter.printRatio((std::string("range fill / libvips threshold + flood at ") + t).c_str(),
                            std::string("RangeFill/") + t + "/", std::string("LibvipsFlood/") + t + "/");
    return 0;
}
