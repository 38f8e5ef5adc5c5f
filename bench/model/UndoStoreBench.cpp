// Paging a generated 4096 × 4096 photo-like layer out to the undo store and
// back in, timed from the call until the pixels are usable again (compression,
// the block file's write and read, decompression), beside compressing and
// decompressing the same bytes with the bare LZ4 frame calls. The ratio and the
// file system of the temporary folder are printed after the runs.

#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoStoreManager.h"

#include <QDir>

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <lz4frame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

constexpr std::size_t kSide = 4096;

// Smooth gradients with a soft blob and sensor-like noise, opaque, in the
// layers' blue, green, red, alpha order.
ZVImageBuffer::Pointer photoLikeLayer()
{
    auto buffer = ZVImageBuffer::initWithSize({double(kSide), double(kSide)});
    std::mt19937 noise(20240611);
    std::normal_distribution<double> grain(0.0, 3.0);
    for (std::size_t y = 0; y < kSide; ++y) {
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + y * buffer->rowBytes();
        const double v = double(y) / kSide;
        for (std::size_t x = 0; x < kSide; ++x) {
            const double u = double(x) / kSide;
            const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 18);
            const double colour[3] = {140 - 90 * v + 50 * std::sin(6 * u), 60 + 120 * v * u + 40 * blob,
                                      90 + 80 * u + 60 * blob};
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = std::uint8_t(std::clamp(colour[c] + grain(noise), 0.0, 255.0));
            row[x * 4 + 3] = 255;
        }
    }
    return buffer;
}

const ZVImageBuffer::Pointer& photo()
{
    static const ZVImageBuffer::Pointer buffer = photoLikeLayer();
    return buffer;
}

std::size_t photoLength()
{
    return photo()->rowBytes() * photo()->bufferHeight();
}

// The frame settings of the store's own compression.
LZ4F_preferences_t framePreferences()
{
    LZ4F_preferences_t preferences;
    std::memset(&preferences, 0, sizeof preferences);
    preferences.frameInfo.blockSizeID = LZ4F_max4MB;
    preferences.frameInfo.blockMode = LZ4F_blockIndependent;
    preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    preferences.frameInfo.contentSize = photoLength();
    return preferences;
}

void PageOutPageIn(benchmark::State& state)
{
    auto holder = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(photo()->copy());
    for (auto _ : state) {
        holder->turnIntoFaultIfNeeded();
        holder->restoreFromFaultIfNeeded();
        benchmark::DoNotOptimize(holder->bytes());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photoLength()));
}

// Compress and decompress with LZ4's own calls. Reused: both destinations
// made and touched once, outside the timing (the tightest limit). Fresh: both
// allocated in every iteration, as a page-out and page-in must.
void BareLZ4(benchmark::State& state)
{
    const bool fresh = state.range(0) == 1;
    const LZ4F_preferences_t preferences = framePreferences();
    const std::size_t bound = LZ4F_compressFrameBound(photoLength(), &preferences);
    std::uint8_t* reusedFrame = static_cast<std::uint8_t*>(std::malloc(bound));
    std::uint8_t* reusedPixels = static_cast<std::uint8_t*>(std::aligned_alloc(64, photoLength()));
    std::memset(reusedFrame, 0, bound);
    std::memset(reusedPixels, 0, photoLength());
    LZ4F_dctx* decompression = nullptr;
    LZ4F_createDecompressionContext(&decompression, LZ4F_VERSION);
    std::size_t compressedLength = 0;
    for (auto _ : state) {
        std::uint8_t* frame = fresh ? static_cast<std::uint8_t*>(std::malloc(bound)) : reusedFrame;
        compressedLength = LZ4F_compressFrame(frame, bound, photo()->bytes(), photoLength(), &preferences);
        std::uint8_t* pixels = fresh ? static_cast<std::uint8_t*>(std::aligned_alloc(64, photoLength())) : reusedPixels;
        std::size_t produced = photoLength();
        std::size_t consumed = compressedLength;
        LZ4F_resetDecompressionContext(decompression);
        const std::size_t hint = LZ4F_decompress(decompression, pixels, &produced, frame, &consumed, nullptr);
        if (LZ4F_isError(hint) || hint != 0 || produced != photoLength())
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(pixels);
        if (fresh) {
            std::free(frame);
            std::free(pixels);
        }
    }
    state.counters["compressed"] = double(compressedLength) / double(photoLength());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(photoLength()));
    LZ4F_freeDecompressionContext(decompression);
    std::free(reusedFrame);
    std::free(reusedPixels);
}

BENCHMARK(PageOutPageIn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BareLZ4)->ArgName("fresh")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    photo();
    const QString folder = ZVUndoStoreManager::sessionUndoFolder();
    std::printf("Undo store folder %s on %s\n", qPrintable(folder),
                qPrintable(ZVUndoStoreFolder::fileSystemNameAtPath(folder)));
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ZVUndoStoreManager::flushUndoFolder();

    const double paging = reporter.medianOf("PageOutPageIn");
    const double reused = reporter.medianOf("BareLZ4/fresh:0");
    const double fresh = reporter.medianOf("BareLZ4/fresh:1");
    std::printf("\nMedian times per page-out and page-in of a %zu x %zu layer (%s):\n", kSide, kSide,
                qPrintable(ZVUndoStoreFolder::fileSystemNameAtPath(QDir::tempPath())));
    if (paging > 0 && reused > 0)
        std::printf("  page-out + page-in / bare LZ4 compress + decompress, reused destinations: %5.3f (target 1.3)\n",
                    paging / reused);
    if (paging > 0 && fresh > 0)
        std::printf("  page-out + page-in / bare LZ4 compress + decompress, fresh destinations:  %5.3f\n",
                    paging / fresh);
    return 0;
}
