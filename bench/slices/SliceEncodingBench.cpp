// Encoding slices of a 4000 × 3000 document of a generated photo.
//  - The size estimate at 8 threads: regenerating 12 slices (JPEG 60, PNG-24,
//    PNG-8 of 64, GIF of 128, WebP 80) covering 1920 × 1080, beside one render
//    of their union and the bare encoders on the same pixels, already
//    composited, on the same 8 threads.
//  - One quality-slider step with the cache on: a 1920 × 1080 slice encoded
//    again from the cached render, beside the bare encoder on the same
//    pixels (libjpeg-turbo for JPEG), one thread.

#include "SliceBenchSupport.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <QApplication>

#include <cstring>
#include <map>

namespace {

using namespace slicebench;

constexpr platform::Rect kCovered{1000, 1000, 1920, 1080};

// 4 × 3 slices of 480 × 360 over the covered area.
const ZVDocumentSlices::SliceList& twelveSlices()
{
    static ZVDocumentSlices::SliceList list = [] {
        ZVDocumentSlices::SliceList made;
        for (int i = 0; i < 12; ++i) {
            ZVSliceInfo info;
            info.settings = settingsOfSlice(i);
            made.push_back(fixture().slices->addSliceWithRect(
                {kCovered.origin.x + (i % 4) * 480, kCovered.origin.y + (i / 4) * 360, 480, 360}, info, false));
        }
        return made;
    }();
    return list;
}

void BM_RegenerateTwelveSlices(benchmark::State& state)
{
    const auto& list = twelveSlices();
    tbb::task_arena arena(8);
    for (auto _ : state)
        arena.execute([&] { fixture().slices->regeneratePreviewsForSlices(list); });
    std::uint64_t bytes = 0;
    for (const auto& slice : list)
        bytes += slice->cache.filesize;
    state.counters["bytes"] = double(bytes);
}

void BM_RenderAndBareEncoders(benchmark::State& state)
{
    ZVSlicesController& slices = *fixture().slices;
    const ci::ColorSpace space = ZVSlicesController::previewColorSpace();
    tbb::task_arena arena(8);
    for (auto _ : state) {
        arena.execute([&] {
            const ZVSlicePixels pixels = slices.getPixelsForPreviewInRect(kCovered, nullptr, &space);
            state.PauseTiming();
            std::vector<BareInput> inputs;
            for (int i = 0; i < 12; ++i) {
                const imagelib::BufferDescription view{pixels.buffer.row(std::size_t((i / 4) * 360)) + (i % 4) * 480 * 4, 360,
                                                       480, pixels.buffer.rowBytes};
                inputs.push_back(bareInput(view, i % 5 == 1 ? 3 : i % 5 == 0 ? 3 : 4));
            }
            state.ResumeTiming();
            tbb::parallel_for(0, 12, [&](int i) { benchmark::DoNotOptimize(bareEncode(i % 5, inputs[std::size_t(i)]).size()); });
        });
    }
}

// One slider step: the slice encoded again from the cached render.
void BM_SliderStep(benchmark::State& state)
{
    const int format = int(state.range(0));
    ZVSlicesController& slices = *fixture().slices;
    ZVSliceInfo info;
    info.settings = settingsOfSlice(format);
    static std::map<int, ZVDocumentSlices::Slice> made;
    ZVDocumentSlices::Slice& slice = made[format];
    if (!slice)
        slice = slices.addSliceWithRect(kCovered, info, false);
    tbb::task_arena arena(1);
    slices._enableInputBufferCaching();
    arena.execute([&] { slices.regeneratePreviewsForSlices({slice}); });
    for (auto _ : state)
        arena.execute([&] { slices.regeneratePreviewsForSlices({slice}); });
    slices._disableInputBufferCaching();
    state.counters["bytes"] = double(slice->cache.filesize);
    state.SetLabel(slice->settings.value(ZVSliceKeys::format).toString().toStdString());
}

void BM_SliderStepBareEncoder(benchmark::State& state)
{
    const int format = int(state.range(0));
    ZVSlicesController& slices = *fixture().slices;
    const ci::ColorSpace space = ZVSlicesController::previewColorSpace();
    const ZVSlicePixels pixels = slices.getPixelsForPreviewInRect(kCovered, nullptr, &space);
    const BareInput input = bareInput(pixels.buffer, format == 0 ? 3 : 4);
    QByteArray file;
    // libjpeg-turbo reads the rendered pixels as they are.
    for (auto _ : state)
        file = format == 0 ? opensave::ZVSWJPEGOptimizer::writeJPEGFromXRGBBuffer(pixels.buffer, 68)
                           : bareEncode(format, input);
    state.counters["bytes"] = double(file.size());
}

void formats(benchmark::internal::Benchmark* b)
{
    for (int format : {0, 2, 3, 4})
        b->Arg(format);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RegenerateTwelveSlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderAndBareEncoders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderStep)->Apply(formats);
BENCHMARK(BM_SliderStepBareEncoder)->Apply(formats);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    zvbench::MedianTimesReporter reporter;
    return zvbench::runBenchmarks(argc, argv, reporter) ? 0 : 1;
}
