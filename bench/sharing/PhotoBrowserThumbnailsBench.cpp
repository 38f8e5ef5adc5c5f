// The photo browser's thumbnails of a folder of 100 photos of 4000 × 3000
// (JPEG at quality 90) on its queue of 8, timed until every thumbnail has
// reached the main thread, beside libjpeg-turbo decoding the same files at
// one eighth of their size in a task arena of 8 threads.

#include "GeneratedPhoto.h"
#include "GeneratedPhotoFiles.h"
#include "support/MedianTimesReporter.h"

#include "app/ZVImageThumbnailOperation.h"
#include "opensave/MappedFile.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVBrowserBrowserWindow.h"

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <csetjmp>

namespace {

constexpr int kFiles = 100;
constexpr std::size_t kWidth = 4000;
constexpr std::size_t kHeight = 3000;

const QStringList& files()
{
    // Static like the list of paths, so the folder lasts for the whole run and is removed with its
    // files at exit.
    static QTemporaryDir folder;
    static const QStringList paths = [] {
        QStringList made;
        const QString first = QDir(folder.path()).filePath(QStringLiteral("photo-0.jpg"));
        generatedphoto::writeJPEG(generatedphoto::photo(3, kWidth, kHeight), kWidth, kHeight, first);
        made.append(first);
        for (int i = 1; i < kFiles; ++i) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("photo-%1.jpg").arg(i));
            // One photo is encoded and then copied, which saves 99 encodings. The paths differ
            // while the contents are the same, so every file costs the same to decode.
            QFile::copy(first, path);
            made.append(path);
        }
        return made;
    }();
    return paths;
}

void ThumbnailsOnTheBrowserQueue(benchmark::State& state)
{
    // Made once outside the loop, so starting the queue is not part of an iteration.
    platform::OperationQueue queue(QStringLiteral("ZVBrowser thumbnails"), ZVBrowserBrowserWindow::ThumbnailQueueLimit);
    QObject context;
    for (auto _ : state) {
        // The callbacks hold arrived and loop by reference, so this body must not end before the
        // last one has run. Counting to kFiles ensures that: the 100th arrival is the one that
        // quits the loop.
        int arrived = 0;
        QEventLoop loop;
        for (const QString& path : files()) {
            queue.addOperation(ZVImageThumbnailOperation::operationWithURL(
                QUrl::fromLocalFile(path), QSizeF(ZVBrowserBrowserWindow::ThumbnailSide, ZVBrowserBrowserWindow::ThumbnailSide),
                &context, [&](const QImage& image) {
                    benchmark::DoNotOptimize(image.constBits());
                    if (++arrived == kFiles)
                        loop.quit();
                }));
        }
        loop.exec();
    }
}
// Real time, because the main thread mostly waits in its event loop while the queue works.
BENCHMARK(ThumbnailsOnTheBrowserQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

struct JumpingErrors {
    // Must stay the first member: the error handler gets a pointer to base and casts it back to
    // the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg-turbo at 1/8, straight into a buffer of the reduced size.
bool decodeAtOneEighth(const opensave::FileBytes bytes, std::vector<std::uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.base);
    // The library's default handler ends the process, and a handler must not return to the
    // decoder. The jump lands at setjmp below, which then yields 1.
    errors.base.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JumpingErrors*>(common->err)->jump, 1);
    };
    jpeg_create_decompress(&info);
    // Yields 0 when first reached, and has to be set before the calls that may report a bad file.
    // pixels belongs to the caller, so the jump skips no destructor of it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Reads the bytes in place, so the file must stay mapped until decoding ends.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, which fills in defaults, and before decompression starts,
    // which fixes the output size. 4000 × 3000 becomes 500 × 375, or 750000 bytes at four a pixel.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    pixels.resize(std::size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        // output_scanline moves on as lines are read, so it serves both as the loop's counter and
        // as the index of the next row.
        JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

void LibJPEGTurboAtOneEighthInAnArenaOf8(benchmark::State& state)
{
    tbb::task_arena arena(8);
    for (auto _ : state) {
        arena.execute([] {
            tbb::parallel_for(0, kFiles, [](int i) {
                // Each file has its own mapping and its own pixel buffer, so tasks share nothing
                // but the list of paths, which is complete before the benchmarks run.
                opensave::MappedFile file;
                std::vector<std::uint8_t> pixels;
                if (file.open(files()[i]))
                    benchmark::DoNotOptimize(decodeAtOneEighth(file.bytes(), pixels));
            });
        });
    }
}
BENCHMARK(LibJPEGTurboAtOneEighthInAnArenaOf8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Writes the photos before any timing starts; otherwise the first benchmark to ask for them
    // would pay for it.
    files();
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    reporter.printRatio("100 JPEG 4000 x 3000 thumbnails, 8 threads", "ThumbnailsOnTheBrowserQueue",
                        "LibJPEGTurboAtOneEighthInAnArenaOf8");
    return 0;
}
