// Opening a generated 6000 × 4000 JPEG and PNG through the file manager,
// timed until the delegate holds the pixels, and through a document's image
// model, timed until the layer's pixels are in the document; the JPEG's quick
// open as a drop makes it, timed until a new layer holds the pixels; beside decoding
// the same files into four-channel buffers with libjpeg-turbo and libpng
// alone (each from the file, into new memory, as the file manager does). The
// ratios of the median times are printed after the runs.

#include "document/IMMagickWandOpenSave.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "opensave/ZVOS_FileManager.h"

#include "opensave/GeneratedPhoto.h"
#include "opensave/GeneratedPhotoFiles.h"
#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

struct Files {
    QTemporaryDir folder;
    QString jpeg;
    QString png;
};

Files& files()
{
    // The lambda runs on the first call and later calls return the same paths. main makes that
    // first call before the runs, so encoding the photo is not timed.
    static Files* made = [] {
        auto* result = new Files;
        const std::vector<std::uint8_t> rgb = generatedphoto::photo(3);
        result->jpeg = result->folder.filePath(QStringLiteral("photo.jpg"));
        result->png = result->folder.filePath(QStringLiteral("photo.png"));
        generatedphoto::writeJPEG(rgb, kWidth, kHeight, result->jpeg);
        generatedphoto::writePNG(rgb, kWidth, kHeight, result->png);
        return result;
    }();
    return *made;
}

// Takes the pixels and lets them go when the next open begins.
class HoldingDelegate : public ZVOS_OpenSaveDelegate {
public:
    // Keeps the pixels alive after the open returns, until the timed loop resets it.
    ZVOS_PixelsBuffer held;

    LoadAnswer ZVOS_LoadImageWith_width(std::uint64_t, std::uint64_t, std::uint64_t, ZVOS_PixelsBuffer pixelsBuffer,
                                        const QByteArray&, const QVariantMap&, bool, bool) override
    {
        // Taking over the buffer costs no copy, so the measured time is the open's alone.
        held = std::move(pixelsBuffer);
        return std::nullopt;
    }
    // Needed to complete the interface; the benchmarks here open a JPEG and a PNG, and PDF pixels
    // would be dropped.
    LoadAnswer ZVOS_LoadNewPDFImageWith_size(platform::Size, float, int, std::uint32_t, ZVOS_PixelsBuffer,
                                             const QVariantMap&, const QString&) override
    {
        return std::nullopt;
    }
};

// Times one open per iteration, each with a new file manager, up to the moment the delegate holds
// the pixels.
void openThroughFileManager(benchmark::State& state, const QString& path)
{
    HoldingDelegate delegate;
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto _ : state) {
        // Freed inside the timed loop, as the bare decoders do with theirs, so both sides of the
        // ratio pay for it and two images are not held at once.
        delegate.held.reset();
        auto manager = ZVOS_FileManager::initWithDelegate(&delegate);
        // A result that tests true means failure here, the opposite of
        // IMMagickWandOpenSave::openFileAtURL, which gives true on success.
        if (manager->openFileAtURL(url)) {
            // SkipWithError only marks the run as failed; the return is what keeps the rest of the
            // body from executing.
            state.SkipWithError("the open failed");
            return;
        }
        manager->cleanupOpenSaveManagers();
        benchmark::DoNotOptimize(delegate.held.get());
    }
}

void OpenJPEG(benchmark::State& state) { openThroughFileManager(state, files().jpeg); }
void OpenPNG(benchmark::State& state) { openThroughFileManager(state, files().png); }

// The whole open of a document's image model: the previous tree goes when the
// next open replaces it, as the bare decoders free their last buffer.
void openIntoDocument(benchmark::State& state, const QString& path)
{
    IMMagickWand model;
    IMMagickWandOpenSave openSave(model);
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto _ : state) {
        platform::Error error;
        // The open counts as good only with exactly one layer in the tree, which also guarantees
        // that front() below has an element.
        if (!openSave.openFileAtURL(url, QString(), &error) || !model.rootLayer()
            || model.rootLayer()->sublayers().size() != 1) {
            state.SkipWithError("the open failed");
            return;
        }
        const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.rootLayer()->sublayers().front());
        benchmark::DoNotOptimize(layer->layerPixelsHolder()->_imageBuffer()->bytes());
    }
}

void OpenJPEGIntoDocument(benchmark::State& state) { openIntoDocument(state, files().jpeg); }

// The quick open's pixels made a layer, as a dropped file becomes one.
class LayerMakingDelegate : public ZVOS_QuickOpenProtocol {
public:
    void ZVOSF_QO_ProcessInfo_bytesBuffer(ZVOS_PixelsBuffer bytes, std::uint32_t width, std::uint32_t height,
                                          std::size_t rowBytes, const QByteArray&, bool) override
    {
        // release() gives up the pixels without freeing them, so the memory is handed on with the
        // pointer and rowBytes tells the new buffer how far apart its rows are.
        buffer = ZVImageBuffer::initWithPixelsData(bytes.release(), width, height, rowBytes);
    }
    // Set by the callback and moved on into the layer by the loop below. Null after an open means
    // that no pixels were delivered.
    std::shared_ptr<ZVImageBuffer> buffer;
};

void QuickOpenJPEGIntoLayer(benchmark::State& state)
{
    // Supplies just the working colour space. The layer made below stands alone and is not put
    // into this model.
    const IMMagickWand model;
    const QUrl url = QUrl::fromLocalFile(files().jpeg);
    LayerMakingDelegate delegate;
    IMBitmapLayer::Pointer layer;
    for (auto _ : state) {
        // Lets go of the previous layer before the next open, inside the timing, to match the held
        // buffer of the bare decoder.
        layer.reset();
        const std::unique_ptr<ZVOS_FileManager> manager = ZVOS_FileManager::initQuickOpenWithDelegate(&delegate);
        // As with openFileAtURL of the file manager, a result that tests true is a failure. The
        // buffer is tested too, for an open that reports nothing but delivers no pixels.
        if (manager->QuickOpenImageAtPath(url, model.workingColorSpace()) || !delegate.buffer) {
            state.SkipWithError("the quick open failed");
            return;
        }
        layer = IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(std::move(delegate.buffer)), QStringLiteral("photo"));
        benchmark::DoNotOptimize(layer->layerPixelsHolder()->_imageBuffer()->bytes());
    }
}
void OpenPNGIntoDocument(benchmark::State& state) { openIntoDocument(state, files().png); }

// The bare JPEG baseline: file opening, allocation, decoding and freeing the previous buffer are
// all inside the loop, as they are for the file manager.
void DecodeJPEGWithLibJPEG(benchmark::State& state)
{
    const QByteArray path = files().jpeg.toLocal8Bit();
    ZVOS_PixelsBuffer held;
    for (auto _ : state) {
        held.reset();
        FILE* file = std::fopen(path.constData(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        // A libjpeg-turbo extension that writes four bytes a pixel with opaque alpha. It belongs
        // between jpeg_read_header, which sets a default output space, and jpeg_start_decompress,
        // which fixes the choice.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        // output_width and output_height are filled in by jpeg_start_decompress. For the photo a
        // row is 24,000 bytes and the whole buffer 96,000,000.
        const std::size_t rowBytes = info.output_width * 4;
        // malloc does not clear the block, so the baseline is not charged for an extra pass over
        // the pixels.
        held.reset(static_cast<std::uint8_t*>(std::malloc(rowBytes * info.output_height)));
        // A read may deliver fewer rows than asked for. output_scanline advances by the rows
        // delivered, so the row pointers are worked out afresh from it on each pass.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[16];
            // Clamped so that no row pointer goes past the buffer's end; 4000 rows divide into 250
            // requests of 16.
            const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
            for (JDIMENSION row = 0; row < count; ++row)
                rows[row] = held.get() + (info.output_scanline + row) * rowBytes;
            jpeg_read_scanlines(&info, rows, count);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(held.get());
    }
}

void DecodePNGWithLibPNG(benchmark::State& state)
{
    const QByteArray path = files().png.toLocal8Bit();
    ZVOS_PixelsBuffer held;
    // Sized once, outside the timing, for the height of the generated PNG; the loop below fills
    // one entry per image row.
    std::vector<png_bytep> rows(kHeight);
    for (auto _ : state) {
        held.reset();
        FILE* file = std::fopen(path.constData(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_read_info(png, info);
        // Both transforms have to be requested after png_read_info and before
        // png_read_update_info. Together they turn an RGB pixel 10, 20, 30 into the bytes 30, 20,
        // 10, 255.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        const std::size_t width = png_get_image_width(png, info);
        const std::size_t height = png_get_image_height(png, info);
        held.reset(static_cast<std::uint8_t*>(std::malloc(width * 4 * height)));
        // png_read_image takes a pointer for each row; these all point into the one block, so the
        // result is packed like the JPEG baseline's.
        for (std::size_t y = 0; y < height; ++y)
            rows[y] = held.get() + y * width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        benchmark::DoNotOptimize(held.get());
    }
}

// An odd count, so the median is a time that was really measured.
constexpr int kRepeats = 7;

// No iteration count is set, so the library chooses one. Real time is wall-clock time, which also
// covers work done on other threads.
BENCHMARK(OpenJPEG)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(OpenJPEGIntoDocument)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(QuickOpenJPEGIntoLayer)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(DecodeJPEGWithLibJPEG)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(OpenPNG)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(OpenPNGIntoDocument)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();
BENCHMARK(DecodePNGWithLibPNG)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->UseRealTime();

void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (ours / bare decoder; target 1.15 or less)\n");
    // The slash ends the benchmark's name: the full name goes on as OpenJPEG/repeats:7, so
    // "OpenJPEG/" does not also match the start of OpenJPEGIntoDocument. "OpenPNG/" works the same
    // way.
    reporter.printRatio("JPEG 6000 x 4000, file manager       ", "OpenJPEG/", "DecodeJPEGWithLibJPEG");
    reporter.printRatio("JPEG 6000 x 4000, pixels in document ", "OpenJPEGIntoDocument", "DecodeJPEGWithLibJPEG");
    reporter.printRatio("JPEG 6000 x 4000, quick open to layer", "QuickOpenJPEGIntoLayer", "DecodeJPEGWithLibJPEG");
    reporter.printRatio("PNG 6000 x 4000, file manager        ", "OpenPNG/", "DecodePNGWithLibPNG");
    reporter.printRatio("PNG 6000 x 4000, pixels in document  ", "OpenPNGIntoDocument", "DecodePNGWithLibPNG");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Repetitions of the cases take turns, so that a change in the machine's
    // load between two cases does not show as their ratio.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // A copy with room for one more entry; Initialize also removes the flags it recognises from
    // the array it is given.
    std::vector<char*> arguments(argv, argv + argc);
    // Placed after the program name and ahead of the user's arguments. Flags are read in order, so
    // the same flag on the command line still overrides this one.
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    // Generates and encodes the photo now, so that the first benchmark to ask for a path does not
    // carry that work.
    files();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
