// Saving and opening a generated 20-layer 4000 × 3000 layered document
// through the image model's open/save side, with the layer chunks timed apart
// from the preview, beside zstd alone compressing and decompressing the same
// packed pixels in the same bands at the same level on the same 8 threads:
// the format's physical limit. The file is written to /dev/shm when there is
// one. Before the runs, a child process saves the document once and reports
// its peak resident memory during the save.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "document/IMMagickWandOpenSave.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "opensave/ZVMFormat.h"
#include "render/ZVRenderer.h"

#include "GeneratedLayers.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace zvm = opensave::zvm;

constexpr int kLayers = 20;
constexpr std::size_t kWidth = 4000;
constexpr std::size_t kHeight = 3000;
// Each repetition is a single iteration, so the medians are taken over three complete saves or
// opens.
constexpr int kRepeats = 3;

// The generated document together with the place it is saved to. `path` is built from `folder`, so
// `folder` has to stay declared first.
struct Fixture : generatedlayers::GeneratedDocument {
    QTemporaryDir folder{generatedlayers::benchFolderTemplate("zvm-bench")};
    QString path = QDir(folder.path()).filePath(QStringLiteral("bench.zvm"));

    Fixture() : GeneratedDocument(kLayers, kWidth, kHeight) {}

    // Writes over the same file on each call. The file left by the last save is the one
    // OpenLayered reads.
    bool save()
    {
        platform::Error error;
        return openSave->ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path), QStringLiteral("com.zanvora.zvm"), "ZVM", &error);
    }
};

// Built on the first call and then shared, so a process pays for the 20 layers once. The child of
// reportSavePeakMemory builds its own, since the parent has not called this before the fork.
Fixture& fixture()
{
    static Fixture made;
    return made;
}

// The zstd loops run over one flat index of this many bands: index / perLayer is the layer and
// index % perLayer the band inside it.
std::size_t bandCountOfDocument() { return std::size_t(kLayers) * zvm::bandCount(kHeight); }

void SaveLayeredLayerChunks(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.save())
            state.SkipWithError("save failed");
        // Registered with UseManualTime, so this value is the reported time and the rest of the
        // save does not enter it. The preview's time goes out beside it as a counter.
        state.SetIterationTime(zvm::lastWriteTimings().layerChunks);
        state.counters["preview_s"] = zvm::lastWriteTimings().preview;
    }
}

void SaveLayeredWhole(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.save())
            state.SkipWithError("save failed");
    }
    state.counters["file_MB"] = double(QFileInfo(f.path).size()) / 1e6;
}

void OpenLayered(benchmark::State& state)
{
    Fixture& f = fixture();
    // When a filter leaves out the save benchmarks, no file exists yet; it is then made here,
    // before the timed loop.
    if (!QFileInfo::exists(f.path))
        f.save();
    for (auto _ : state) {
        // A new model for each iteration, so building it and freeing the opened layers count
        // towards the time.
        IMMagickWand model;
        IMMagickWandOpenSave openSave(model);
        platform::Error error;
        if (!openSave.openFileAtURL(QUrl::fromLocalFile(f.path), QStringLiteral("ZVM"), &error))
            state.SkipWithError("open failed");
    }
}

// zstd alone: the same bands of packed rows, the same level, 8 threads.
// Each band's output allocated once, outside the timed loops.
struct Bands {
    std::vector<std::unique_ptr<std::uint8_t[]>> compressed;
    // The compressed length of each band, by the same index as `compressed`, whose blocks are
    // larger than their contents.
    std::vector<std::size_t> sizes;
};

// Shared by the two zstd benchmarks: ZstdCompressLimit fills it and ZstdDecompressLimit reads it,
// so compression has to run earlier in the same process.
Bands& compressedBands()
{
    static Bands bands;
    return bands;
}

// Caps the zstd loops at kWorkerThreads threads, however many cores the machine has.
tbb::task_arena& arena()
{
    static tbb::task_arena eight(zvm::kWorkerThreads);
    return eight;
}

void ZstdCompressLimit(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::size_t perLayer = zvm::bandCount(kHeight);
    Bands& bands = compressedBands();
    // The largest output a full band can need. A shorter last band fits as well, so one size
    // serves every block.
    const std::size_t bound = ZSTD_compressBound(zvm::kBandRows * kWidth * 4);
    bands.compressed.clear();
    for (std::size_t i = 0; i < bandCountOfDocument(); ++i) {
        bands.compressed.emplace_back(new std::uint8_t[bound]);
        // Writing to the block makes its pages resident now, so page faults do not show up in the
        // compression time.
        std::memset(bands.compressed.back().get(), 0, bound);
    }
    bands.sizes.assign(bandCountOfDocument(), 0);
    // A context is created when a thread first calls local() and is reused for its later bands.
    // The container holds bare pointers, so the contexts are freed by hand after the loop.
    tbb::enumerable_thread_specific<ZSTD_CCtx*> contexts([] { return ZSTD_createCCtx(); });
    for (auto _ : state) {
        arena().execute([&] {
            tbb::parallel_for(std::size_t(0), bands.compressed.size(), [&](std::size_t index) {
                const ZVImageBuffer& buffer = *f.buffers[index / perLayer];
                const std::size_t first = (index % perLayer) * zvm::kBandRows;
                // The last band of a layer takes what is left. If a band had 256 rows, band 11
                // would start at row 2816 and hold 184.
                const std::size_t rows = std::min(zvm::kBandRows, kHeight - first);
                const std::size_t bytes = rows * kWidth * 4;
                // The band is read as one run of bytes, so the buffer's rows must be packed:
                // rowBytes() equal to kWidth * 4.
                bands.sizes[index] = ZSTD_compressCCtx(
                    contexts.local(), bands.compressed[index].get(), bound,
                    static_cast<const std::uint8_t*>(buffer.bytes()) + first * buffer.rowBytes(), bytes,
                    zvm::kCompressionLevel);
            });
        });
    }
    for (ZSTD_CCtx* context : contexts)
        ZSTD_freeCCtx(context);
}

void ZstdDecompressLimit(benchmark::State& state)
{
    Bands& bands = compressedBands();
    const std::size_t perLayer = zvm::bandCount(kHeight);
    // Zero-filled before the timing starts, so the pages are already resident: 20 layers of
    // 48,000,000 bytes each.
    std::vector<std::vector<std::uint8_t>> layers(kLayers, std::vector<std::uint8_t>(kWidth * kHeight * 4));
    tbb::enumerable_thread_specific<ZSTD_DCtx*> contexts([] { return ZSTD_createDCtx(); });
    for (auto _ : state) {
        arena().execute([&] {
            tbb::parallel_for(std::size_t(0), bands.compressed.size(), [&](std::size_t index) {
                const std::size_t first = (index % perLayer) * zvm::kBandRows;
                const std::size_t rows = std::min(zvm::kBandRows, kHeight - first);
                // Each band lands in its own row range of its own layer, so the threads need no
                // lock.
                ZSTD_decompressDCtx(contexts.local(), layers[index / perLayer].data() + first * kWidth * 4,
                                    rows * kWidth * 4, bands.compressed[index].get(), bands.sizes[index]);
            });
        });
    }
    for (ZSTD_DCtx* context : contexts)
        ZSTD_freeDCtx(context);
}

// The registration order matters: ZstdCompressLimit comes before ZstdDecompressLimit, which uses
// its output.
BENCHMARK(SaveLayeredLayerChunks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeats)->UseManualTime();
BENCHMARK(ZstdCompressLimit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(SaveLayeredWhole)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(OpenLayered)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(ZstdDecompressLimit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepeats)->UseRealTime();

// Returns the number after `field` on the first line that starts with it, or -1 if there is none.
// `field` includes the colon: for "VmRSS:   1234 kB", stol skips the blanks, stops at the unit and
// gives 1234.
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

// In a child process, so the benchmarks' own allocations do not count: the
// peak resident memory reached while saving, from the resident memory just
// before (the document's pixels are resident by then).
void reportSavePeakMemory(int argc, char** argv)
{
    // fork carries over only the calling thread, so this runs before the parent has created an
    // application or started worker threads.
    const pid_t child = fork();
    if (child == 0) {
        QCoreApplication application(argc, argv);
        Fixture& f = fixture();
        // Writing 5 to clear_refs sets VmHWM back to the current resident size, so the next
        // reading is the peak of the step in between.
        const auto clearPeak = [] {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        };
        // The flattened image alone, as the save makes it first.
        clearPeak();
        const long beforeFlattening = statusKilobytes("VmRSS:");
        // The result is dropped at once, so this reference to the flattened image is gone before
        // the save's own baseline is read.
        f.model->pixelHolderForSaveOperation().reset();
        const long flatteningPeak = statusKilobytes("VmHWM:");
        clearPeak();
        const long before = statusKilobytes("VmRSS:");
        const bool saved = f.save();
        const long peak = statusKilobytes("VmHWM:");
        // These three are the figures the growth is set against, in MiB. The canvas is 4000 × 4 ×
        // 3000 bytes, about 45.8 MiB; with packed rows the 20 layers come to about 915.5 MiB.
        const double pixels = double(kLayers) * double(f.buffers.front()->rowBytes() * kHeight) / 1048576.0;
        const double canvas = double(kWidth * 4 * kHeight) / 1048576.0;
        const double bands = 2.0 * zvm::kWorkerThreads * double(ZSTD_compressBound(zvm::kBandRows * kWidth * 4)) / 1048576.0;
        std::printf("Saving to %s\n", qPrintable(f.folder.path()));
        std::printf("Save peak memory%s: VmHWM %.0f MiB, resident before the save %.0f MiB (document pixels %.0f MiB)\n",
                    saved ? "" : " (save failed)", peak / 1024.0, before / 1024.0, pixels);
        std::printf("  growth during the save %.0f MiB; allowance one canvas image %.0f MiB + two bands per worker "
                    "%.0f MiB = %.0f MiB\n",
                    (peak - before) / 1024.0, canvas, bands, canvas + bands);
        std::printf("  of which making the flattened image alone reaches %.0f MiB\n",
                    (flatteningPeak - beforeFlattening) / 1024.0);
        // _exit does not flush stdio buffers, so the report would be lost without this when stdout
        // is a pipe or a file.
        std::fflush(stdout);
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    // Waiting keeps the child's load out of the benchmarks and its report ahead of theirs.
    waitpid(child, &status, 0);
}

void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (ours / zstd alone on 8 threads; target 1.3 or less for the layer chunks)\n");
    reporter.printRatio("save, layer chunks / compression ", "SaveLayeredLayerChunks", "ZstdCompressLimit");
    reporter.printRatio("open, whole file / decompression ", "OpenLayered", "ZstdDecompressLimit");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to stay first: the child makes its own QCoreApplication, and a process may have only
    // one.
    reportSavePeakMemory(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
