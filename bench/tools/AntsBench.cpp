// One tick's repaint of the marching ants of a 2048 × 2048 noise selection
// (about 4 million edge records) in a 1920 × 1080 overlay, at zoom 1 and
// 0.5. Ours keeps the outline's pixels between ticks; its peer does the same
// in QPainter's own terms: the same rectangles laid once into a mask of
// their area, and each tick the pattern at its phase filled through the mask
// and drawn once. QPainter filling every rectangle each tick is printed apart,
// as what the kept raster saves. One core. Prints the ratios and the share of
// a core that 16 ticks a second take.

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

// At zoom 1 the 2048-pixel image reaches past the overlay on both axes; at zoom 0.5 it is 1024 ×
// 1024 and fits inside 1920 × 1080.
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
    // A scale without an offset, since the two origins coincide: (100, 40) at zoom 0.5 becomes
    // (50, 20).
    platform::Point overlayPointFromBasePoint(platform::Point p) const override
    {
        return {p.x * viewZoom, p.y * viewZoom};
    }
    // Requests to repaint do nothing: the benchmark calls the drawing itself, once an iteration.
    void setOverlayNeedsDisplayInRect(const platform::Rect&) override {}
    void setOverlayNeedsDisplay() override {}
    void displayOverlay() override {}
    platform::Point pointerLocationInBasePoints() const override { return {}; }
    platform::Point pointerScreenLocation() const override { return {}; }
    platform::Point screenPointFromViewPoint(platform::Point p) const override { return p; }
    void showDisappearingItemEffect(platform::Point) override {}

    // Read by both zoom() and the point conversion, so the two agree. It may change between runs,
    // not within one.
    double viewZoom = 1;
};

// The selection shared by the three benchmarks. The canvas is declared ahead of the model that is
// given its address, so it is destroyed after the model. The selection pointer is borrowed:
// nothing here deletes through it.
struct Scene {
    Scene()
    {
        // The factory has to be in place before the model is asked for its selection controller.
        // The cast below relies on it, as it fixes the controller's concrete type.
        IMMagickWand::setCollaborators({{}, [] { return ZVSelectionController::create(); }});
        model = std::make_unique<IMMagickWand>();
        model->setImageSize({kSide, kSide});
        model->setView(&canvas);
        selection = static_cast<ZVSelectionController*>(model->selectionController());
        // A fixed seed gives the same noise, and so the same edges, in every run. Of about 2 ×
        // 2048 × 2048 = 8.4 million neighbouring pairs roughly half differ, which makes the 4
        // million edges.
        std::mt19937 random(7);
        QByteArray noise(kSide * kSide, 0);
        for (char& byte : noise)
            byte = char((random() & 1) ? 255 : 0);
        // Paused because main never starts an event loop that could serve a timer; each tick is
        // drawn by hand.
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
    // Maps y to 1080 − y: the bottom edge, y = 0, lands at 1080 and y = 1080 lands at 0.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, kOverlayHeight));
}

void AntsTick(benchmark::State& state)
{
    Scene& s = scene();
    // The argument is a percentage, as benchmark arguments are integers: 50 becomes 0.5. The scene
    // is shared, so each run sets its own zoom before drawing.
    s.canvas.viewZoom = double(state.range(0)) / 100.0;
    const platform::Rect dirty{0, 0, kOverlayWidth, kOverlayHeight};
    for (auto _ : state) {
        // Opening and closing the painter is part of the tick, as it is in the two QPainter
        // benchmarks.
        QPainter painter(&s.overlay);
        preparePainter(painter);
        s.selection->drawInOverlayWindowPointerRect(painter, dirty);
    }
    state.counters["edges"] = double(s.selection->edges().size());
}

// The overlay's rectangles at the zoom, in the overlay's y-up coordinates.
std::vector<QRect> overlayRects(Scene& s, double zoom)
{
    std::vector<QRect> rects =
        ZVSelectionController::selectionRectangles(s.selection->edges(), s.selection->maskOffset(), zoom);
    const QRect overlay(0, 0, kOverlayWidth, kOverlayHeight);
    // Rectangles wholly outside the overlay are dropped, so QPainter is not charged for them. At
    // zoom 1 this removes those past x = 1919 or y = 1079.
    std::erase_if(rects, [&](const QRect& r) { return !r.intersects(overlay); });
    return rects;
}

void FillRectsAlone(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = double(state.range(0)) / 100.0;
    // Computed before the loop: the iterations time the filling alone, not the making of the
    // rectangles.
    std::vector<QRect> rects = overlayRects(s, zoom);
    const QBrush brush = ZVSelectionController::selectionPatternColor();
    for (auto _ : state) {
        QPainter painter(&s.overlay);
        preparePainter(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // A pen would outline each rectangle on top of the fill and widen the lines.
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        // The phase moves the pattern's origin along y, which is what makes the ants march.
        painter.setBrushOrigin(0, s.selection->_selectionAnimationPatternPhase());
        painter.drawRects(rects.data(), int(rects.size()));
    }
    state.counters["rects"] = double(rects.size());
}

void PatternThroughKeptMask(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = double(state.range(0)) / 100.0;
    const std::vector<QRect> rects = overlayRects(s, zoom);
    const QTransform flip(1, 0, 0, -1, 0, kOverlayHeight);
    // Starts null, and uniting a null rectangle with another gives the other, so the first one is
    // taken as it is.
    QRect bounds;
    for (const QRect& r : rects)
        bounds |= r;
    // The bounds turn from y-up to image rows and are cut to the overlay. Bounds of 1024 × 1024 at
    // the origin get their top at 1080 − 1024 = 56 and end at the last row, 1079.
    const QRect area = flip.mapRect(bounds) & QRect(0, 0, kOverlayWidth, kOverlayHeight);
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        // Qt applies the left factor first: flip, then move the area's corner to the mask's pixel
        // (0, 0). With the area's top at 56, y = 1024 flips to 56 and ends in row 0.
        painter.setTransform(flip * QTransform::fromTranslate(-area.x(), -area.y()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRects(rects.data(), int(rects.size()));
    }
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    const QBrush brush = ZVSelectionController::selectionPatternColor();
    for (auto _ : state) {
        {
            QPainter painter(&layer);
            // Source replaces last tick's pixels outright, so the layer needs no clearing between
            // iterations.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // This painter is not flipped, so its y runs down and the phase changes sign to shift
            // the pattern the same way as in the y-up painter.
            painter.setBrushOrigin(0, -s.selection->_selectionAnimationPatternPhase());
            painter.fillRect(layer.rect(), brush);
            // Keeps the pattern in proportion to the mask's alpha: it stays under the white
            // rectangles and vanishes where the mask is transparent.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, mask);
        }
        // The painter on the layer has ended with its block, so the layer is complete. It already
        // has image rows and needs no flip, just the area's corner.
        QPainter painter(&s.overlay);
        painter.drawImage(area.topLeft(), layer);
    }
    state.counters["rects"] = double(rects.size());
}

BENCHMARK(AntsTick)->ArgName("zoom%")->Arg(100)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PatternThroughKeptMask)->ArgName("zoom%")->Arg(100)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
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
    // Without results there are no medians to print, so the program stops with a failure code.
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nOne tick of the ants of a 2048 x 2048 noise selection in a 1920 x 1080 overlay "
                "(median ms ± standard deviation):\n");
    for (const int zoom : {100, 50}) {
        // Google Benchmark writes the argument into the name as "/zoom%:100" and further settings
        // after another slash, so this text singles out one zoom.
        const std::string suffix = "/zoom%:" + std::to_string(zoom) + "/";
        const double ours = reporter.medianOf("AntsTick" + suffix);
        const double peer = reporter.medianOf("PatternThroughKeptMask" + suffix);
        // The share of a core is ms × 16 / 1000 × 100, shortened to ms × 16 / 10: a 5 ms tick
        // takes 80 ms of each second, 8 %. A missing peer time prints a ratio of 0 instead of
        // dividing by zero.
        std::printf("  zoom %3d%%: tick %s, QPainter through a kept mask %s, ratio %.2f, 16 ticks a second %.0f %% "
                    "of a core; QPainter filling every rectangle each tick %s\n",
                    zoom, reporter.describe("AntsTick" + suffix).c_str(),
                    reporter.describe("PatternThroughKeptMask" + suffix).c_str(), peer > 0 ? ours / peer : 0.0,
                    ours * 16 / 10, reporter.describe("FillRectsAlone" + suffix).c_str());
    }
    return 0;
}
