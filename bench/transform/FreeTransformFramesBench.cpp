// Frames per second of a free transform dragged on the canvas: one 4000 ×
// 3000 layer of the 20-layer document of the canvas benchmarks, first
// rotated, then scaled by a corner, in a 1920 × 1080 view at zoom 1 and 0.5.
// Each frame is one drag step of the operation (its working points), the
// controller's preview update and the canvas drawn and presented at once;
// beside it, the canvas panning over the same document. Run under Xvfb with
// Mesa: swap interval 0, our threads and Mesa's (LP_NUM_THREADS) 8.

#include "../render/CanvasFrames.h"
#include "support/MedianTimesReporter.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformOperationFree.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

using namespace canvasframes;
using platform::Point;

enum class Drag { Rotate, Scale };

void dragFrames(benchmark::State& state, Drag kind, float zoom)
{
    ZVView& view = canvas();
    Pan pan;
    setZoom(view, zoom, pan);
    view.setFrameOrigin({-pan.x, -pan.y});
    Document& doc = layerStack();
    const IMBitmapLayer::Pointer layer = doc.layers[10];
    ZVTransformController controller(&view);
    auto free = std::make_shared<ZVTransformOperationFree>();
    free->setZVView(&view);
    free->initControlPointsWithRect(layer->layerRect());
    free->initLayersTransformInfoWithLayers({layer}, layer->layerRect(), false, true, platform::zeroRect);
    controller.setLayersToTransform({layer});
    controller.setActiveOperation(free);

    // Without an overlay the operation's local points are image points.
    const Point centre = free->controlPointOfType(1, 8);
    const Point corner = free->controlPointOfType(1, 4);
    free->setMouseIsDowned(true);
    free->setMouseDownPoint(kind == Drag::Rotate ? Point{centre.x, corner.y + 400} : corner);
    free->_processMouseDownAtLocalPoint(free->mouseDownPoint(), 0);
    free->copyControlPointsFromType(1, 2);
    free->setDragWasPerformed(true);

    Presenter presenter(view);
    double rendered = 0;
    int step = 0;
    auto frame = [&] {
        ++step;
        Point p;
        if (kind == Drag::Rotate) {
            const double a = step * 2 * std::numbers::pi / 180;
            p = {centre.x + 1900 * std::sin(a), centre.y + 1900 * std::cos(a)};
        } else {
            const double s = 0.6 + 0.4 * std::abs(std::sin(step * 0.05));
            p = {centre.x + (corner.x - centre.x) * s, centre.y + (corner.y - centre.y) * s};
        }
        free->_processMouseDragAtLocalPoint(p, 0);
        controller.updateAffineTransformWithInfo({{ZVTransformController::RecalculateAffineValuesKey, false}});
        doc.model->imageChanged();
        view.markAsNeedsDisplayInRect(stringFromRect({0, 0, double(kWidth), double(kHeight)}));
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    layer->setLayerEditor(nullptr);
    layer->setDirty(true);
    doc.model->imageChanged();
}

std::string name(const char* what, float zoom)
{
    return std::string("FreeTransformFrames/") + (zoom == 1.0f ? "zoom1/" : "zoom0.5/") + what;
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    const auto add = [argc, argv](const std::string& label, std::function<void(benchmark::State&)> function) {
        addFrameBenchmark(label, std::move(function), argc, argv);
    };
    for (const float zoom : {1.0f, 0.5f}) {
        add(name("rotate", zoom), [zoom](benchmark::State& s) { dragFrames(s, Drag::Rotate, zoom); });
        add(name("scale", zoom), [zoom](benchmark::State& s) { dragFrames(s, Drag::Scale, zoom); });
        add(name("pan", zoom), [zoom](benchmark::State& s) { panFrames(s, zoom); });
    }
    benchmark::Initialize(&argc, argv);
    layerStack();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nA free transform of one %d x %d layer of 20, a %d x %d view, %d threads (median ms a frame, fps)\n",
                kWidth, kHeight, kViewWidth, kViewHeight, kThreads);
    for (const float zoom : {1.0f, 0.5f})
        for (const char* what : {"rotate", "scale", "pan"}) {
            const double ms = reporter.medianOf(name(what, zoom));
            if (ms > 0)
                std::printf("  zoom %.1f %-7s %8.1f ms  %6.1f fps\n", zoom, what, ms, 1000 / ms);
        }
    return 0;
}
