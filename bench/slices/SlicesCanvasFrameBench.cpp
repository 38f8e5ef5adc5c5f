// One canvas frame at zoom 1 of a 1920 × 1080 image in a real document
// window that fills the screen, with 200 slices (50 selected) drawn over it
// by the slices controller and the optimised previews of the 12 slices that
// cover the image drawn by the preview overlay, beside the same frame without
// those two delegates. Run under Xvfb with Mesa: swap interval 0, our
// threads and Mesa's (LP_NUM_THREADS) 8.

#include "render/CanvasFrames.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"
#include "support/ScreenDocumentWindow.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "slices/ZVSlicesController.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdio>

namespace {

using namespace canvasframes;

// Times presenting one canvas view with and without slice drawing, and prints the ratio of the two
// medians. Both benchmarks go through frames(), which switches the slice drawing on or off on the
// one Editor that editor() builds at its first call and then shares. The editor can only be built
// once main has made the application object, and it stays in use until the summary reads the
// view's size. MedianTimesReporter carries the times from the runs to that summary.
constexpr int kImageWidth = 1920, kImageHeight = 1080;

// Only the document is held by ownership here; the raw pointers are borrowed from the window and
// the document, so they are usable only while those live.
struct Editor {
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* controller = nullptr;
    ZVView* view = nullptr;
    ZVSlicesController* slices = nullptr;
};

Editor& editor()
{
    // Built once and never deleted, so no destructor of it runs after main's application object is
    // gone.
    static Editor* made = [] {
        auto* e = new Editor;
        // The factories are static settings, put in place before the document and its window are
        // created below.
        IMMagickWand::Collaborators modelCollaborators;
        modelCollaborators.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); };
        IMMagickWand::setCollaborators(std::move(modelCollaborators));
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        ZVDocumentCollaborators documentCollaborators;
        documentCollaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        ZVDocument::setCollaborators(std::move(documentCollaborators));
        installDocumentWindowFactory();

        e->document = std::make_shared<ZVDocument>();
        IMMagickWand& model = e->document->magickWand();
        model.newImageWithSize({double(kImageWidth), double(kImageHeight)}, 72, 1, nullptr, true);
        // Leaves the photo as the root's only sublayer, whatever the new image started with.
        model.rootLayer()->removeAllSublayers();
        model.rootLayer()->addSublayer(IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(zvbench::photoBuffer(kImageWidth, kImageHeight)),
            QStringLiteral("Photo")));
        e->controller = &zvbench::showDocumentWindowFillingTheScreen(*e->document);
        e->view = e->controller->view();
        e->view->setZoom(1);
        e->view->updateFrameWithNewZoomValue();
        e->slices = dynamic_cast<ZVSlicesController*>(e->document->slicesController());

        // Twelve slices covering the image, with their previews, under 188
        // smaller ones on a grid of 20 × 10 cells (the automatic slices
        // between them), 50 of them selected.
        ZVSlicesController& slices = *e->slices;
        // 4 × 480 = 1920 and 3 × 360 = 1080, so the twelve tile the image exactly; changing the
        // image size means changing these figures and the grid below.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                slices.addSliceWithRect({column * 480.0, row * 360.0, 480, 360}, {}, false);
        ZVDocumentSlices::SliceList small;
        // Cells are 96 × 108. The last, i = 187, is column 7 of row 9: it starts at (680, 981) and
        // ends at y = 1071, inside the image.
        for (int i = 0; i < 188; ++i)
            small.push_back(slices.addSliceWithRect({(i % 20) * 96.0 + 8, (i / 20) * 108.0 + 9, 80, 90}, {}, false));
        slices.deselect();
        // Takes every third small slice, indexes 0 to 147, so the 50 are distinct and within the
        // 188.
        for (int i = 0; i < 50; ++i)
            slices.selectSlice(small[std::size_t(i * 3)], false);
        slices.enablePreview();
        slices.showPreviewIfEnabled();
        // Has to follow the showing of the previews; the twelve large slices are not in this list
        // and keep theirs.
        for (const auto& slice : small)
            ZVSlicesController::clearPreviewDataFromSlice(slice);
        return e;
    }();
    return *made;
}

// Called at the start of each run, so a result does not depend on which benchmark ran before. The
// slices delegate and the preview are switched separately, and both must change together.
void setDelegatesInstalled(bool installed)
{
    Editor& e = editor();
    ZVViewInterfaceController& chain = *e.controller->viewInterfaceController();
    if (installed) {
        chain.addDelegate(std::static_pointer_cast<ZVViewInterfaceProtocol>(e.slices->shared_from_this()),
                          ZVSlicesController::slicesTrackerPriority, ZVSlicesController::slicesTrackerName);
        e.slices->showPreviewIfEnabledRegenerateSlices(false);
    } else {
        chain.removeDelegateWithName(ZVSlicesController::slicesTrackerName);
        e.slices->hidePreview();
    }
}

void frames(benchmark::State& state, bool withSlices)
{
    Editor& e = editor();
    setDelegatesInstalled(withSlices);
    Presenter presenter(*e.view);
    double rendered = 0;
    // A failed present marks the run as an error, which the reporter leaves out of its figures.
    auto frame = [&] {
        e.view->setNeedsDisplay();
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    // Three untimed frames come first, and resetSums() then drops their paint time, so paint_ms
    // averages the timed frames alone.
    for (int i = 0; i < 3; ++i)
        frame();
    presenter.resetSums();
    for (auto _ : state)
        frame();
    const double count = double(state.iterations());
    // kIsRate divides the count by the measured time: 120 frames in 2 s give 60.
    state.counters["fps"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["paint_ms"] = benchmark::Counter(presenter.paintSum() / count);
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    ZVApplication application(argc, argv);
    // The limit holds only while this object lives, so it stays in main's scope through all the
    // runs.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);

    // Registered before Initialize, which removes the flags it recognises from argv.
    addFrameBenchmark("SlicesCanvas/zoom1/slices", [](benchmark::State& s) { frames(s, true); }, argc, argv);
    addFrameBenchmark("SlicesCanvas/zoom1/plain", [](benchmark::State& s) { frames(s, false); }, argc, argv);

    benchmark::Initialize(&argc, argv);
    editor();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const ZVView& view = *editor().view;
    // The lookup is by name prefix and gives 0 for a benchmark that was filtered out or failed.
    const double with = reporter.medianOf("SlicesCanvas/zoom1/slices");
    const double without = reporter.medianOf("SlicesCanvas/zoom1/plain");
    std::printf("\nA %d x %d canvas view at zoom 1 of a %d x %d image, %d threads\n", view.width(), view.height(),
                kImageWidth, kImageHeight, kThreads);
    // Also keeps the divisions off zero. With 5 ms against 4 ms it prints 200.0 and 250.0
    // frames/s, 1.25x and +1.00 ms.
    if (with > 0 && without > 0)
        std::printf("  200 slices (50 selected) and 12 previews %.2f ms a frame (%.1f frames/s); without the two "
                    "delegates %.2f ms (%.1f frames/s): %.2fx, %+.2f ms\n",
                    with, 1000.0 / with, without, 1000.0 / without, with / without, with - without);
    return 0;
}
