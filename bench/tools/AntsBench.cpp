// One tick's repaint of the marching ants of a 2048 × 2048 noise selection
// (about 4 million edge records) in a 1920 × 1080 overlay, at zoom 1 and
// 0.5, beside QPainter filling the same rectangles, computed beforehand,
// with the same brush: the drawing alone. One core. Prints the ratio and
// the share of a core that 16 ticks a second take.

#include "model/IMMagickWand.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVSelectionControllerCanvas.h"

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kSide = 2048;
constexpr int kOverlayWidth = 1920;
constexpr int kOverlayHeight = 1080;

// A canvas whose overlay's origin is the image's bottom-left corner.
class BenchCanvas : public IMMagickWandView, public ZVSelectionControllerCanvas {
public:
    void didRedrawImage() override {}
    IMMagickWandWindowController* zvWindowController() const override { return nullptr; }
    bool hasInterfaceDelegateNamed(const QString&) const override { return true; }
    void addInterfaceDelegate(ZVSelectionController*, std::int32_t, const QString&) override {}
    void removeInterfaceDelegateNamed(const QString&) override {}
    void updateCursor() override {}
    double zoom() const override { return viewZoom; }
    platform::Size baseSize() const override { return {kSide, kSide}; }
    bool isWindowMain() const override { return true; }
    platform::Point overlayPointFromBasePoint(platform::Point p) const override
    {
        return {p.x * viewZoom, p.y * viewZoom};
    }
    void setOverlayNeedsDisplayInRect(const platform::Rect&) override {}
    void setOverlayNeedsDisplay() override {}
    void displayOverlay() override {}
    platform::Point pointerLocationInBasePoints() const override { return {}; }
    platform::Point pointerScreenLocation() const override { return {}; }
    platform::Point screenPointFromViewPoint(platform::Point p) const override { return p; }
    void showDisappearingItemEffect(platform::Point) override {}

    double viewZoom = 1;
};

struct Scene {
    Scene()
    {
        IMMagickWand::setCollaborators({{}, [] { return ZVSelectionController::create(); }});
        model = std::make_unique<IMMagickWand>();
        model->setImageSize({kSide, kSide});
        model->setView(&canvas);
        selection = static_cast<ZVSelectionController*>(model->selectionController());
        std::mt19937 random(7);
        QByteArray noise(kSide * kSide, 0);
        for (char& byte : noise)
            byte = char((random() & 1) ? 255 : 0);
        selection->pauseSelectionAnimation();
        selection->restoreSelectionFromData(noise, {0, 0, kSide, kSide}, {});
    }

    BenchCanvas canvas;
    std::unique_ptr<IMMagickWand> model;
    ZVSelectionController* selection = nullptr;
    QImage overlay{kOverlayWidth, kOverlayHeight, QImage::Format_ARGB32_Premultiplied};
};

Scene& scene()
{
    static Scene shared;
    return shared;
}

// The overlay's painter as its view sets it up: y up from the lower-left corner.
void preparePainter(QPainter& painter)
{
    painter.setTransform(QTransform(1, 0, 0, -1, 0, kOverlayHeight));
}

void AntsTick(benchmark::State& state)
{
    Scene& s = scene();
    s.canvas.viewZoom = double(state.range(0)) / 100.0;
    const platform::Rect dirty{0, 0, kOverlayWidth, kOverlayHeight};
    for (auto _ : state) {
        QPainter painter(&s.overlay);
        preparePainter(painter);
        s.selection->drawInOverlayWindowPointerRect(painter, dirty);
    }
    state.counters["edges"] = double(s.selection->edges().size());
}

void FillRectsAlone(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = double(state.range(0)) / 100.0;
    std::vector<QRect> rects =
        ZVSelectionController::selectionRectangles(s.selection->edges(), s.selection->maskOffset(), zoom);
    const QRect overlay(0, 0, kOverlayWidth, kOverlayHeight);
    std::erase_if(rects, [&](const QRect& r) { return !r.intersects(overlay); });
    const QBrush brush = ZVSelectionController::selectionPatternColor();
    for (auto _ : state) {
        QPainter painter(&s.overlay);
        preparePainter(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.setBrushOrigin(0, s.selection->_selectionAnimationPatternPhase());
        painter.drawRects(rects.data(), int(rects.size()));
    }
    state.counters["rects"] = double(rects.size());
}

BENCHMARK(AntsTick)->ArgName("zoom%")->Arg(100)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FillRectsAlone)->ArgName("zoom%")->Arg(100)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The ants draw on the main thread: one core.
    tbb::global_control oneCore(tbb::global_control::max_allowed_parallelism, 1);
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nOne tick of the ants of a 2048 x 2048 noise selection in a 1920 x 1080 overlay (ms):\n");
    for (const int zoom : {100, 50}) {
        const std::string suffix = "/zoom%:" + std::to_string(zoom) + "/";
        const double ours = reporter.medianOf("AntsTick" + suffix);
        const double fill = reporter.medianOf("FillRectsAlone" + suffix);
        std::printf("  zoom %3d%%: tick %7.2f, fill alone %7.2f, ratio %.2f, 16 ticks a second %.0f %% of a core\n",
                    zoom, ours, fill, fill > 0 ? ours / fill : 0.0, ours * 16 / 10);
    }
    return 0;
}
