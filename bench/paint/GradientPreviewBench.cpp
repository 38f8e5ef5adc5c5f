// Frames per second of the gradient tool's live preview while a five-stop
// radial gradient is dragged on the 20-layer 4000 × 3000 document of the
// render benchmarks in a 1920 × 1080 canvas, at zoom 1 and 0.5, beside the
// canvas's panning rate at the same zoom in the same process. The pointer
// moves at 120 Hz around a circle; a frame takes the latest position, as the
// event loop coalesces the moves, and does what one preview of the tool does:
// the tool's gradient image of the line over the whole canvas, set on the
// holder layer of the top layer's editor with where it differs from the last
// one, the layer marked dirty, the canvas redrawn and presented. Run under Xvfb with Mesa: swap interval 0, our
// threads (a tbb::task_arena) and Mesa's (LP_NUM_THREADS) 8.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "ci/Geometry.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/ZVLayerEditor.h"
#include "paint/ZVGradientFilter.h"
#include "paint/ZVGradientTool.h"
#include "paint/ZVPaintFilters.h"
#include "FiveStops.h"
#include "render/CanvasFrames.h"
#include "support/MedianTimesReporter.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace canvasframes;

constexpr double kPointerRate = 120;

std::shared_ptr<ZVGradientFilter> radialFilter()
{
    registerPaintFilters();
    auto filter = std::dynamic_pointer_cast<ZVGradientFilter>(ci::Filter::filterWithName("ZVGradientFilterRadius"));
    filter->initFilter();
    filter->setGradientStopsWithStopArray(gradientbench::fiveStops());
    return filter;
}

void previewFrames(benchmark::State& state, float zoom)
{
    ZVView& view = canvas();
    Pan pan;
    setZoom(view, zoom, pan);
    view.setFrameOrigin({-pan.x, -pan.y});
    const std::shared_ptr<ZVGradientFilter> filter = radialFilter();
    const IMBitmapLayer::Pointer layer = layerStack().layers.back();
    auto holder = IMCIImageHolderLayer::create();
    holder->setLayerOrigin({0, 0});
    holder->setOpacity(100);
    holder->setCompositeOperator(39);
    auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
    editor->setLayer(holder);

    // The line starts in the middle of the visible part, in view coordinates.
    const platform::Point start{std::floor(pan.x + kViewWidth / 2.0), std::floor(pan.y + kViewHeight / 2.0)};
    const platform::Rect drawArea{0, 0, double(kWidth), double(kHeight)};
    tbb::task_arena arena(kThreads);
    QElapsedTimer clock;
    clock.start();
    double rendered = 0;
    Presenter presenter(view);
    std::optional<ci::Rect> lastVaried;
    auto frame = [&] {
        const double move = std::floor(clock.nsecsElapsed() * 1e-9 * kPointerRate);
        const double angle = move * 2 * M_PI / kPointerRate;
        const double radius = 300 + 100 * std::sin(move / 17);
        const platform::Point end{std::floor(start.x + radius * std::cos(angle)),
                                  std::floor(start.y + radius * std::sin(angle))};
        const ci::Image image = ZVGradientTool::gradientImage(*filter, start, end, drawArea, kHeight, zoom, zoom, true);
        // As the tool tells the holder where one preview differs from the last.
        const std::optional<ci::Rect> varied = ZVGradientTool::previewVariedArea(*filter, zoom);
        if (lastVaried && varied)
            holder->setCIImage(image, ci::uniteRects(*lastVaried, *varied));
        else
            holder->setCIImage(image);
        lastVaried = varied;
        layer->setDirty(true);
        view.markAsNeedsDisplayInImageRect(drawArea);
        bool presented = false;
        arena.execute([&] { presented = presenter.present(rendered); });
        if (!presented)
            state.SkipWithError("the frame was not presented");
    };
    layer->setLayerEditor(editor);
    for (int i = 0; i < 3; ++i)
        frame();
    rendered = 0;
    presenter.resetSums();
    for (auto _ : state)
        frame();
    layer->setLayerEditor(nullptr);
    layer->setDirty(true);
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["rendered"] = benchmark::Counter(rendered / frames);
    state.counters["paint_ms"] = benchmark::Counter(presenter.paintSum() / frames);
    state.counters["compose_ms"] = benchmark::Counter(presenter.composeSum() / frames);
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);

    const auto add = [argc, argv](const std::string& name, std::function<void(benchmark::State&)> function) {
        addFrameBenchmark(name, std::move(function), argc, argv);
    };
    for (const float zoom : {1.0f, 0.5f}) {
        const std::string z = zoom == 1.0f ? "zoom1" : "zoom0.5";
        add("GradientPreview/" + z + "/preview", [zoom](benchmark::State& s) { previewFrames(s, zoom); });
        add("GradientPreview/" + z + "/pan", [zoom](benchmark::State& s) { panFrames(s, zoom); });
    }

    benchmark::Initialize(&argc, argv);
    layerStack();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nDragging a five-stop radial gradient on a %d x %d view over 20 layers of %d x %d, %d threads\n",
                kViewWidth, kViewHeight, kWidth, kHeight, kThreads);
    for (const char* z : {"zoom1", "zoom0.5"}) {
        const double preview = reporter.medianOf(std::string("GradientPreview/") + z + "/preview");
        const double pan = reporter.medianOf(std::string("GradientPreview/") + z + "/pan");
        if (preview > 0 && pan > 0)
            std::printf("  %-8s preview %6.1f frames/s, panning %6.1f frames/s: %.2f of the panning rate\n", z,
                        1000.0 / preview, 1000.0 / pan, pan / preview);
    }
    return 0;
}
