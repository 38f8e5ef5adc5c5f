// The Export sheet's estimate writes of a generated 6000 × 4000 export image:
// JPEG at quality 85 and PNG, each launched as the sheet launches it and
// timed from the launch to the size shown, the file written on the
// estimate's own thread through the export provider. Beside them
// libjpeg-turbo and libpng encode the same RGBA bytes from memory with the
// writers' settings into files in the same folder, on one thread. Neither
// side syncs: the estimate's files are scratch files, copied durably to
// their place by the export. The ratios of the median times are printed
// after the runs.

#include "controls/UmbraButton.h"
#include "controls/ZVTabView.h"
#include "controls/ZVTabbedView.h"
#include "controls/ZVTabbedViewButton.h"
#include "document/ZVDocument.h"
#include "document/ZVSavePanelController.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"

#include "opensave/GeneratedPhotoDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

struct Fixture {
    QTemporaryDir folder;
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<ZVSavePanelController> controller = std::make_shared<ZVSavePanelController>();
    std::shared_ptr<ZVDocument> document;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

Fixture& fixture()
{
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        fixture->rgba = generatedphoto::photo(4);
        ZVDocumentCollaborators collaborators;
        collaborators.makeSavePanelController = [fixture](ZVDocument&) { return fixture->controller; };
        ZVDocument::setCollaborators(std::move(collaborators));
        fixture->document = generatedphoto::documentOf(fixture->rgba);
        return fixture;
    }();
    return *made;
}

// Waits until the process's other threads have gone quiet: the sheet's
// opening renders the export image in parallel, and a tab is chosen long
// after that work ends, not while its threads still take the processors.
// Both sides wait the same way before each run.
void settle()
{
    const auto processTime = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    for (int round = 0; round < 200; ++round) {
        const double before = processTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (processTime() - before < 0.5)
            return;
    }
}

// Each run is a fresh export opened on the Other tab, which writes nothing;
// the timed part is the choice of the tab: its launch, the write on the
// estimate's thread and the size reaching the sheet.
void estimate(benchmark::State& state, int tag)
{
    Fixture& bench = fixture();
    ZVSavePanelController& controller = *bench.controller;
    for (auto _ : state) {
        state.PauseTiming();
        platform::UserDefaults::standardUserDefaults().setInteger(ZVSavePanelController::ExportOther,
                                                                   QStringLiteral("_export_lastUsedTypeTag"));
        bench.document->menu_file_export();
        controller.waitForExportCalculations();
        const int written = controller.exportFilesWritten();
        settle();
        state.ResumeTiming();
        controller.exportTabbedView()->setSelectedTag(tag);
        controller.waitForExportCalculations();
        state.PauseTiming();
        if (controller.exportFilesWritten() != written + 1)
            state.SkipWithError("the estimate wrote nothing");
        controller.export_action_cancel(controller.exportCancelButton());
        controller.waitForExportCalculations();
        state.ResumeTiming();
    }
}

// The JPEG writer's settings below 0.9: 4:2:0, no optimised tables, the
// slow integer transform, the alpha byte skipped.
void encodeWithLibjpeg(benchmark::State& state)
{
    Fixture& bench = fixture();
    const QString path = bench.path("peer.jpg");
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = JDIMENSION(kWidth);
        info.image_height = JDIMENSION(kHeight);
        info.input_components = 4;
        info.in_color_space = JCS_EXT_RGBX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 85, TRUE);
        info.optimize_coding = FALSE;
        info.dct_method = JDCT_ISLOW;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = bench.rgba.data() + std::size_t(info.next_scanline) * kWidth * 4;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
}

// The PNG writer's settings for an opaque first write: RGB with the alpha
// byte skipped, level 6, all filters.
void encodeWithLibpng(benchmark::State& state)
{
    Fixture& bench = fixture();
    const QString path = bench.path("peer.png");
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_compression_level(png, 6);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_IHDR(png, info, png_uint_32(kWidth), png_uint_32(kHeight), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (std::size_t y = 0; y < kHeight; ++y)
            png_write_row(png, bench.rgba.data() + y * kWidth * 4);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
}

void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (target: 1.1 or less)\n");
    reporter.printRatio("JPEG 85, 6000 x 4000 ", "EstimateJPEG85", "EncodeJPEG85WithLibjpeg");
    reporter.printRatio("PNG, 6000 x 4000     ", "EstimatePNG", "EncodePNGWithLibpng");
}

} // namespace

int main(int argc, char** argv)
{
    const zvbench::IsolatedSettings settings;
    QApplication application(argc, argv);
    const auto repeat = zvbench::wholeRuns;
    repeat(benchmark::RegisterBenchmark("EstimateJPEG85",
                                        [](benchmark::State& state) { estimate(state, ZVSavePanelController::ExportJPEG); }),
           7);
    repeat(benchmark::RegisterBenchmark("EncodeJPEG85WithLibjpeg", encodeWithLibjpeg), 7);
    repeat(benchmark::RegisterBenchmark("EstimatePNG",
                                        [](benchmark::State& state) { estimate(state, ZVSavePanelController::ExportPNG); }),
           5);
    repeat(benchmark::RegisterBenchmark("EncodePNGWithLibpng", encodeWithLibpng), 5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
