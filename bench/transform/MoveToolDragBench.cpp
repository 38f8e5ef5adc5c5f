// Frames per second of the move tool dragging one 4000 × 3000 layer of the
// 20-layer document of the render benchmarks, at zoom 1 and 0.5, in a real
// document window that fills the screen, with the layers palette and the
// tools controller as the editor has them. Each frame is one pointer move
// of (16, 9) pixels sent to the canvas, bouncing, then drawn and presented
// at once. Beside it, the same canvas panning over the same document by
// the same steps. "fills" counts the fills of the moved layer's reduced
// copy during the drag: its pixels do not change, so the drag must not
// refill it. "redraw" draws the whole view again with the layer marked
// changed but not moved: the renderer's part of a drag frame. Run under Xvfb with Mesa: swap interval 0, our threads and
// Mesa's (LP_NUM_THREADS) 8.

#include "render/CanvasFrames.h"
#include "support/MedianTimesReporter.h"
#include "support/ScreenDocumentWindow.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "platform/RunLoop.h"
#include "layers_palette/ZVLayersController.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVMoveTool.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QMouseEvent>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace canvasframes;

struct Editor {
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* controller = nullptr;
    ZVView* view = nullptr;
    IMBitmapLayer::Pointer moved;
    platform::Point home;
};

Editor& editor()
{
    static Editor* made = [] {
        auto* e = new Editor;
        // The layers first: the stack's maker installs a model of its own.
        std::unique_ptr<Document> stack = makeDocument();
        IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        .makeSelectionController = [] { return ZVSelectionController::create(); }});
        ZVViewCollaborators viewCollaborators;
        addDocumentWindowCollaborators(viewCollaborators);
        addToolsCollaborators(viewCollaborators);
        ZVView::setCollaborators(std::move(viewCollaborators));
        installDocumentWindowFactory();
        ZVToolsController::Services& services = ZVToolsController::services();
        services.imageChangedInRect = [](ZVViewWindowController& controller, const platform::Rect& rect) {
            if (auto* window = dynamic_cast<ZVDrawWindowController*>(&controller))
                window->imageChangedInRect(rect);
        };
        ZVMoveTool::installInToolsController(services);
        ZVLayersController::installPaletteWindowProvider();
        ZVLayersController& palette = ZVLayersController::sharedInstance();
        ZVToolsController::sharedInstance().changeToolTo(ZVMoveTool::staticClassName);

        e->document = std::make_shared<ZVDocument>();
        IMMagickWand& model = e->document->magickWand();
        model.newImageWithSize({double(kWidth), double(kHeight)}, 72, 1, nullptr, true);
        const IMRootLayer::Pointer root = model.rootLayer();
        root->removeAllSublayers();
        for (const auto& layer : std::vector<IMBaseLayer::Pointer>(stack->model->rootLayer()->sublayers()))
            root->addSublayer(layer);
        // The top-most layer outside the groups.
        e->moved = stack->layers[14];
        e->home = e->moved->layerOrigin();
        e->controller = &zvbench::showDocumentWindowFillingTheScreen(*e->document);
        QWidget* window = e->controller->window();
        e->view = window->findChild<ZVView*>();
        ZVToolsController::sharedInstance().setMainView(e->view);
        palette.setMainWindow(window);
        palette.selectLayers({e->moved});
        return e;
    }();
    return *made;
}

void setEditorZoom(float zoom)
{
    ZVView& view = *editor().view;
    view.setZoom(zoom);
    view.updateFrameWithNewZoomValue();
    QCoreApplication::processEvents();
}

void sendMouse(ZVView& view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The pointer's path: (16, 9) widget pixels a frame, bouncing within a box
// about the centre of the visible canvas.
struct Path {
    QPoint at, centre;
    int dx = 16, dy = 9;
    void step()
    {
        if (std::abs(at.x() + dx - centre.x()) > 400)
            dx = -dx;
        if (std::abs(at.y() + dy - centre.y()) > 250)
            dy = -dy;
        at += QPoint(dx, dy);
    }
};

QPoint visibleCentre(const ZVView& view)
{
    const platform::Rect visible = view.visibleRect();
    return view.widgetPointFromViewPoint({platform::midX(visible), platform::midY(visible)}).toPoint();
}

// Three frames to settle, then the measured ones; `each` runs after every
// measured frame.
void runFrames(benchmark::State& state, Presenter& presenter, const std::function<void()>& prepare,
               const std::function<void()>& each = {})
{
    double rendered = 0;
    auto frame = [&] {
        prepare();
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    for (int i = 0; i < 3; ++i)
        frame();
    rendered = 0;
    for (auto _ : state) {
        frame();
        if (each)
            each();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rendered"] = benchmark::Counter(rendered / double(state.iterations()));
}

void dragFrames(benchmark::State& state, float zoom)
{
    Editor& e = editor();
    setEditorZoom(zoom);
    ZVView& view = *e.view;
    Path path;
    path.centre = path.at = visibleCentre(view);
    const ZVLayerPixelsHolder::Pointer holder = e.moved->layerPixelsHolder();
    // Each run drags from where the layer started: the drags of earlier runs
    // would otherwise carry it out of the view.
    e.moved->setLayerOrigin(e.home);
    Presenter presenter(view);
    sendMouse(view, QEvent::MouseButtonPress, path.at, Qt::LeftButton, Qt::LeftButton);
    int fills = 0;
    bool stale = false;
    ZVImageBuffer::Pointer reduced;
    runFrames(
        state, presenter,
        [&] {
            stale = holder->isImageBufferDirty();
            reduced = holder->_imageBufferForThumbnail();
            path.step();
            sendMouse(view, QEvent::MouseMove, path.at, Qt::NoButton, Qt::LeftButton);
        },
        [&] {
            // The renderer clears the flag when it fills the copy, or makes a new one.
            const ZVImageBuffer::Pointer now = holder->_imageBufferForThumbnail();
            fills += (stale && !holder->isImageBufferDirty()) || now != reduced ? 1 : 0;
        });
    sendMouse(view, QEvent::MouseButtonRelease, path.at, Qt::LeftButton, Qt::NoButton);
    platform::RunLoop::runPendingActionsForTesting();
    state.counters["fills"] = benchmark::Counter(double(fills));
}

// The same canvas drawn again whole with the layer marked changed but not
// moved: what the renderer costs a frame of the drag without the tool.
void redrawFrames(benchmark::State& state, float zoom)
{
    Editor& e = editor();
    setEditorZoom(zoom);
    ZVView& view = *e.view;
    Presenter presenter(view);
    runFrames(state, presenter, [&] {
        e.moved->setDirty(true);
        e.controller->imageChangedInRect({0, 0, double(kWidth), double(kHeight)});
    });
}

void panFramesInWindow(benchmark::State& state, float zoom)
{
    Editor& e = editor();
    setEditorZoom(zoom);
    ZVView& view = *e.view;
    ZVViewClipView* clip = view.clipView();
    Presenter presenter(view);
    Pan pan;
    pan.x = clip->bounds().origin.x;
    pan.y = clip->bounds().origin.y;
    const platform::Size visible = clip->bounds().size;
    runFrames(state, presenter, [&] {
        pan.step(view.frame().size, visible);
        clip->scrollToPoint({pan.x, pan.y});
    });
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    ZVApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);

    const auto add = [argc, argv](const std::string& name, std::function<void(benchmark::State&)> function) {
        addFrameBenchmark(name, std::move(function), argc, argv);
    };
    for (const float zoom : {1.0f, 0.5f}) {
        const std::string z = zoom == 1.0f ? "zoom1" : "zoom0.5";
        add("MoveTool/" + z + "/drag", [zoom](benchmark::State& s) { dragFrames(s, zoom); });
        add("MoveTool/" + z + "/pan", [zoom](benchmark::State& s) { panFramesInWindow(s, zoom); });
        add("MoveTool/" + z + "/redraw", [zoom](benchmark::State& s) { redrawFrames(s, zoom); });
    }

    benchmark::Initialize(&argc, argv);
    editor();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const ZVView& view = *editor().view;
    std::printf("\nDragging one %d x %d layer of 20 in a %d x %d canvas view, %d threads\n", kWidth, kHeight,
                view.width(), view.height(), kThreads);
    for (const char* z : {"zoom1", "zoom0.5"}) {
        const double drag = reporter.medianOf(std::string("MoveTool/") + z + "/drag");
        const double pan = reporter.medianOf(std::string("MoveTool/") + z + "/pan");
        const double redraw = reporter.medianOf(std::string("MoveTool/") + z + "/redraw");
        if (drag > 0 && pan > 0 && redraw > 0)
            std::printf("  %-8s drag %6.1f frames/s (%.1f ms); panning the same canvas %6.1f frames/s (%.1f ms); "
                        "the whole view drawn again with the layer changed %6.1f frames/s (%.1f ms)\n",
                        z, 1000.0 / drag, drag, 1000.0 / pan, pan, 1000.0 / redraw, redraw);
    }
    return 0;
}
