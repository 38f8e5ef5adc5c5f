// Saving the generated 20-layer 4000 × 3000 document as a Photoshop file
// (PackBits), timed from the call to the renamed file on 8 threads, beside
// a bare PackBits encode of the same straight planes on the same 8 threads
// written to a file in the same folder (the format's physical limit), and
// our layered-format save of the same document.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "GeneratedLayers.h"
#include "document/IMMagickWandOpenSave.h"
#include "imagelib/Premultiply.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "opensave/PSDFormat.h"
#include "render/ZVRenderer.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The document holds 20 × 4000 × 3000 × 4 = 960,000,000 bytes of pixels, which the bare encode
// handles as 80 planes of 12,000,000 bytes.
constexpr int kLayers = 20;
constexpr std::size_t kWidth = 4000;
constexpr std::size_t kHeight = 3000;
constexpr int kThreads = 8;

// One arena serves the saves and the bare encode, so both work under the same limit. Its eight
// places include the calling thread.
tbb::task_arena& arena()
{
    static tbb::task_arena eight(kThreads);
    return eight;
}

struct Fixture : generatedlayers::GeneratedDocument {
    QTemporaryDir folder{generatedlayers::benchFolderTemplate("psd-bench")};

    Fixture() : GeneratedDocument(kLayers, kWidth, kHeight) {}

    QString path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }

    // Saves under the given format name and reports only whether it worked; the error's text is
    // dropped.
    bool save(const char* format, const char* name)
    {
        platform::Error error;
        bool saved = false;
        // Parallel work that the save starts inside execute runs in this arena. execute returns
        // once the lambda is done, so the result can be captured by reference.
        arena().execute([&] {
            saved = openSave->ZVOSF_SaveFileAtURL(QUrl::fromLocalFile(path(name)), QString(), format, &error);
        });
        return saved;
    }
};

// Made on the first call, which the benchmarks place ahead of their loops, so generating the
// layers is not timed. Being a plain static object it is destroyed at exit, and its temporary
// folder goes with it.
Fixture& fixture()
{
    static Fixture made;
    return made;
}

void SavePSD(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.save("PSD", "bench.psd"))
            state.SkipWithError("save failed");
    }
    // Read after the loop, so looking up the size costs no measured time. The unit is 1,000,000
    // bytes.
    state.counters["file_MB"] = double(QFileInfo(f.path("bench.psd")).size()) / 1e6;
}

void SaveZVM(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.save("ZVM", "bench.zvm"))
            state.SkipWithError("save failed");
    }
    state.counters["file_MB"] = double(QFileInfo(f.path("bench.zvm")).size()) / 1e6;
}

// The straight planes made once, outside the timing; then each plane's rows
// encoded in parallel and the planes written one after another.
void PackBitsLimit(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<std::vector<std::uint8_t>> planes;
    for (const ZVImageBuffer::Pointer& buffer : f.buffers) {
        std::vector<std::uint8_t> straight(kWidth * kHeight * 4);
        // The source rows may be longer than their pixels, so the buffer's own row length is
        // passed. The result is packed at 16,000 bytes a row, which the plain indexing below
        // relies on.
        imagelib::unpremultiply(imagelib::BufferDescription{buffer->bytes(), kHeight, kWidth, buffer->rowBytes()},
                                imagelib::BufferDescription{straight.data(), kHeight, kWidth, kWidth * 4});
        // Splits the interleaved pixels into one plane for each channel, as PackBits finds runs
        // only among neighbouring bytes.
        for (int channel = 0; channel < 4; ++channel) {
            std::vector<std::uint8_t> plane(kWidth * kHeight);
            for (std::size_t index = 0; index < kWidth * kHeight; ++index)
                plane[index] = straight[index * 4 + std::size_t(channel)];
            planes.push_back(std::move(plane));
        }
    }
    const QByteArray path = QFile::encodeName(f.path("limit.bin"));
    // One output vector for each row, kept across planes and passes: clear() leaves the capacity,
    // so later planes seldom need to allocate.
    std::vector<std::vector<std::uint8_t>> rows(kHeight);
    for (auto _ : state) {
        // Truncating makes each pass begin with an empty file.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (const std::vector<std::uint8_t>& plane : planes) {
            arena().execute([&] {
                // Each task writes only the vector of its own row, so no lock is needed.
                tbb::parallel_for(std::size_t(0), kHeight, [&](std::size_t y) {
                    rows[y].clear();
                    opensave::psd::packBitsRow(plane.data() + y * kWidth, kWidth, rows[y]);
                });
            });
            // Rows finish encoding in any order, so writing waits until execute has returned and
            // then goes from top to bottom.
            for (const std::vector<std::uint8_t>& row : rows)
                if (::write(fd, row.data(), row.size()) < 0)
                    state.SkipWithError("write failed");
        }
        ::fsync(fd);
        ::close(fd);
    }
}

// One save for each run, rather than as many as the library would choose to fill its minimum time.
// Real time also counts the wait for the disk and for the worker threads.
BENCHMARK(SavePSD)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PackBitsLimit)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(SaveZVM)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatios of median times (target 1.5 or less for the Photoshop save)\n");
    // The last two arguments are the names of the functions registered above, first the numerator
    // and then the denominator.
    reporter.printRatio("Photoshop save / PackBits alone  ", "SavePSD", "PackBitsLimit");
    reporter.printRatio("Photoshop save / layered save    ", "SavePSD", "SaveZVM");
    return 0;
}
