#pragma once

// The 1920 × 1080 canvas over the 20-layer document of LayerStackDocument.h
// that the canvas benchmarks draw, its panning path, and one frame drawn and
// presented at once. Run under Xvfb with Mesa: swap interval 0, our threads
// and Mesa's (LP_NUM_THREADS) 8, both set before the application exists.

#include "render/ZVView.h"
#include "LayerStackDocument.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace canvasframes {

using namespace layerstack;

inline constexpr int kViewWidth = 1920;
inline constexpr int kViewHeight = 1080;

// Before the application exists: Mesa's rasteriser threads, and frames
// presented without waiting for a display refresh.
inline void prepareDisplay()
{
    ::setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 1);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// Registers a benchmark of frames: real time in milliseconds, with only the
// repetitions' aggregates reported, whose medians the programs' summaries
// read; three repetitions unless the command line asks for a number.
inline void addFrameBenchmark(const std::string& name, std::function<void(benchmark::State&)> function, int argc,
                              char** argv)
{
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    benchmark::internal::Benchmark* benchmark =
        benchmark::RegisterBenchmark(name.c_str(), [function](benchmark::State& state) { function(state); });
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
    if (!repetitionsGiven)
        benchmark->Repetitions(3);
}

inline Document& layerStack()
{
    static Document* made = makeDocument().release();
    return *made;
}

class BenchWindowController : public ZVViewWindowController {
public:
    void imageChanged(const void*) override {}
    ZVViewDocument* viewDocument() override { return nullptr; }
    IMMagickWand* magickWand() override { return layerStack().model.get(); }
};

// The view's visible origin (view coordinates, y up) for frame n.
struct Pan {
    double x = 1000, y = 900, dx = 16, dy = 9;

    void step(platform::Size frame, platform::Size visible = {kViewWidth, kViewHeight})
    {
        const double maxX = frame.width - visible.width, maxY = frame.height - visible.height;
        if (x + dx < 0 || x + dx > maxX)
            dx = -dx;
        if (y + dy < 0 || y + dy > maxY)
            dy = -dy;
        x += dx;
        y += dy;
    }
};

inline ZVView& canvas()
{
    static BenchWindowController controller;
    static ZVView* view = [] {
        auto* v = new ZVView;
        v->setWindowController(&controller);
        v->setBaseSize({double(kWidth), double(kHeight)});
        v->awakeFromNib();
        v->resize(kViewWidth, kViewHeight);
        v->show();
        while (!v->windowHandle() || !v->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Until the first frame is drawn: an exposed window may still refuse a
        // repaint while the display settles.
        for (int i = 0; i < 100 && !platform::isEmptyRect(v->dirtyRect()); ++i) {
            v->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return v;
    }();
    return *view;
}

inline void setZoom(ZVView& view, float zoom, Pan& pan)
{
    view.setZoom(zoom);
    view.updateFrameWithNewZoomValue();
    const platform::Size frame = view.frame().size;
    pan.x = std::min(pan.x, frame.width - kViewWidth);
    pan.y = std::min(pan.y, frame.height - kViewHeight);
}

// Draws a frame of the canvas and waits until the display has it, splitting
// each frame's time in two: the widget's paint with the copy of its dirty
// part to the window, and the wait for the display server to take it.
class Presenter {
public:
    explicit Presenter(ZVView& view) : m_view(view) { m_clock.start(); }
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Draws the view now and waits until it is on the screen; false when it
    // was not presented. Adds the view pixels rendered to `rendered`.
    bool present(double& rendered)
    {
        const qint64 requested = m_clock.nsecsElapsed();
        m_view.repaint();
        const qint64 painted = m_clock.nsecsElapsed();
        // A round trip: the server has drawn what the window sent before it.
        QGuiApplication::sync();
        m_paintSum += double(painted - requested) * 1e-6;
        m_composeSum += double(m_clock.nsecsElapsed() - painted) * 1e-6;
        for (const platform::Rect& r : m_view.renderedRects())
            rendered += r.size.width * r.size.height;
        return m_view.isVisible() && platform::isEmptyRect(m_view.dirtyRect());
    }

    // Milliseconds summed over the frames since the last reset.
    double paintSum() const { return m_paintSum; }
    double composeSum() const { return m_composeSum; }
    void resetSums() { m_paintSum = m_composeSum = 0; }

private:
    ZVView& m_view;
    QElapsedTimer m_clock;
    double m_paintSum = 0;
    double m_composeSum = 0;
};

// Three frames to settle, then the timed ones, counted as frames per second.
inline void timeFrames(benchmark::State& state, const std::function<void()>& frame)
{
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Frames per second of the canvas panning by (16, 9) view pixels a frame,
// bouncing at the canvas's edges, as a drag does; "rendered" counts the view
// pixels rendered a frame (the strips the move uncovers).
inline void panFrames(benchmark::State& state, float zoom)
{
    ZVView& view = canvas();
    Pan pan;
    setZoom(view, zoom, pan);
    double rendered = 0;
    Presenter presenter(view);
    auto frame = [&] {
        pan.step(view.frame().size);
        // Without a clip view the frame's origin scrolls the widget over the canvas.
        view.setFrameOrigin({-pan.x, -pan.y});
        if (!presenter.present(rendered))
            state.SkipWithError("the frame was not presented");
    };
    for (int i = 0; i < 3; ++i)
        frame();
    rendered = 0;
    presenter.resetSums();
    for (auto _ : state)
        frame();
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["rendered"] = benchmark::Counter(rendered / frames);
    state.counters["paint_ms"] = benchmark::Counter(presenter.paintSum() / frames);
    state.counters["compose_ms"] = benchmark::Counter(presenter.composeSum() / frames);
}

} // namespace canvasframes
