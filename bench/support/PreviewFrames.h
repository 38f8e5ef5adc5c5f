#pragma once

// What the palette preview benchmarks share: a 4000 × 3000 photo layer in a
// real document window whose canvas shows 1920 × 1080, a palette's modal
// run, and the time from a change in the palette to the canvas frame that
// shows its preview, with the 90th percentile of the frames; beside it the
// engine alone rendering the last preview's chain over the visible region.
// Run under Xvfb with a screen larger than the canvas: our threads and
// Mesa's 8, swap interval 0.
//
//   zvbench::PreviewBenchApplication application(argc, argv);
//   ... register the filters and the managers (as Keeping<Manager>)
//   ... register the benchmarks: insidePalette, then timeFrames with a step
//   const platform::Rect visible = zvbench::runPreviewBenchmarks(argc, argv, reporter);
//   ... print the summary
//   zvbench::closePreviewDocument();

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraSlider.h"
#include "document/ZVDocument.h"
#include "effects/ZVEffectFilterManager.h"
#include "filters/ZVFiltersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include "support/PhotoBuffer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zvbench {

inline constexpr int kPreviewThreads = 8;
inline constexpr int kLayerWidth = 4000, kLayerHeight = 3000;
inline constexpr int kCanvasWidth = 1920, kCanvasHeight = 1080;
// Zoom 1, and the whole layer in view.
inline constexpr float kPreviewZooms[] = {1.0f, 0.25f};

using PreviewChain = ZVFilterOperation::FilterChain;

// The chain of the last preview of any palette, for the engine-alone figure.
inline PreviewChain& lastPreview()
{
    static PreviewChain chain;
    return chain;
}

// A manager that keeps its previews' chains.
template <class Manager>
class Keeping : public Manager {
protected:
    void chainWillRun(std::size_t filter, const PreviewChain& chain, bool commit) override
    {
        if (!commit)
            lastPreview() = chain;
        Manager::chainWillRun(filter, chain, commit);
    }
};

// Our threads and Mesa's, no wait for the display's refresh, the
// application and its delegate: made first in main.
class PreviewBenchApplication {
public:
    PreviewBenchApplication(int& argc, char** argv)
        : m_environment(), m_application(argc, argv),
          m_threads(tbb::global_control::max_allowed_parallelism, kPreviewThreads)
    {
    }

private:
    struct Environment {
        Environment()
        {
            ::setenv("LP_NUM_THREADS", std::to_string(kPreviewThreads).c_str(), 1);
            QSurfaceFormat format = QSurfaceFormat::defaultFormat();
            format.setSwapInterval(0);
            QSurfaceFormat::setDefaultFormat(format);
        }
    } m_environment;
    ZVApplication m_application;
    tbb::global_control m_threads;
    ZVApplicationDelegate m_delegate;
};

class SelectedPreviewLayer : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return {layer}; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return {layer}; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }
    std::shared_ptr<IMBaseLayer> layer;
};

struct PreviewSetup {
    std::unique_ptr<ZVDocumentController> documents;
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* window = nullptr;
    ZVView* view = nullptr;
    SelectedPreviewLayer selection;
};

inline PreviewSetup& previewSetup()
{
    static PreviewSetup made;
    return made;
}

// The document of the photo layer, its window shown with the canvas at 1920 × 1080.
inline void openPreviewDocument()
{
    PreviewSetup& s = previewSetup();
    IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
    ZVViewCollaborators view;
    addDocumentWindowCollaborators(view);
    ZVView::setCollaborators(std::move(view));
    installDocumentWindowFactory();
    s.documents = std::make_unique<ZVDocumentController>();

    s.document = std::make_shared<ZVDocument>();
    s.document->magickWand().newImageWithSize({kLayerWidth, kLayerHeight}, 72, 1, nullptr, true);
    s.document->makeWindowControllers();
    s.documents->addDocument(s.document);
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(s.document->magickWand().layersList().front());
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(photoBuffer(kLayerWidth, kLayerHeight)));
    layer->setDirty(true);
    s.selection.layer = layer;
    ZVShellService<ZVShellLayers>::install(&s.selection);

    s.window = static_cast<ZVDrawWindowController*>(s.document->mainWindowController());
    QWidget* window = s.window->window();
    s.view = window->findChild<ZVView*>();
    window->move(0, 0);
    window->show();
    window->activateWindow();
    // Grow the window until its canvas shows the wanted size.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const platform::Rect visible = s.view->visibleRect();
        const int dw = kCanvasWidth - int(visible.size.width), dh = kCanvasHeight - int(visible.size.height);
        if (dw == 0 && dh == 0 && window->isActiveWindow())
            break;
        window->resize(window->width() + dw, window->height() + dh);
    }
}

// The managers, the document and its window go before the application does.
inline void closePreviewDocument()
{
    ZVFiltersController::sharedInstance()->releaseFilterManagers();
    ZVShellService<ZVShellLayers>::install(nullptr);
    PreviewSetup& s = previewSetup();
    s.documents->removeDocument(s.document.get());
    s.document.reset();
    s.documents.reset();
}

inline void setPreviewZoom(float zoom)
{
    ZVView& view = *previewSetup().view;
    view.setZoom(zoom);
    view.updateFrameWithNewZoomValue();
    view.centerScrollView();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Counts the canvas's paint events.
class PaintCounter : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
};

// A frame that has not begun this long after its change is lost. A slow
// frame on a loaded machine is measured as it is.
inline constexpr qint64 kLostFrameMs = 60000;

// Makes the change and waits for the canvas frame after it to reach the
// display; adds the milliseconds of the wait for the display server, after
// the paint, to `composed`. False when no frame came.
inline bool changeAndPresent(const std::function<void()>& change, double* composed = nullptr)
{
    ZVView& view = *previewSetup().view;
    PaintCounter counter;
    view.installEventFilter(&counter);
    QElapsedTimer waited;
    waited.start();
    change();
    // From the change made: a slow change still has its frame waited for.
    QElapsedTimer sinceChange;
    sinceChange.start();
    while (counter.painted == 0 && sinceChange.elapsed() < kLostFrameMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view.removeEventFilter(&counter);
    const qint64 painted = waited.nsecsElapsed();
    // A round trip: the server has drawn what the window sent before it.
    QGuiApplication::sync();
    if (composed && counter.painted > 0)
        *composed += double(waited.nsecsElapsed() - painted) * 1e-6;
    return counter.painted > 0;
}

inline bool slideAndPresent(UmbraSlider* slider, double value, double* composed = nullptr)
{
    return changeAndPresent(
        [&] {
            slider->setDoubleValue(value);
            slider->sendAction();
        },
        composed);
}

// A palette: the identifier that opens it, its manager's class and its index there.
struct PreviewPalette {
    const char* filter;
    const char* className;
    std::size_t index;
    bool hasSliders = true;
    // Its steps are drag steps on a hue wheel.
    bool wheel = false;
};

// The palette's filter as a part of a benchmark's name: spaces as underscores.
inline std::string caseName(const PreviewPalette& palette)
{
    std::string name = palette.filter;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

inline ZVEffectFilterManager* managerOf(const PreviewPalette& palette)
{
    return dynamic_cast<ZVEffectFilterManager*>(
        ZVFiltersController::sharedInstance()->filterManagerOfClass(QLatin1String(palette.className)));
}

// Runs `body` inside the palette's modal run, then cancels it.
inline void insidePalette(const PreviewPalette& palette, const std::function<void(ZVEffectFilterManager&)>& body,
                          const std::function<void(ZVEffectFilterManager&)>& beforeCancel = {})
{
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        ZVEffectFilterManager* manager = managerOf(palette);
        // A wrong entry would time another palette, or leave this one's modal run waiting for good.
        if (!manager || palette.index >= manager->declarations().size() ||
            manager->declarations()[palette.index].identifier != QLatin1String(palette.filter)) {
            std::fprintf(stderr, "%s is not palette %zu of %s\n", palette.filter, palette.index, palette.className);
            std::abort();
        }
        body(*manager);
        if (beforeCancel)
            beforeCancel(*manager);
        manager->palette(palette.index).cancelButton->performClick();
    });
    ZVFiltersController::sharedInstance()->showPalleteOfFilter(QLatin1String(palette.filter));
}

// A change that flips between two states (true: to the second), presents
// its frame and adds the display server's wait to `composed`; false when no
// frame came.
using PreviewStep = std::function<bool(bool flip, double* composed)>;

// The first slider steps between the value the opening gave it and one
// step above, the others as the opening left them; or, `largest`, between
// its maximum and one step below, the others at their maxima. The sliders'
// own ranges count: an opening may set them from the layer.
inline PreviewStep sliderSteps(ZVEffectFilterManager& manager, const PreviewPalette& palette, bool largest)
{
    const auto& declaration = manager.declarations()[palette.index];
    const auto& sliders = manager.palette(palette.index).sliders;
    UmbraSlider* slider = sliders[0];
    const double step = declaration.parameters[0].step;
    const double a = largest ? slider->maxValue() : slider->doubleValue();
    const double b = largest ? a - step : a + step;
    if (largest)
        for (std::size_t k = 1; k < sliders.size(); ++k)
            sliders[k]->setDoubleValue(sliders[k]->maxValue());
    slideAndPresent(slider, b);
    return [=](bool flip, double* composed) { return slideAndPresent(slider, flip ? a : b, composed); };
}

// The frame cases, by name, in which a frame was lost, with the run of the
// case that lost it (1 for the first), and how many runs each case began.
struct LostFrames {
    std::map<std::string, int> lostIn;
    std::map<std::string, int> runs;
};

inline LostFrames& lostFrames()
{
    static LostFrames lost;
    return lost;
}

// Begins a run of a frame case; false, with the run skipped, when an earlier
// run of the case lost a frame. Google Benchmark (1.7) takes the statistics
// of a case's aggregates from its first run, which a skipped run lacks: a
// skipped first run beside measured ones would crash it. So every run after
// a lost frame skips as well, and a case that lost one in its first run has
// no aggregates.
inline bool beginFrameRun(benchmark::State& state, const std::string& name)
{
    LostFrames& lost = lostFrames();
    ++lost.runs[name];
    if (!lost.lostIn.count(name))
        return true;
    state.SkipWithError("a frame was lost in an earlier run");
    return false;
}

// Skips the run: a change whose frame never came. The caller leaves the loop.
inline void frameLost(benchmark::State& state, const std::string& name, const char* message)
{
    LostFrames& lost = lostFrames();
    lost.lostIn.emplace(name, lost.runs[name]);
    state.SkipWithError(message);
}

// The cases that lost a frame, after the summary: the aggregates of such a
// case are of its runs before the loss, and it has none with fewer than two.
inline void printLostFrames()
{
    for (const auto& [name, run] : lostFrames().lostIn) {
        const int runs = lostFrames().runs[name];
        if (run > 2)
            std::printf("  %s lost a frame in run %d of %d: its median is of the %d runs before\n", name.c_str(), run,
                        runs, run - 1);
        else
            std::printf("  %s lost a frame in run %d of %d: no median\n", name.c_str(), run, runs);
    }
}

// Times each iteration's step to its presented frame; adds the 90th
// percentile of the frames and the display server's mean wait. `name` is
// the case's.
inline void timeFrames(benchmark::State& state, const std::string& name, const PreviewStep& step)
{
    if (!beginFrameRun(state, name))
        return;
    bool flip = false;
    double composed = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        flip = !flip;
        QElapsedTimer frame;
        frame.start();
        if (!step(flip, &composed)) {
            frameLost(state, name, "no frame after the preview");
            return;
        }
        frames.push_back(double(frame.nsecsElapsed()) * 1e-6);
    }
    if (state.iterations() > 0)
        state.counters["compose_ms"] = composed / double(state.iterations());
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        state.counters["p90_ms"] = frames[std::min(frames.size() - 1, std::size_t(0.9 * double(frames.size())))];
    }
}

// The chain rendered by the engine alone over the canvas's visible region;
// a preview at a level of detail renders its smaller image and scales it back.
inline void renderVisible(benchmark::State& state, const PreviewChain& chain, float zoom, bool levelOfDetail)
{
    if (chain.empty()) {
        state.SkipWithError("no preview chain");
        return;
    }
    const platform::Rect visible = previewSetup().view->visibleRect();
    ci::Image image = chain.back()->outputImage();
    const float lod = levelOfDetail ? std::min(zoom, 1.0f) : 1.0f;
    if (zoom != lod)
        image = image.imageByApplyingTransform(ci::AffineTransform::scale(zoom / lod, zoom / lod));
    const ci::Context context;
    std::vector<std::uint8_t> pixels(std::size_t(visible.size.width) * std::size_t(visible.size.height) * 4);
    for (auto _ : state) {
        context.render(image, pixels.data(), std::ptrdiff_t(visible.size.width) * 4, visible, ci::PixelFormat::RGBA8);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Six frames a run in milliseconds of real time, three runs unless the
// command line gives its own count; only the aggregates are reported.
inline void previewRuns(benchmark::internal::Benchmark* benchmark, bool repetitionsGiven)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6)->ReportAggregatesOnly(true);
    if (!repetitionsGiven)
        benchmark->Repetitions(3);
}

// Opens the document, runs the benchmarks the command line names through
// `reporter` and answers the visible rectangle of the canvas, back at zoom 1.
inline platform::Rect runPreviewBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    openPreviewDocument();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The runs leave the zoom of the last one taken.
    setPreviewZoom(1.0f);
    return previewSetup().view->visibleRect();
}

inline bool repetitionsGiven(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            return true;
    return false;
}

} // namespace zvbench
