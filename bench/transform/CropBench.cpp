// The crop on the generated 20-layer 4000 × 3000 document of the render
// benchmarks, in a real document window, 8 threads, beside what it is made
// of: showing the crop window (the merged snapshot) beside the renderer's
// composite of the whole document rendered into a buffer, and a delete-mode
// crop to the middle 3000 × 2000 beside one page-out of every layer alone
// to the undo store. Each timed run waits for the undo store's writes. The
// bytes each adds to the undo store's folder are printed after the runs.
// Then the interactive frames in a 1920 × 1080 canvas at zoom 1 and 0.5: the
// crop frame rotated by the pointer (the snapshot turned through its layer
// editor, drawn and presented at once) beside the canvas panning in the same
// window. Run under Xvfb with a screen of at least 2000 × 1200.

#include "../render/CanvasFrames.h"
#include "support/MedianTimesReporter.h"

#include "app/ZVApplication.h"
#include "ci/Context.h"
#include "document/ZVDocument.h"
#include "model/ZVUndoStoreManager.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropTool.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QCursor>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace layerstack;

namespace {

// The state that all the benchmarks share. The stack must stay alive after its layers have moved
// to the document, because its layers list is what the page-out runs go through. The view is a
// plain pointer obtained from the document's window controller.
struct Setup {
    std::unique_ptr<Document> stack; // the layers' first model, emptied
    std::shared_ptr<ZVDocument> document;
    ZVView* view = nullptr;
};

Setup& setup()
{
    // Built on the first call and never deleted, so no static destructor touches the window after
    // the application object, a local of main, is gone.
    static Setup* made = [] {
        auto* s = new Setup;
        s->stack = makeDocument(false);
        // The factories for renderers, selections, views and windows are installed before the
        // document is created, so that the document and its window are built with them.
        IMMagickWand::Collaborators model;
        model.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); };
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        installDocumentWindowFactory();
        ZVCropTool::installInToolsController();
        ZVToolsController::sharedInstance();

        s->document = std::make_shared<ZVDocument>();
        IMMagickWand& wand = s->document->magickWand();
        wand.newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        // The list is copied before the first model is emptied. The layers leave their old root
        // before they join the new one, and the new image's own sublayers are removed too, so the
        // document holds just the generated layers.
        const IMGroupLayer::LayerList top = s->stack->model->rootLayer()->sublayers();
        s->stack->model->rootLayer()->removeAllSublayers();
        wand.rootLayer()->removeAllSublayers();
        for (const IMBaseLayer::Pointer& layer : top)
            wand.rootLayer()->addSublayer(layer);
        s->document->makeWindowControllers();
        auto* controller = static_cast<ZVDrawWindowController*>(s->document->mainWindowController());
        controller->window()->resize(1200, 900);
        controller->window()->show();
        // Lets the event loop handle the resize and show events before the view is used.
        QTest::qWait(50);
        s->view = controller->view();
        ZVCropTool::paletteCropTool()->setCropType(1);
        return s;
    }();
    return *made;
}

// Makes a crop over the area on the shared view. The size constraint and the transform are set
// explicitly, so each crop starts unconstrained and upright whatever ran before. For {500, 500,
// 3000, 2000} the centre is (2000, 1500), the middle of the document. With show false the caller
// opens the window itself and can time that step alone.
std::shared_ptr<ZVCropOperation> shownCrop(const platform::Rect& area, bool show)
{
    auto crop = ZVCropTool::addCropOperationDelegateToView(*setup().view);
    crop->setCropConstrainSize({0, 0});
    crop->setCropTransform(ci::AffineTransform::identity());
    crop->setCropCenter({platform::midX(area), platform::midY(area)});
    crop->setCropAreaToRect(area);
    if (show)
        crop->showCropWindow();
    return crop;
}

void waitForTheStore() { ZVUndoStoreManager::sharedUndoStoreOperationQueue().waitUntilAllOperationsAreFinished(); }

// The total size of all files under the session folder. It waits for queued writes first, as files
// still being written would be counted short. The result is a running total, so callers subtract
// an earlier reading.
std::uint64_t storeBytes()
{
    waitForTheStore();
    std::uint64_t bytes = 0;
    QDirIterator files(ZVUndoStoreManager::sharedUndoStoreManager()->sessionFolder(), QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        bytes += std::uint64_t(QFileInfo(files.next()).size());
    return bytes;
}

// Wall time of one call, for SetIterationTime. The steady clock is not moved by changes to the
// system time.
template <class Work>
double seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void showCropWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto crop = shownCrop({500, 500, 3000, 2000}, false);
        // Only the opening is timed; making the crop and hiding it again stay outside.
        state.SetIterationTime(seconds([&] { crop->showCropWindow(); }));
        crop->hideCropWindow();
    }
}

void compositeIntoBuffer(benchmark::State& state)
{
    IMMagickWand& model = setup().document->magickWand();
    const ci::Context context;
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    const platform::Rect canvas{0, 0, double(kWidth), double(kHeight)};
    for (auto _ : state) {
        // Marking the model dirty, outside the timing, is meant to keep an iteration from being
        // served by the composite of the one before. Both asking for the image and rendering it
        // are timed, so work put off until the render is counted.
        model.setDirty(true);
        state.SetIterationTime(seconds([&] {
            const ci::Image image = model.renderer()->documentImageForRenderingRect(canvas);
            context.render(image, pixels.data(), std::ptrdiff_t(kWidth) * 4, canvas, ci::PixelFormat::RGBA8);
        }));
        benchmark::DoNotOptimize(pixels.data());
    }
}

void deleteModeCrop(benchmark::State& state)
{
    platform::UndoManager& undo = *setup().document->undoManager();
    for (auto _ : state) {
        auto crop = shownCrop({500, 500, 3000, 2000}, true);
        // The wait is part of the timed work, since finishing the crop may leave writes queued.
        // Afterwards the crop is undone and the queue drained untimed, so the next iteration
        // starts from the full-size layers with no writes pending.
        state.SetIterationTime(seconds([&] {
            crop->finishCropProcess();
            waitForTheStore();
        }));
        crop->hideCropWindow();
        undo.undo();
        waitForTheStore();
    }
}

void pageOutEveryLayer(benchmark::State& state)
{
    for (auto _ : state) {
        // The layers are paged out one after the other, and the time runs until the queue is
        // empty. They are restored untimed, so that each iteration again has pixels in memory to
        // page out.
        state.SetIterationTime(seconds([&] {
            for (const IMBitmapLayer::Pointer& layer : setup().stack->layers)
                layer->layerPixelsHolder()->_turnIntoFault();
            waitForTheStore();
        }));
        for (const IMBitmapLayer::Pointer& layer : setup().stack->layers)
            layer->layerPixelsHolder()->_restoreFromFault();
    }
}

// The document window grown so the canvas shows 1920 × 1080 at the zoom,
// scrolled to the point (image pixels, y up) in the middle.
void frameTheCanvas(float zoom, platform::Point middle)
{
    ZVView& view = *setup().view;
    QWidget* window = view.window();
    ZVViewClipView* clip = view.clipView();
    // The window grows by what the canvas lacks. If the window is 1200 wide and its canvas 1100,
    // the new width is 1200 + 1920 - 1100 = 2020.
    window->resize(window->width() + canvasframes::kViewWidth - clip->widget()->width(),
                   window->height() + canvasframes::kViewHeight - clip->widget()->height());
    view.setZoom(zoom);
    view.updateFrameWithNewZoomValue();
    QTest::qWait(50);
    const platform::Size shown = clip->bounds().size;
    // The middle is scaled to view units and half the visible size taken off. For the image point
    // (2000, 1500) at zoom 0.5 in a 1920 × 1080 canvas, this gives (1000 - 960, 750 - 540) = (40,
    // 210). The visible size is read after the wait above, when the resize has taken effect.
    clip->scrollToPoint(clip->constrainScrollPoint(
        {middle.x * zoom - shown.width / 2, middle.y * zoom - shown.height / 2}));
    clip->reflectScrolledClipView();
    QTest::qWait(20);
}

// The crop frame rotated 2° a frame by the pointer circling its centre
// outside the frame; each frame is one drag step and the canvas drawn.
void rotateFrames(benchmark::State& state, float zoom)
{
    const platform::Point middle{kWidth / 2.0, kHeight / 2.0};
    frameTheCanvas(zoom, middle);
    auto crop = shownCrop({middle.x - 100, middle.y - 100, 200, 200}, true);
    ZVCropOverlayContentView* overlay = crop->contentView();
    overlay->repaint();
    const platform::Point c = overlay->localCenterPoint();
    // Moves the real pointer to an angle on a circle of radius 300 around the crop's centre and
    // returns a matching drag event. The centre has y up while Qt widgets have y down, hence the
    // subtraction from the height. At zoom 1 the corners of the 200 × 200 frame lie about 141 from
    // its centre, so the pointer stays outside the frame at every angle.
    const auto pointAt = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        QCursor::setPos(overlay->mapToGlobal(
            QPoint(int(c.x + 300 * std::cos(a)), overlay->height() - int(c.y + 300 * std::sin(a)))));
        ZVViewEvent event;
        event.type = ZVViewEvent::Type::LeftMouseDragged;
        event.screenLocation = QCursor::pos();
        event.clickCount = 1;
        return event;
    };
    ZVViewEvent press = pointAt(0);
    press.type = ZVViewEvent::Type::LeftMouseDown;
    crop->mouseDown(press);
    // The press decides what the drag does. If it were taken for a move or a resize, the frames
    // would measure something else, so the benchmark is marked as failed.
    if (overlay->dragType() != ZVCropOverlayContentView::Rotate)
        state.SkipWithError("the press is not a rotation");

    canvasframes::Presenter presenter(*setup().view);
    double rendered = 0;
    int step = 0;
    // One frame is one drag step and one presentation. The step is raised first, so the first
    // frame lies at 2° and the 180th closes the circle. The event goes straight to the crop, so no
    // queued pointer events can be merged or delayed.
    const auto frame = [&] {
        crop->mouseDragged(pointAt(2.0 * ++step));
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    canvasframes::timeFrames(state, frame);
    // Released at the angle of the last frame, so the release adds no further turn.
    crop->mouseUp(pointAt(2.0 * step));
    crop->setCropTransform(std::nullopt);
    crop->hideCropWindow();
}

// The canvas of the same window panned by (16, 9) a frame, bouncing at its edges.
void panFrames(benchmark::State& state, float zoom)
{
    frameTheCanvas(zoom, {kWidth / 2.0, kHeight / 2.0});
    ZVView& view = *setup().view;
    ZVViewClipView* clip = view.clipView();
    // The pan starts from where frameTheCanvas has scrolled to. No crop is shown here, so these
    // frames give the cost of the canvas alone to set beside rotateFrames.
    canvasframes::Pan pan;
    pan.x = clip->bounds().origin.x;
    pan.y = clip->bounds().origin.y;
    canvasframes::Presenter presenter(view);
    double rendered = 0;
    const auto frame = [&] {
        pan.step(view.frame().size, clip->bounds().size);
        clip->scrollToPoint(clip->constrainScrollPoint({pan.x, pan.y}));
        clip->reflectScrolledClipView();
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    canvasframes::timeFrames(state, frame);
}

// Used both to register a benchmark and to look up its median, so the two names cannot drift
// apart: "pan" at 0.5 gives "CropFrames/zoom0.5/pan". Any zoom other than 1 is named zoom0.5, so a
// further zoom in main's lists needs a case here.
std::string framesName(const char* what, float zoom)
{
    return std::string("CropFrames/") + (zoom == 1.0f ? "zoom1/" : "zoom0.5/") + what;
}

} // namespace

int main(int argc, char** argv)
{
    canvasframes::prepareDisplay();
    ZVApplication application(argc, argv);
    // The limit holds for as long as this object lives, here until main returns, and covers TBB
    // work throughout the process.
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    // Manual time makes the reported figure the one passed to SetIterationTime, leaving out the
    // setup and undo work in each iteration.
    for (const auto& [name, function] : std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Crop/showCropWindow", showCropWindow},
             {"Crop/compositeIntoBuffer", compositeIntoBuffer},
             {"Crop/deleteMode3000x2000", deleteModeCrop},
             {"Crop/pageOutEveryLayer", pageOutEveryLayer}})
        benchmark::RegisterBenchmark(name, function)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const float zoom : {1.0f, 0.5f}) {
        // The zoom is captured by value because the function runs later, in
        // RunSpecifiedBenchmarks, when this loop is over.
        canvasframes::addFrameBenchmark(framesName("rotate", zoom), [zoom](benchmark::State& s) { rotateFrames(s, zoom); },
                                        argc, argv);
        canvasframes::addFrameBenchmark(framesName("pan", zoom), [zoom](benchmark::State& s) { panFrames(s, zoom); },
                                        argc, argv);
    }

    benchmark::Initialize(&argc, argv);
    // Built before the runs because pageOutEveryLayer calls setup() inside its timed part. If a
    // filter selected that benchmark alone, its first time would otherwise include making the
    // document.
    setup();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The bytes one run of each adds to the undo store.
    platform::UndoManager& undo = *setup().document->undoManager();
    std::uint64_t before = storeBytes();
    auto crop = shownCrop({500, 500, 3000, 2000}, true);
    crop->finishCropProcess();
    const std::uint64_t cropBytes = storeBytes() - before;
    crop->hideCropWindow();
    undo.undo();
    // Read again after the undo, so that whatever the crop and its undo left in the folder is not
    // counted as page-out.
    before = storeBytes();
    for (const IMBitmapLayer::Pointer& layer : setup().stack->layers)
        layer->layerPixelsHolder()->_turnIntoFault();
    const std::uint64_t pageOutBytes = storeBytes() - before;
    for (const IMBitmapLayer::Pointer& layer : setup().stack->layers)
        layer->layerPixelsHolder()->_restoreFromFault();

    std::printf("\nCrop of 20 layers of %d x %d, %d threads (ratios ours / peer)\n", kWidth, kHeight, kThreads);
    reporter.printRatio("showCropWindow / composite into a buffer", "Crop/showCropWindow", "Crop/compositeIntoBuffer");
    reporter.printRatio("delete-mode crop / page-out of every layer", "Crop/deleteMode3000x2000", "Crop/pageOutEveryLayer");
    // The guard also keeps the ratio from dividing by zero.
    if (pageOutBytes > 0)
        std::printf("  undo store bytes: crop %llu, page-out %llu, ratio %.3f\n", (unsigned long long)cropBytes,
                    (unsigned long long)pageOutBytes, double(cropBytes) / double(pageOutBytes));
    std::printf("\nThe crop frame rotated over 20 layers of %d x %d, a %d x %d canvas, %d threads (median ms a frame, fps)\n",
                kWidth, kHeight, canvasframes::kViewWidth, canvasframes::kViewHeight, kThreads);
    for (const float zoom : {1.0f, 0.5f})
        for (const char* what : {"rotate", "pan"}) {
            const double ms = reporter.medianOf(framesName(what, zoom));
            // A row is printed only for a median above zero, which also keeps 1000 / ms defined;
            // 20 ms a frame gives 50 fps.
            if (ms > 0)
                std::printf("  zoom %.1f %-7s %8.1f ms  %6.1f fps\n", zoom, what, ms, 1000 / ms);
        }
    return 0;
}
