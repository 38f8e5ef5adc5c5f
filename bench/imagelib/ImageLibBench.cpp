// The image library's hot paths on a generated 4096 × 4096 photo-like buffer,
// each on 1 thread and on 8, beside a memcpy of the same bytes with the same
// threads and, for compression, beside lz4's own one-call frame compression.
// The ratios are printed after the runs.

#include "imagelib/ChannelPermute.h"
#include "imagelib/Premultiply.h"
#include "imagelib/Resize.h"
#include "imagelib/ZVILCompression.h"
#include "imagelib/ZVILHash.h"

#include <benchmark/benchmark.h>
#include <lz4frame.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Times imagelib's pixel, compression and checksum routines on one generated photo and prints each
// as a ratio to reference runs. The photo, its compressed frame and a common destination buffer
// are function statics that the benchmarks share, and the photo is only read once it is built.
// runInArena gives each benchmark its thread count and loop. RecordingReporter collects the median
// times by run name, and printRatios looks them up by names that must match the settings in the
// registration macro.
constexpr std::size_t kSide = 4096;
constexpr std::size_t kRowBytes = kSide * 4;
// 4096 × 4 × 4096 = 67,108,864 bytes. Rows have no padding, so the copy, the compressors and the
// checksums can treat the image as one run of bytes.
constexpr std::size_t kLength = kRowBytes * kSide;

// Owns a zeroed block aligned to 64 bytes. Pass it by reference: a copy would hold the same
// pointer and free it a second time.
struct AlignedBytes {
    explicit AlignedBytes(std::size_t length) : bytes(static_cast<std::uint8_t*>(std::aligned_alloc(64, length)))
    {
        std::memset(bytes, 0, length); // fault the pages in before timing
    }
    ~AlignedBytes() { std::free(bytes); }
    std::uint8_t* bytes;
};

// Smooth gradients with a few soft blobs, plus sensor-like noise; alpha is
// mostly opaque with a soft-edged translucent region. Colour not premultiplied.
struct Photo {
    // Input for Premultiply alone; the other benchmarks read the premultiplied version.
    AlignedBytes straight{kLength};
    AlignedBytes premultiplied{kLength};

    Photo()
    {
        // Each range has its own generator, seeded with its first row, so threads share no
        // generator state. The noise a row gets therefore depends on where its range began.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSide, 64), [&](const auto& rows) {
            std::mt19937 noise(unsigned(rows.begin()));
            for (std::size_t y = rows.begin(); y < rows.end(); ++y) {
                std::uint8_t* row = straight.bytes + y * kRowBytes;
                const double v = double(y) / kSide;
                for (std::size_t x = 0; x < kSide; ++x) {
                    const double u = double(x) / kSide;
                    // A soft bump that is 1 at u 0.3, v 0.6 and fades with distance. There the
                    // first channel's base is 90 + 24 + 60 = 174.
                    const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 18);
                    const double base[3] = {90 + 80 * u + 60 * blob, 60 + 120 * v * u + 40 * blob,
                                            140 - 90 * v + 50 * std::sin(6 * u)};
                    // The noise adds -8 to 8. The clamp comes before the narrowing to a byte, so
                    // that values outside 0..255 cannot wrap.
                    for (int c = 0; c < 3; ++c)
                        row[x * 4 + c] = std::uint8_t(std::clamp(base[c] + int(noise() % 17) - 8, 0.0, 255.0));
                    // Distance from the centre of the translucent disc. Alpha rises from 96 at the
                    // centre through 175 at distance 0.1 to 255 at the rim, 0.2, so it meets the
                    // opaque surroundings without a step.
                    const double edge = std::hypot(u - 0.7, v - 0.3);
                    row[x * 4 + 3] = edge < 0.2 ? std::uint8_t(std::clamp(96 + (edge / 0.2) * 159, 0.0, 255.0)) : 255;
                }
            }
        });
        // Must follow the loop, since it reads every straight pixel.
        imagelib::premultiply(description(straight.bytes), description(premultiplied.bytes));
    }

    // Fits full-size buffers only; DownscaleHalf describes its smaller target itself.
    static imagelib::BufferDescription description(std::uint8_t* bytes) { return {bytes, kSide, kSide, kRowBytes}; }
};

Photo& photo()
{
    static Photo shared;
    return shared;
}

// Output for most benchmarks, each overwriting what the one before left. No benchmark reads its
// content back, so stale bytes do no harm.
AlignedBytes& destination()
{
    static AlignedBytes shared(kLength);
    return shared;
}

// The input for Decompress. The constructor body runs after length has been set to 0, so the size
// written by the compressor stays.
struct CompressedPhoto {
    imagelib::MallocBytes frame;
    std::size_t length = 0;
    CompressedPhoto()
    {
        frame = ZVILCompression::sharedInstance()->intelCompressLZSS(photo().premultiplied.bytes, kLength, &length);
    }
};

CompressedPhoto& compressedPhoto()
{
    static CompressedPhoto shared;
    return shared;
}

// The same frame settings as the library's.
LZ4F_preferences_t libraryPreferences()
{
    // Zeroing first gives every field not set below lz4's default.
    LZ4F_preferences_t preferences;
    std::memset(&preferences, 0, sizeof preferences);
    preferences.frameInfo.blockSizeID = LZ4F_max4MB;
    // Independent blocks do not refer to data in earlier blocks, so each can be compressed by
    // itself.
    preferences.frameInfo.blockMode = LZ4F_blockIndependent;
    preferences.frameInfo.contentChecksumFlag = LZ4F_contentChecksumEnabled;
    preferences.frameInfo.contentSize = kLength;
    return preferences;
}

template <typename Work>
void runInArena(benchmark::State& state, Work work)
{
    // The benchmark's argument, 1 or 8, is the arena's thread count. The arena is made before the
    // timed loop.
    tbb::task_arena arena(int(state.range(0)));
    for (auto _ : state)
        arena.execute(work);
    // Throughput counts the full source image on every pass, also for DownscaleHalf, which writes
    // less.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kLength));
}

void Memcpy(benchmark::State& state)
{
    const std::uint8_t* in = photo().premultiplied.bytes;
    std::uint8_t* out = destination().bytes;
    runInArena(state, [&] {
        // Bands are cut at whole rows, so the copies never overlap.
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, kSide, 16), [&](const auto& rows) {
            std::memcpy(out + rows.begin() * kRowBytes, in + rows.begin() * kRowBytes, rows.size() * kRowBytes);
        });
        // Makes the compiler treat the written memory as used, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    });
}

void Premultiply(benchmark::State& state)
{
    runInArena(state, [&] {
        imagelib::premultiply(Photo::description(photo().straight.bytes), Photo::description(destination().bytes));
        benchmark::ClobberMemory();
    });
}

void Unpremultiply(benchmark::State& state)
{
    runInArena(state, [&] {
        imagelib::unpremultiply(Photo::description(photo().premultiplied.bytes),
                                Photo::description(destination().bytes));
        benchmark::ClobberMemory();
    });
}

void PermuteBGRAtoRGBA(benchmark::State& state)
{
    runInArena(state, [&] {
        // Swapping bytes 0 and 2 turns BGRA into RGBA. Writing to the destination instead of in
        // place keeps the input the same for every pass.
        imagelib::permuteChannels(Photo::description(photo().premultiplied.bytes),
                                  Photo::description(destination().bytes), imagelib::kSwapFirstAndThirdChannel);
        benchmark::ClobberMemory();
    });
}

void DownscaleHalf(benchmark::State& state)
{
    // 2048 × 2048 pixels with rows of 8192 bytes, so the result fills the first quarter of the
    // destination.
    const imagelib::BufferDescription half{destination().bytes, kSide / 2, kSide / 2, kRowBytes / 2};
    runInArena(state, [&] {
        imagelib::scaleFourChannel8(Photo::description(photo().premultiplied.bytes), half);
        benchmark::ClobberMemory();
    });
}

void Compress(benchmark::State& state)
{
    std::size_t length = 0;
    runInArena(state, [&] {
        // The frame is released when the lambda ends, so allocating and freeing are both timed, as
        // they are in LZ4FCompressFrame.
        auto frame =
            ZVILCompression::sharedInstance()->intelCompressLZSS(photo().premultiplied.bytes, kLength, &length);
        benchmark::DoNotOptimize(frame.get());
    });
    // Compressed size over original size, taken from the last pass: 0.8 would mean a fifth saved.
    state.counters["ratio"] = double(length) / double(kLength);
}

// lz4's one call, into a destination allocated for the call as the library's
// must be (its result is kept by the caller).
void LZ4FCompressFrame(benchmark::State& state)
{
    const LZ4F_preferences_t preferences = libraryPreferences();
    // The worst-case frame size for these same preferences; lz4 refuses a destination smaller than
    // this.
    const std::size_t bound = LZ4F_compressFrameBound(kLength, &preferences);
    std::size_t length = 0;
    runInArena(state, [&] {
        void* out = std::malloc(bound);
        length = LZ4F_compressFrame(out, bound, photo().premultiplied.bytes, kLength, &preferences);
        benchmark::DoNotOptimize(out);
        std::free(out);
    });
    state.counters["ratio"] = double(length) / double(kLength);
}

// The same call into one destination reused across calls: no page faults.
void LZ4FCompressFrameReused(benchmark::State& state)
{
    const LZ4F_preferences_t preferences = libraryPreferences();
    const std::size_t bound = LZ4F_compressFrameBound(kLength, &preferences);
    AlignedBytes out(bound);
    runInArena(state, [&] {
        // lz4 does this call on the calling thread alone, so the arena's size does not speed it
        // up.
        benchmark::DoNotOptimize(
            LZ4F_compressFrame(out.bytes, bound, photo().premultiplied.bytes, kLength, &preferences));
    });
}

void Decompress(benchmark::State& state)
{
    const CompressedPhoto& compressed = compressedPhoto();
    std::size_t produced = 0;
    runInArena(state, [&] {
        produced = ZVILCompression::sharedInstance()->intelDecompressLZSS(compressed.frame.get(), compressed.length,
                                                                          destination().bytes, kLength);
        benchmark::ClobberMemory();
    });
    // Checks the byte count of the last pass, not the content. A run marked with an error is
    // skipped by RecordingReporter, so Decompress then has no ratio.
    if (produced != kLength)
        state.SkipWithError("decompression failed");
}

void Checksum64(benchmark::State& state)
{
    runInArena(state, [&] {
        // Nothing is written to memory here, so the result itself must be kept in use or the call
        // could be optimized away.
        benchmark::DoNotOptimize(
            ZVILHash::sharedInstance()->imageLibComputeFastestChecksumForData(photo().premultiplied.bytes, kLength));
    });
}

void Checksum128(benchmark::State& state)
{
    runInArena(state, [&] {
        benchmark::DoNotOptimize(
            ZVILHash::sharedInstance()->imageLibComputeChecksum128ForData(photo().premultiplied.bytes, kLength));
    });
}

// Other work on the machine disturbs single runs, the 8-thread ones most: the
// ratios use the median of repeated runs.
#define ZV_IMAGELIB_BENCHMARK(name)                                                                      \
    BENCHMARK(name)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)       \
        ->Repetitions(5)->ReportAggregatesOnly(true)

// Registers two runs, for 1 and 8 threads, before main starts. The macro's settings become part of
// the run names that printRatios searches for.
ZV_IMAGELIB_BENCHMARK(Memcpy);
ZV_IMAGELIB_BENCHMARK(Premultiply);
ZV_IMAGELIB_BENCHMARK(Unpremultiply);
ZV_IMAGELIB_BENCHMARK(PermuteBGRAtoRGBA);
ZV_IMAGELIB_BENCHMARK(DownscaleHalf);
ZV_IMAGELIB_BENCHMARK(Compress);
ZV_IMAGELIB_BENCHMARK(LZ4FCompressFrame);
ZV_IMAGELIB_BENCHMARK(LZ4FCompressFrameReused);
ZV_IMAGELIB_BENCHMARK(Decompress);
ZV_IMAGELIB_BENCHMARK(Checksum64);
ZV_IMAGELIB_BENCHMARK(Checksum128);

// Keeps each benchmark's median real time per iteration, by name, for the
// ratio table (or its single run's, when it is not repeated).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // A median replaces any stored time, while a single run is stored only if the name has
            // none yet. The order in which they arrive therefore cannot put a single run over a
            // median.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !times.count(run.run_name.str())))
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printRatios(const std::map<std::string, double>& times)
{
    // Builds the full run name, such as Memcpy/8/min_time:0.500/repeats:5/real_time. If the
    // macro's minimum time, repetitions or real-time setting changes, this suffix must change too,
    // or lookups fail. A missing time comes back as 0, and its line is left out.
    const auto time = [&](const std::string& name, int threads) {
        const auto found = times.find(name + "/" + std::to_string(threads) + "/min_time:0.500/repeats:5/real_time");
        return found == times.end() ? 0.0 : found->second;
    };
    std::printf("\nRatios of median times (time / reference time, same thread count; lower is faster)\n");
    for (int threads : {1, 8}) {
        const double copy = time("Memcpy", threads);
        for (const char* name : {"Premultiply", "Unpremultiply", "PermuteBGRAtoRGBA", "DownscaleHalf", "Compress",
                                 "Decompress", "Checksum64", "Checksum128"})
            if (copy > 0 && time(name, threads) > 0)
                std::printf("  %-18s / memcpy, %d thread%s: %6.2f\n", name, threads, threads == 1 ? " " : "s",
                            time(name, threads) / copy);
        const double ours = time("Compress", threads);
        // Without a time for Compress there is nothing to set against lz4.
        if (ours == 0)
            continue;
        // Below 1 the library is faster: 30 ms against 60 ms prints 0.500. At 8 threads the
        // library may use all of them while the lz4 call still runs on one.
        if (const double bare = time("LZ4FCompressFrame", threads); bare > 0)
            std::printf("  Compress / LZ4F_compressFrame (fresh destination), %d thread%s: %5.3f\n", threads,
                        threads == 1 ? " " : "s", ours / bare);
        if (const double reused = time("LZ4FCompressFrameReused", threads); reused > 0)
            std::printf("  Compress / LZ4F_compressFrame (reused destination), %d thread%s: %5.3f\n", threads,
                        threads == 1 ? " " : "s", ours / reused);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left is a mistake; stop before the
    // costly photo is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The photo comes first because the compressed frame is made from it. Building both here keeps
    // their cost out of the timed loops.
    photo();
    compressedPhoto();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter.times);
    return 0;
}
