// A recorded 3-second stroke (200 samples a second, a loop across the
// canvas) given to the Brush tool on the 20-layer 4000 × 3000 document of the
// render benchmarks in a 1920 × 1080 canvas, at zoom 1 and 0.25, at R 50 and
// R 300, once at pressure 1 (a mouse) and once with pressure rising from 0.2
// to 1 and back (a pen). Each 1/60 s the samples that came in are drained as
// the stroke thread drains them (the batch), then the tool's dirty rectangle
// is redrawn and the frame presented (the redraw). Printed: the longest batch,
// the longest and the mean redraw (the mean also split into the canvas's paint
// and the wait for the display server to take the frame), the floor (a frame whose dirty
// rectangle is one pixel), and the commit at mouse-up. Run under Xvfb with
// Mesa: our threads and Mesa's (LP_NUM_THREADS) 8.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>

#include "model/ZVLayerEditor.h"
#include "paint/MyPaintBridge.h"
#include "paint/ZVColorsController.h"
#include "paint/ZVBrushTool.h"
#include "paint/ZVPaintingBrush.h"
#include "render/CanvasFrames.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

using namespace canvasframes;

namespace {

constexpr int kSamples = 600;
constexpr int kSamplesPerFrame = 200 / 60 + 1;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class StrokeTool : public ZVBrushTool {
public:
    ZVPaintingBrush::Pointer brush;

protected:
    ZVPaintingBrush::Pointer brushForStroke() override { return brush; }
};

// Sample i of the loop, in canvas pixels (y down).
ZVPaintSample sampleAt(int i, bool pen)
{
    const double angle = 2 * M_PI * i / kSamples;
    const float phase = float(i) / float(kSamples - 1);
    ZVPaintSample sample;
    sample.canvasPoint = {2000 - 1500 * std::cos(angle), 1500 + 1000 * std::sin(2 * angle)};
    sample.pressure = pen ? 0.2 + 0.8 * (1 - std::abs(2 * phase - 1)) : 1.0;
    sample.timestamp = 100 + 0.005 * i;
    return sample;
}

void strokeFrames(benchmark::State& state, float zoom, int radius, bool pen)
{
    ZVView& view = canvas();
    Pan pan;
    setZoom(view, zoom, pan);
    view.setFrameOrigin({-pan.x, -pan.y});
    Presenter presenter(view);
    double rendered = 0;
    // The canvas is on the screen at this zoom and place before the press.
    if (!presenter.present(rendered))
        state.SkipWithError("the frame was not presented");
    // The floor under every redraw: frames whose dirty rectangle is one pixel.
    constexpr int kFloorFrames = 10;
    const Clock::time_point floorStart = Clock::now();
    for (int i = 0; i < kFloorFrames; ++i) {
        view.setNeedsDisplayInRect({pan.x + i, pan.y, 1, 1});
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    }
    const double floor = millisecondsSince(floorStart) / kFloorFrames;
    presenter.resetSums();
    const IMBitmapLayer::Pointer layer = layerStack().layers.back();
    ZVLayerEditor::setLayerForEditingSource([layer] { return layer; });
    double longestBatch = 0, longestRedraw = 0, allRedraws = 0, commit = 0;
    int redraws = 0;
    for (auto _ : state) {
        StrokeTool tool;
        tool.setRunsStrokeThread(false);
        double clock = 100;
        tool.setClock([&clock] { return clock; });
        tool.brush = ZVPaintingBrush::init();
        tool.brush->setBaseValueOfID(3, float(radius));
        const ZVPaintSample first = sampleAt(0, pen);
        // The press comes in view coordinates: zoomed, y up.
        const platform::Point down{first.canvasPoint.x * zoom, (view.baseSize().height - first.canvasPoint.y) * zoom};
        ZVViewEvent press;
        press.type = ZVViewEvent::Type::LeftMouseDown;
        press.locationInView = down;
        press.pressure = float(first.pressure);
        tool.mouseDownAt(down, 0, press, view);
        for (int i = 1; i < kSamples; i += kSamplesPerFrame) {
            for (int k = i; k < std::min(kSamples, i + kSamplesPerFrame); ++k) {
                clock = sampleAt(k, pen).timestamp;
                tool.addEventToQueue(sampleAt(k, pen));
            }
            Clock::time_point start = Clock::now();
            tool.paintCurrentQueue();
            longestBatch = std::max(longestBatch, millisecondsSince(start));
            start = Clock::now();
            tool._redrawPainting();
            if (!presenter.present(rendered))
                state.SkipWithError("the frame was not presented");
            const double redraw = millisecondsSince(start);
            longestRedraw = std::max(longestRedraw, redraw);
            allRedraws += redraw;
            ++redraws;
        }
        ZVViewEvent release = press;
        release.type = ZVViewEvent::Type::LeftMouseUp;
        const Clock::time_point start = Clock::now();
        tool.mouseUpAt(down, 0, release, view);
        commit = millisecondsSince(start);
        state.PauseTiming();
        layer->layerPixelsHolder()->setImageBufferDirty(true);
        layer->setLayerEditor(nullptr);
        state.ResumeTiming();
    }
    state.counters["longest batch ms"] = longestBatch;
    state.counters["longest redraw ms"] = longestRedraw;
    state.counters["mean redraw ms"] = redraws ? allRedraws / redraws : 0;
    state.counters["commit ms"] = commit;
    state.counters["floor redraw ms"] = floor;
    // The mean redraw in two: the canvas's paint with its copy to the window, and the display server's round trip.
    state.counters["mean paint ms"] = redraws ? presenter.paintSum() / redraws : 0;
    state.counters["mean compose ms"] = redraws ? presenter.composeSum() / redraws : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
    qputenv("ZANVORA_CONFIG_DIR", folder.filePath("config").toLocal8Bit());
    prepareDisplay();
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    for (const float zoom : {1.0f, 0.25f})
        for (const int radius : {50, 300})
            for (const bool pen : {false, true}) {
                const std::string name = std::string("StrokeRedraw/") + (zoom == 1.0f ? "zoom1" : "zoom0.25") + "/R" +
                                         std::to_string(radius) + (pen ? "/pen" : "/mouse");
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { strokeFrames(s, zoom, radius, pen); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1);
            }
    benchmark::Initialize(&argc, argv);
    layerStack();
    // As at the application's start: the shared colours exist, and the
    // settings they write when missing are on disk before any stroke.
    ZVColorsController::sharedInstance();
    QCoreApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
