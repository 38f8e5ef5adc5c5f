// The Mail files of a generated 6000 × 4000 document, Large (1280 on the
// longest side) and Actual Size, each made from the held merged render:
// scaling and the JPEG written into the send's folder, as the Mail sheet
// makes them. Beside them libvips scales the same pixels (vips_resize) and
// encodes them into memory (vips_jpegsave_buffer, quality 100), in the same
// process. The merged render's own time is printed beside.

#include "support/VipsRun.h"

#include "GeneratedPhotoDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include "document/ZVDocumentSheets.h"
#include "sharing/ZVSendToController.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

// The pixels stay beside the document made from them because vipsMailFile wraps this memory
// without copying it, so rgba must neither be resized nor freed while a libvips image reads it.
struct Fixture {
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<ZVDocument> document;
    ZVSendToController controller;
};

// Built on the first call and kept for the whole process. The object is never deleted, so no
// destructor of the document or controller runs after main's QApplication has gone. The first call
// has to come after that QApplication is made, as it does in main.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        fixture->rgba = generatedphoto::photo(4);
        fixture->document = generatedphoto::documentOf(fixture->rgba);
        // The sheet opens on no window; its first file (Medium) is made here.
        fixture->controller.mail_runForZVDocument(fixture->document.get());
        return fixture;
    }();
    return *made;
}

// Times ensureRenderedImage alone. The cleanup and setting the document again come before it
// untimed, and a true result counts as failure. Afterwards the sheet is run again, so the
// benchmarks that follow find the controller ready to make files.
void mergedRender(benchmark::State& state)
{
    Fixture& bench = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // Read before _cleanup, since the old folder is removed by this path once the render is
        // timed.
        const QString folder = bench.controller.tempFolder();
        bench.controller._cleanup();
        bench.controller.setDocumentToUse(bench.document.get());
        state.ResumeTiming();
        if (bench.controller.ensureRenderedImage())
            state.SkipWithError("no render");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        bench.controller.mail_runForZVDocument(bench.document.get());
        state.ResumeTiming();
    }
}

void mailFile(benchmark::State& state, int sizeTag)
{
    Fixture& bench = fixture();
    ZVSendToController& controller = bench.controller;
    // Asked for at each run and not kept in the fixture, because mergedRender removes the folder
    // and runs the sheet again.
    const QString path = controller.mail_filePathForSize(sizeTag);
    for (auto _ : state) {
        state.PauseTiming();
        // Removed off the clock, so each iteration creates the file anew and the check after the
        // loop can't be met by a file left from an earlier one.
        QFile::remove(path);
        state.ResumeTiming();
        controller._makeFileForSizeType(sizeTag);
    }
    if (!QFile::exists(path))
        state.SkipWithError("no file");
}

void vipsMailFile(benchmark::State& state, int sizeTag)
{
    Fixture& bench = fixture();
    // The width is the longer side, so it alone sets the scale: 1280 / 6000 is about 0.213. Actual
    // Size gets exactly 1.0, which makes the equality test below reliable and leaves vips_resize
    // out.
    const double scale = sizeTag == ZVSendToController::MailLarge ? 1280.0 / double(kWidth) : 1.0;
    for (auto _ : state) {
        zvbench::VipsChain chain;
        VipsImage* in = chain([&](VipsImage** out) {
            *out = vips_image_new_from_memory(bench.rgba.data(), bench.rgba.size(), int(kWidth), int(kHeight), 4,
                                              VIPS_FORMAT_UCHAR);
            return *out ? 0 : -1;
        });
        // Keeps bands 0 to 2 and drops alpha, which JPEG can't store. libvips works lazily, so
        // most of the pixel work happens inside the save call below.
        VipsImage* colour = chain([&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); });
        VipsImage* sized = scale == 1.0 ? colour
                                        : chain([&](VipsImage** out) { return vips_resize(colour, out, scale, nullptr); });
        void* buffer = nullptr;
        size_t length = 0;
        if (!sized || vips_jpegsave_buffer(sized, &buffer, &length, "Q", 100, nullptr)) {
            // The message is handed over before vips_error_clear empties the buffer it is read
            // from.
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            return;
        }
        benchmark::DoNotOptimize(buffer);
        g_free(buffer);
    }
}

// The names must match those registered in main, letter for letter.
void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (target: 1.2 or less)\n");
    reporter.printRatio("Mail Large, 6000 x 4000 -> 1280 x 854 ", "MailLarge", "MailLargeWithLibvips");
    reporter.printRatio("Mail Actual Size, 6000 x 4000        ", "MailActualSize", "MailActualSizeWithLibvips");
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first, so it outlives the QApplication and is destroyed last.
    const zvbench::IsolatedSettings settings;
    QApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], int(std::thread::hardware_concurrency())))
        return 1;
    const auto repeat = zvbench::wholeRuns;
    repeat(benchmark::RegisterBenchmark("MergedRender", mergedRender), 7);
    repeat(benchmark::RegisterBenchmark("MailLarge", [](benchmark::State& s) { mailFile(s, ZVSendToController::MailLarge); }), 9);
    repeat(benchmark::RegisterBenchmark("MailLargeWithLibvips",
                                        [](benchmark::State& s) { vipsMailFile(s, ZVSendToController::MailLarge); }),
           9);
    repeat(benchmark::RegisterBenchmark("MailActualSize",
                                        [](benchmark::State& s) { mailFile(s, ZVSendToController::MailActualSize); }),
           7);
    repeat(benchmark::RegisterBenchmark("MailActualSizeWithLibvips",
                                        [](benchmark::State& s) { vipsMailFile(s, ZVSendToController::MailActualSize); }),
           7);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Made before any benchmark runs, so building the document and the first mail file falls in
    // nobody's time, and after the argument check, so a mistyped flag ends the program before that
    // work.
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    // The controller is asked again here, because mergedRender may have replaced the folder that
    // the fixture began with.
    QDir(fixture().controller.tempFolder()).removeRecursively();
    return 0;
}
