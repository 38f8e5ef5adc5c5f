// Saving a generated 6000 × 4000 document to PNG and JPEG through the image
// model's save entry, timed from the call to the renamed file (flattening,
// metadata, encoding and the syncs included), beside libpng and libjpeg-turbo
// alone writing the same pixels with the same settings to a file in the same
// folder followed by a sync. PNG: zlib level 6, adaptive choice among all
// filters, no alpha. JPEG: quality 90, colour at full resolution, no Huffman
// optimisation, the integer DCT. The ratios of the median times are printed
// after the runs.

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"

#include "opensave/GeneratedPhotoDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include <benchmark/benchmark.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

// Owns the pixels and the document made from them; the bare encoders read the vector directly,
// four bytes to a pixel.
struct Fixture {
    QTemporaryDir folder;
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<ZVDocument> document;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

// Built on the first call and never deleted, so the document is not torn down after main has
// ended.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        fixture->rgba = generatedphoto::photo(4);
        fixture->document = generatedphoto::documentOf(fixture->rgba);
        // The save entry is given its JPEG quality through this setting, so it must be stored
        // before the first save. The bare encoder is given its 90 separately, and the two must be
        // changed together.
        platform::UserDefaults::standardUserDefaults().setFloat(90, QStringLiteral("save_lastJpegQuality"));
        return fixture;
    }();
    return *made;
}

void saveThroughEntry(benchmark::State& state, const char* name, const char* uti, const char* format)
{
    Fixture& files = fixture();
    IMMagickWandOpenSave& side = files.document->magickWandOpenSave();
    // The name is the same in each pass, so every save after the first replaces an existing file.
    const QUrl url = QUrl::fromLocalFile(files.path(name));
    for (auto _ : state) {
        // Lent for one save and taken back below, inside the timing.
        side.setZVDocumentToUse(files.document.get());
        platform::Error error;
        if (!side.ZVOSF_SaveFileAtURL(url, QString::fromLatin1(uti), format, &error))
            state.SkipWithError(error.localizedDescription().toStdString().c_str());
        side.setZVDocumentToUse(nullptr);
    }
}

// The order matters: fflush hands the stdio buffer to the system, fsync then forces it to the
// disk, and fclose comes last because the descriptor is invalid after it.
void syncAndClose(FILE* file)
{
    std::fflush(file);
    ::fsync(fileno(file));
    std::fclose(file);
}

void writeWithLibPNG(benchmark::State& state)
{
    Fixture& files = fixture();
    const QByteArray path = QFile::encodeName(files.path("bare.png"));
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        // Level and filters are set before any image data is written, so they hold for every row.
        png_set_compression_level(png, 6);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        // Declares three channels for the file, although the rows in memory have four bytes to a
        // pixel.
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                     PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        // Makes libpng drop the fourth byte of each pixel. It must follow png_write_info, since
        // the header has to describe the file and not the rows in memory. The filler value has no
        // effect when writing.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        // The rows are packed, so row 1 begins at byte 24,000.
        for (std::size_t y = 0; y < kHeight; ++y)
            png_write_row(png, &files.rgba[y * kWidth * 4]);
        png_write_end(png, nullptr);
        // This frees libpng's structures but leaves the FILE open for the sync.
        png_destroy_write_struct(&png, &info);
        syncAndClose(file);
    }
}

void writeWithLibJPEG(benchmark::State& state)
{
    Fixture& files = fixture();
    const QByteArray path = QFile::encodeName(files.path("bare.jpg"));
    for (auto _ : state) {
        FILE* file = std::fopen(path.constData(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        // The error handler must be in place before the compressor is created, because creating it
        // can already report an error.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = kWidth;
        info.image_height = kHeight;
        info.input_components = 4;
        // The libjpeg-turbo layout of four bytes to a pixel, the last one ignored. It lets the
        // encoder read the rows without a copy.
        info.in_color_space = JCS_EXT_RGBX;
        // Needs the input colour space set above and fills in all the other parameters, so the
        // choices below must come after it or they would be overwritten.
        jpeg_set_defaults(&info);
        // TRUE keeps the quantisation values within the 8-bit range of baseline JPEG.
        jpeg_set_quality(&info, 90, TRUE);
        // The defaults sample brightness 2 × 2 against the colours, which halves the colour
        // resolution both ways. Factors of 1 throughout keep it whole.
        for (int component = 0; component < info.num_components; ++component)
            info.comp_info[component].h_samp_factor = info.comp_info[component].v_samp_factor = 1;
        info.optimize_coding = FALSE;
        info.dct_method = JDCT_ISLOW;
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its
        // own and ends after row 3,999.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &files.rgba[std::size_t(info.next_scanline) * kWidth * 4];
            jpeg_write_scanlines(&info, &row, 1);
        }
        // Writes out what the encoder still holds, so it must come before the sync.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        syncAndClose(file);
    }
}

void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (our save entry / bare encoder; target 1.15 or less)\n");
    reporter.printRatio("PNG 6000 x 4000 ", "SavePNGThroughSaveEntry", "WritePNGWithLibPNG");
    reporter.printRatio("JPEG 6000 x 4000", "SaveJPEGThroughSaveEntry", "WriteJPEGWithLibJPEG");
}

} // namespace

int main(int argc, char** argv)
{
    // Declared ahead of the application and the fixture, so it is in place before the JPEG quality
    // is stored in the settings.
    const zvbench::IsolatedSettings settings;
    QApplication application(argc, argv);
    const auto repeat = [](benchmark::internal::Benchmark* benchmark) { zvbench::wholeRuns(benchmark, 5); };
    repeat(benchmark::RegisterBenchmark("SavePNGThroughSaveEntry", [](benchmark::State& state) {
        saveThroughEntry(state, "ours.png", "public.png", "PNG");
    }));
    repeat(benchmark::RegisterBenchmark("WritePNGWithLibPNG", writeWithLibPNG));
    repeat(benchmark::RegisterBenchmark("SaveJPEGThroughSaveEntry", [](benchmark::State& state) {
        saveThroughEntry(state, "ours.jpg", "public.jpeg", "JPG");
    }));
    repeat(benchmark::RegisterBenchmark("WriteJPEGWithLibJPEG", writeWithLibJPEG));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Called here so that making the picture and the document falls before the first run, and only
    // once the arguments are accepted.
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
