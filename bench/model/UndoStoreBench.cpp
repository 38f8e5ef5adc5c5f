// Paging a generated 4096 × 4096 photo-like layer out to the undo store and
// back in, timed from the call until the pixels are usable again (compression,
// the block file's write and read, decompression), beside the same work done
// by hand on the same threads: LZ4's block calls on 1 MB blocks in parallel,
// each with its checksum, written to a new file of the same folder, mapped and
// decompressed. The same blocks in memory, without the file, are kept as a
// bound below that work, and the one-thread LZ4 frame calls as a scaling
// figure. The ratios and the file system of the temporary folder are printed
// after the runs.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>

#include "model/ZVLayerPixelsHolder.h"
#include "model/ZVUndoStoreManager.h"

#include <QDir>
#include <QFile>

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4frame.h>
#include <xxhash.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// The store's blocks: 1 MB of the photo each, compressed in parallel on the
// default threads into slots `stride` apart, each with its checksum.
constexpr std::size_t kBlock = std::size_t(1) << 20;

struct Blocks {
    std::size_t count = (photoLength() + kBlock - 1) / kBlock;
    std::size_t stride = std::size_t(LZ4_compressBound(int(kBlock)));
    std::vector<int> compressed = std::vector<int>(count);
    std::vector<XXH32_hash_t> checksums = std::vector<XXH32_hash_t>(count);

    std::size_t size(std::size_t i) const { return std::min(kBlock, photoLength() - i * kBlock); }

    void compress(char* frames)
    {
        const auto* source = static_cast<const char*>(photo()->bytes());
        tbb::parallel_for(std::size_t(0), count, [&](std::size_t i) {
            compressed[i] = LZ4_compress_default(source + i * kBlock, frames + i * stride, int(size(i)), int(stride));
            checksums[i] = XXH32(frames + i * stride, std::size_t(compressed[i]), 0);
        });
    }

    // Block i read at frameAt(i), checked and decompressed in parallel.
    template <class FrameAt>
    bool decompress(const FrameAt& frameAt, char* pixels) const
    {
        std::atomic<bool> intact{true};
        tbb::parallel_for(std::size_t(0), count, [&](std::size_t i) {
            const char* frame = frameAt(i);
            const bool good = XXH32(frame, std::size_t(compressed[i]), 0) == checksums[i]
                && LZ4_decompress_safe(frame, pixels + i * kBlock, compressed[i], int(size(i))) == int(size(i));
            if (!good)
                intact = false;
        });
        return intact;
    }
};

// What the store does without the file: the blocks compressed and
// decompressed in memory. Reused and fresh destinations as above.
void ParallelLZ4Blocks(benchmark::State& state)
{
    const bool fresh = state.range(0) == 1;
    const std::size_t length = photoLength();
    Blocks blocks;
    char* reusedFrames = static_cast<char*>(std::malloc(blocks.count * blocks.stride));
    char* reusedPixels = static_cast<char*>(std::aligned_alloc(64, length));
    std::memset(reusedFrames, 0, blocks.count * blocks.stride);
    std::memset(reusedPixels, 0, length);
    for (auto _ : state) {
        char* frames = fresh ? static_cast<char*>(std::malloc(blocks.count * blocks.stride)) : reusedFrames;
        blocks.compress(frames);
        char* pixels = fresh ? static_cast<char*>(std::aligned_alloc(64, length)) : reusedPixels;
        if (!blocks.decompress([&](std::size_t i) { return frames + i * blocks.stride; }, pixels))
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(pixels);
        if (fresh) {
            std::free(frames);
            std::free(pixels);
        }
    }
    std::size_t total = 0;
    for (const int c : blocks.compressed)
        total += std::size_t(c);
    state.counters["compressed"] = double(total) / double(length);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(length));
    std::free(reusedFrames);
    std::free(reusedPixels);
}

// The store's work by hand: the blocks written with writev to a new file of
// the store's folder, mapped, checked and decompressed, the file deleted;
// destinations reused, as the store's large buffers are.
void LZ4BlocksThroughFile(benchmark::State& state)
{
    const std::size_t length = photoLength();
    Blocks blocks;
    std::vector<char> frames(blocks.count * blocks.stride);
    char* pixels = static_cast<char*>(std::aligned_alloc(64, length));
    std::memset(pixels, 0, length);
    const QByteArray path = QFile::encodeName(ZVUndoStoreManager::sessionUndoFolder() + "/bench_lz4_blocks");
    for (auto _ : state) {
        blocks.compress(frames.data());
        std::vector<iovec> pieces(blocks.count);
        std::vector<std::size_t> offsets(blocks.count + 1, 0);
        for (std::size_t i = 0; i < blocks.count; ++i) {
            pieces[i] = {frames.data() + i * blocks.stride, std::size_t(blocks.compressed[i])};
            offsets[i + 1] = offsets[i] + pieces[i].iov_len;
        }
        const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool written = out >= 0;
        for (std::size_t next = 0; written && next < blocks.count; next += IOV_MAX) {
            const std::size_t count = std::min<std::size_t>(blocks.count - next, IOV_MAX);
            written = ::writev(out, pieces.data() + next, int(count)) == ssize_t(offsets[next + count] - offsets[next]);
        }
        if (out >= 0)
            ::close(out);
        const int in = written ? ::open(path.constData(), O_RDONLY | O_CLOEXEC) : -1;
        void* map = in >= 0 ? ::mmap(nullptr, offsets.back(), PROT_READ, MAP_PRIVATE, in, 0) : MAP_FAILED;
        bool intact = false;
        if (map != MAP_FAILED) {
            const char* file = static_cast<const char*>(map);
            intact = blocks.decompress([&](std::size_t i) { return file + offsets[i]; }, pixels);
            ::munmap(map, offsets.back());
        }
        if (in >= 0)
            ::close(in);
        ::unlink(path.constData());
        if (!intact) {
            state.SkipWithError("the block file could not be written or read back");
            break;
        }
        benchmark::DoNotOptimize(pixels);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(length));
    std::free(pixels);
}

BENCHMARK(PageOutPageIn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LZ4BlocksThroughFile)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ParallelLZ4Blocks)->ArgName("fresh")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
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
    const double throughFile = reporter.medianOf("LZ4BlocksThroughFile");
    const double reused = reporter.medianOf("ParallelLZ4Blocks/fresh:0");
    const double fresh = reporter.medianOf("ParallelLZ4Blocks/fresh:1");
    const double oneThread = reporter.medianOf("BareLZ4/fresh:0");
    std::printf("\nMedian ms ± standard deviation per page-out and page-in of a %zu x %zu layer (%s): %s\n", kSide,
                kSide, qPrintable(ZVUndoStoreFolder::fileSystemNameAtPath(QDir::tempPath())),
                reporter.describe("PageOutPageIn").c_str());
    std::printf("  LZ4 blocks on the same threads through a file of the folder: %s\n",
                reporter.describe("LZ4BlocksThroughFile").c_str());
    std::printf("  LZ4 blocks on the same threads in memory: reused destinations %s, fresh %s; one-thread LZ4 frame %s\n",
                reporter.describe("ParallelLZ4Blocks/fresh:0").c_str(),
                reporter.describe("ParallelLZ4Blocks/fresh:1").c_str(), reporter.describe("BareLZ4/fresh:0").c_str());
    if (paging > 0 && throughFile > 0)
        std::printf("  page-out + page-in / LZ4 blocks through a file on the same threads: %5.3f (target 1.3)\n",
                    paging / throughFile);
    if (paging > 0 && reused > 0)
        std::printf("  bound, no file: page-out + page-in / LZ4 blocks in memory, reused destinations: %5.3f\n",
                    paging / reused);
    if (paging > 0 && fresh > 0)
        std::printf("  bound, no file: page-out + page-in / LZ4 blocks in memory, fresh destinations:  %5.3f\n",
                    paging / fresh);
    if (paging > 0 && oneThread > 0)
        std::printf("  scaling figure, one-thread LZ4 frame calls / page-out + page-in: %.2fx\n", oneThread / paging);
    return 0;
}
