// The live previews of the blur, sharpen, colour effect, halftone, stylize,
// generator and tile palettes and of the Color Balance adjustment on a
// 4000 × 3000 layer in a real document window whose canvas shows 1920 × 1080:
// each figure is the time from a slider value change
// (slider set, action sent) to the canvas frame that shows the new preview,
// at the palette's default values (the first slider stepping between its
// default and one step above) and at its largest values (every slider at
// its maximum, the first stepping between the maximum and one step below),
// at zoom 1 and with the whole layer in view (zoom 0.25). A palette without
// sliders steps its well between its opening image and that image
// mirrored, as two drops would (Color Map), or its first colour well
// between its opening colour and another, as the colour dialog would
// (Clouds); one without sliders or wells (Perspective Tile) moves its first
// corner by a pixel and back; Hue and Saturation drags the red knob of its
// wheel a degree back and forth, one drag step per frame, and Colorize its
// one knob (at red, the stand-in foreground being black). Each frame figure also gives the 90th
// percentile of its frames. Beside each, the engine alone rendering
// the same chain over the same visible region into memory. Run under Xvfb
// with a screen larger than the canvas: our threads and Mesa's 8, swap
// interval 0.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVDocumentController.h"
#include "app/ZVShellServices.h"
#include "ci/Context.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraSliderCell.h"
#include "controls/ZVPlatformColorWell.h"
#include "document/ZVDocument.h"
#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVColorEffectFiltersManager.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVGeneratorFiltersManager.h"
#include "effects/ZVHalftoneFiltersManager.h"
#include "effects/ZVSharpenFiltersManager.h"
#include "effects/ZVStylizeFiltersManager.h"
#include "effects/ZVTileEffectFiltersManager.h"
#include "controls/ZVRopeControl.h"
#include "platform/NotificationCenter.h"
#include "filters/ZVFiltersController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoLayer.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kCanvasWidth = 1920, kCanvasHeight = 1080;

using Chain = ZVFilterOperation::FilterChain;

// The chain of the last preview of any palette, for the engine-alone figure.
Chain& lastPreview()
{
    static Chain chain;
    return chain;
}

template <class Manager>
class Keeping : public Manager {
protected:
    void chainWillRun(std::size_t filter, const Chain& chain, bool commit) override
    {
        if (!commit)
            lastPreview() = chain;
        Manager::chainWillRun(filter, chain, commit);
    }
};

class SelectedLayer : public ZVShellLayers {
public:
    ZVLayerList selectedLayers() const override { return {layer}; }
    ZVLayerList selectedLayersForEditingWithMasksFiltered() const override { return {layer}; }
    std::shared_ptr<IMBaseLayer> selectedLayerForEditing() const override { return layer; }
    std::shared_ptr<IMBaseLayer> layer;
};

struct Palette {
    const char* filter;
    const char* className;
    std::size_t index;
    bool hasSliders = true;
    // Its steps are drag steps on a hue wheel.
    bool wheel = false;
};

const Palette kPalettes[] = {
    {"Gaussian Blur", "ZVBlurFiltersManager", 0},   {"Motion Blur", "ZVBlurFiltersManager", 1},
    {"Noise Reduction", "ZVBlurFiltersManager", 2}, {"Zoom Blur", "ZVBlurFiltersManager", 3},
    {"Box Blur", "ZVBlurFiltersManager", 4},        {"Disc Blur", "ZVBlurFiltersManager", 5},
    {"Sharpen Luminance", "ZVSharpenFiltersManager", 0}, {"Unsharp Mask", "ZVSharpenFiltersManager", 1},
    {"Color Monochrome", "ZVColorEffectFiltersManager", 0}, {"Sepia Tone", "ZVColorEffectFiltersManager", 1},
    {"Color Map", "ZVColorEffectFiltersManager", 2, false}, {"Gamma Adjust", "ZVColorEffectFiltersManager", 3},
    {"Circular Screen", "ZVHalftoneFiltersManager", 0},  {"CMYK Halftone", "ZVHalftoneFiltersManager", 1},
    {"Dot Screen", "ZVHalftoneFiltersManager", 2},       {"Hatched Screen", "ZVHalftoneFiltersManager", 3},
    {"Line Screen", "ZVHalftoneFiltersManager", 4},
    {"Bloom", "ZVStylizeFiltersManager", 0},       {"Gloom", "ZVStylizeFiltersManager", 1},
    {"Edges", "ZVStylizeFiltersManager", 2},       {"Edge Work", "ZVStylizeFiltersManager", 3},
    {"Height Field From Mask", "ZVStylizeFiltersManager", 4}, {"Crystallize", "ZVStylizeFiltersManager", 5},
    {"Pixellate", "ZVStylizeFiltersManager", 6},   {"Pointillize", "ZVStylizeFiltersManager", 7},
    {"Hexagonal Pixellate", "ZVStylizeFiltersManager", 8}, {"Line Overlay", "ZVStylizeFiltersManager", 9},
    {"Checkerboard", "ZVGeneratorFiltersManager", 0},    {"Lenticular Halo", "ZVGeneratorFiltersManager", 1},
    {"Star Shine", "ZVGeneratorFiltersManager", 2},      {"Stripes", "ZVGeneratorFiltersManager", 3},
    {"Sunbeams", "ZVGeneratorFiltersManager", 4},        {"Clouds", "ZVGeneratorFiltersManager", 5, false},
    {"Noise", "ZVGeneratorFiltersManager", 6},
    {"Color Balance", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::ColorBalance},
    {"Hue And Saturation", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::HueAndSaturation, true, true},
    {"Channel Mixer", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::ChannelMixer},
    {"Colorize", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::Colorize, true, true},
    {"Kaleidoscope", "ZVTileEffectFiltersManager", 2},  {"Perspective Tile", "ZVTileEffectFiltersManager", 5, false},
};

struct Setup {
    std::unique_ptr<ZVDocumentController> documents;
    std::shared_ptr<ZVDocument> document;
    ZVDrawWindowController* window = nullptr;
    ZVView* view = nullptr;
    SelectedLayer selection;
};

Setup& setup()
{
    static Setup made;
    return made;
}

void openDocument()
{
    Setup& s = setup();
    IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
    ZVViewCollaborators view;
    addDocumentWindowCollaborators(view);
    ZVView::setCollaborators(std::move(view));
    installDocumentWindowFactory();
    s.documents = std::make_unique<ZVDocumentController>();

    s.document = std::make_shared<ZVDocument>();
    s.document->magickWand().newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
    s.document->makeWindowControllers();
    s.documents->addDocument(s.document);
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(s.document->magickWand().layersList().front());
    const std::vector<std::uint8_t> photo = zvbench::photoLayer(kWidth, kHeight);
    auto buffer = ZVImageBuffer::initWithSize({kWidth, kHeight});
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes(),
                    photo.data() + std::size_t(y) * kWidth * 4, std::size_t(kWidth) * 4);
    layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(buffer));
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

void setZoom(float zoom)
{
    ZVView& view = *setup().view;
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

// Makes the change and waits for the canvas frame after it to reach the
// display; adds the milliseconds of the wait for the display server, after
// the paint, to `composed`.
bool changeAndPresent(const std::function<void()>& change, double* composed = nullptr)
{
    ZVView& view = *setup().view;
    PaintCounter counter;
    view.installEventFilter(&counter);
    QElapsedTimer waited;
    waited.start();
    change();
    while (counter.painted == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view.removeEventFilter(&counter);
    const qint64 painted = waited.nsecsElapsed();
    // A round trip: the server has drawn what the window sent before it.
    QGuiApplication::sync();
    if (composed && counter.painted > 0)
        *composed += double(waited.nsecsElapsed() - painted) * 1e-6;
    return counter.painted > 0;
}

bool slideAndPresent(UmbraSlider* slider, double value, double* composed = nullptr)
{
    return changeAndPresent(
        [&] {
            slider->setDoubleValue(value);
            slider->sendAction();
        },
        composed);
}

// The first well of a palette without sliders shows the image, as a drop would.
bool dropAndPresent(ZVFilterPaletteImahgeView* well, const QImage& image, double* composed = nullptr)
{
    return changeAndPresent(
        [&] {
            well->setImage(image);
            platform::NotificationCenter::defaultCenter().postNotification(
                ZVFilterPaletteImahgeView::ImageChangedNotification, well);
        },
        composed);
}

ZVEffectFilterManager* managerOf(const Palette& palette)
{
    return dynamic_cast<ZVEffectFilterManager*>(
        ZVFiltersController::sharedInstance()->filterManagerOfClass(QLatin1String(palette.className)));
}

// A mouse event on the wheel's knob track at a view angle.
void sendToWheel(ZVHSControlView* wheel, QEvent::Type type, double viewAngle)
{
    const QPointF p =
        wheel->centerPoint() + UmbraSliderCell::pointForAngle(viewAngle, ZVHSControlView::kKnobTrackRadius);
    const QPointF local(p.x(), wheel->height() - p.y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, wheel->mapToGlobal(local), button, held, {});
    QCoreApplication::sendEvent(wheel, &event);
}

ZVHSControlView* wheelOf(ZVEffectFilterManager& manager, const Palette& palette)
{
    auto* adjustments = dynamic_cast<ZVImageGroupFiltersManager*>(&manager);
    if (!adjustments)
        return nullptr;
    return palette.index == ZVImageGroupFiltersManager::Colorize ? adjustments->new_colorize_controls().controlView
                                                                 : adjustments->new_hs_controls().controlView;
}

// Runs `body` inside the palette's modal run, then cancels it.
void insidePalette(const Palette& palette, const std::function<void(ZVEffectFilterManager&)>& body)
{
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        ZVEffectFilterManager* manager = managerOf(palette);
        if (!manager)
            return;
        body(*manager);
        if (palette.wheel)
            sendToWheel(wheelOf(*manager, palette), QEvent::MouseButtonRelease, 90);
        manager->palette(palette.index).cancelButton->performClick();
    });
    ZVFiltersController::sharedInstance()->showPalleteOfFilter(QLatin1String(palette.filter));
}

// The first slider's two values, and the others' value.
struct Values {
    double a, b;
    bool othersAtMaximum;
};

Values valuesFor(const ZVEffectFilterManager::Parameter& first, bool largest)
{
    return largest ? Values{first.maximum, first.maximum - first.step, true}
                   : Values{first.defaultValue, first.defaultValue + first.step, false};
}

// Sets the palette at its default or largest values, with one change made;
// answers the change that flips between the two values of the step.
std::function<bool(bool, double*)> prepareSteps(ZVEffectFilterManager& manager, const Palette& palette, bool largest)
{
    const auto& controls = manager.palette(palette.index);
    if (palette.wheel) {
        // The sliders at their defaults or largest values, then a drag held on the red knob.
        const auto& declaration = manager.declarations()[palette.index];
        for (std::size_t k = 0; k < controls.sliders.size(); ++k)
            controls.sliders[k]->setDoubleValue(largest ? declaration.parameters[k].maximum
                                                        : declaration.parameters[k].defaultValue);
        if (largest)
            slideAndPresent(controls.sliders[0], declaration.parameters[0].maximum);
        ZVHSControlView* wheel = wheelOf(manager, palette);
        sendToWheel(wheel, QEvent::MouseButtonPress, 90);
        changeAndPresent([=] { sendToWheel(wheel, QEvent::MouseMove, 89); });
        return [=](bool flip, double* composed) {
            return changeAndPresent([=] { sendToWheel(wheel, QEvent::MouseMove, flip ? 88 : 89); }, composed);
        };
    }
    if (controls.sliders.empty() && !controls.colorWells.empty()) {
        ZVPlatformColorWell* well = controls.colorWells.at(0);
        const QColor opening = well->color();
        const QColor other = QColor::fromRgbF(float(1 - opening.redF()), float(opening.greenF()), 0.5f);
        const auto pick = [well](const QColor& colour, double* composed) {
            return changeAndPresent(
                [&] {
                    well->setColor(colour);
                    well->sendAction();
                },
                composed);
        };
        pick(other, nullptr);
        return [=](bool flip, double* composed) { return pick(flip ? opening : other, composed); };
    }
    if (controls.sliders.empty() && !controls.points.empty()) {
        ZVRopeControl* corner = controls.points.front();
        const platform::Point opening = corner->selectedPoint();
        const auto moveTo = [=](platform::Point to, double* composed) {
            return changeAndPresent(
                [&] {
                    corner->setRopePosToLayerPoint(to);
                    corner->_notifyAboutRopeChange();
                },
                composed);
        };
        const platform::Point moved{opening.x + 1, opening.y};
        moveTo(moved, nullptr);
        return [=](bool flip, double* composed) { return moveTo(flip ? opening : moved, composed); };
    }
    if (controls.sliders.empty()) {
        ZVFilterPaletteImahgeView* well = controls.imageWells.at(0);
        const QImage opening = well->image();
        const QImage mirrored = opening.mirrored(true, false);
        dropAndPresent(well, mirrored);
        return [=](bool flip, double* composed) { return dropAndPresent(well, flip ? opening : mirrored, composed); };
    }
    const auto& declaration = manager.declarations()[palette.index];
    const auto& sliders = controls.sliders;
    const Values values = valuesFor(declaration.parameters[0], largest);
    for (std::size_t k = 1; k < sliders.size(); ++k)
        sliders[k]->setDoubleValue(values.othersAtMaximum ? declaration.parameters[k].maximum
                                                          : declaration.parameters[k].defaultValue);
    slideAndPresent(sliders[0], values.b);
    UmbraSlider* first = sliders[0];
    return [=](bool flip, double* composed) { return slideAndPresent(first, flip ? values.a : values.b, composed); };
}

void previewFrames(benchmark::State& state, const Palette& palette, float zoom, bool largest)
{
    setZoom(zoom);
    insidePalette(palette, [&](ZVEffectFilterManager& manager) {
        const auto step = prepareSteps(manager, palette, largest);
        bool flip = false;
        double composed = 0;
        std::vector<double> frames;
        for (auto _ : state) {
            flip = !flip;
            QElapsedTimer frame;
            frame.start();
            if (!step(flip, &composed))
                state.SkipWithError("no frame after the preview");
            frames.push_back(double(frame.nsecsElapsed()) * 1e-6);
        }
        if (state.iterations() > 0)
            state.counters["compose_ms"] = composed / double(state.iterations());
        if (!frames.empty()) {
            std::sort(frames.begin(), frames.end());
            state.counters["p90_ms"] = frames[std::min(frames.size() - 1, std::size_t(0.9 * double(frames.size())))];
        }
    });
}

// The same chain rendered by the engine alone over the canvas's visible region.
void engineAlone(benchmark::State& state, const Palette& palette, float zoom, bool largest)
{
    setZoom(zoom);
    Chain chain;
    platform::Rect visible;
    bool levelOfDetail = false;
    insidePalette(palette, [&](ZVEffectFilterManager& manager) {
        levelOfDetail = manager.declarations()[palette.index].levelOfDetail;
        lastPreview().clear();
        prepareSteps(manager, palette, largest);
        chain = lastPreview();
        visible = setup().view->visibleRect();
    });
    if (chain.empty()) {
        state.SkipWithError("no preview chain");
        return;
    }
    ci::Image image = chain.back()->outputImage();
    // A preview at a level of detail renders its smaller image and scales it back.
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

std::string nameOf(const Palette& palette, float zoom, bool largest, const char* kind)
{
    std::string name = palette.filter;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return "EffectPreview/" + name + (zoom == 1.0f ? "/zoom1" : "/zoom0.25") + (largest ? "/largest" : "/defaults") +
           "/" + kind;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 1);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    ZVApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    ZVApplicationDelegate delegate;
    registerEffectsFilters();
    ZVFilterManager::registerClass("ZVBlurFiltersManager", [] { return std::make_unique<Keeping<ZVBlurFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVSharpenFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVSharpenFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVColorEffectFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVColorEffectFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVHalftoneFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVHalftoneFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVStylizeFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVStylizeFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVGeneratorFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVGeneratorFiltersManager>>(); });
    registerAdjustmentsFilters();
    ZVFilterManager::registerClass("ZVImageGroupFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVImageGroupFiltersManager>>(); },
                                   ZVImageGroupFiltersManager::filterIDs());
    ZVFilterManager::registerClass("ZVTileEffectFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVTileEffectFiltersManager>>(); });

    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    for (const Palette& palette : kPalettes) {
        for (const float zoom : {1.0f, 0.25f}) {
            for (const bool largest : {false, true}) {
                // Without sliders there are no largest values.
                if (largest && !palette.hasSliders)
                    continue;
                for (const char* kind : {"frame", "engine"}) {
                    const bool frame = std::strcmp(kind, "frame") == 0;
                    auto* b = benchmark::RegisterBenchmark(
                        nameOf(palette, zoom, largest, kind).c_str(), [&palette, zoom, largest, frame](benchmark::State& s) {
                            frame ? previewFrames(s, palette, zoom, largest) : engineAlone(s, palette, zoom, largest);
                        });
                    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6)->ReportAggregatesOnly(true);
                    if (!repetitionsGiven)
                        b->Repetitions(3);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    openDocument();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The runs leave the zoom of the last one taken: the canvas at zoom 1.
    setZoom(1.0f);
    const platform::Rect visible = setup().view->visibleRect();
    std::printf("\nPreviews of a %d x %d layer on a %.0f x %.0f canvas, %d threads (median ms, frame / engine alone)\n",
                kWidth, kHeight, visible.size.width, visible.size.height, kThreads);
    std::printf("  %-22s %19s %19s %19s %19s\n", "", "zoom1 defaults", "zoom1 largest", "zoom0.25 defaults",
                "zoom0.25 largest");
    for (const Palette& palette : kPalettes) {
        std::printf("  %-22s", palette.filter);
        for (const float zoom : {1.0f, 0.25f})
            for (const bool largest : {false, true}) {
                if (largest && !palette.hasSliders)
                    std::printf(" %19s", "-");
                else
                    std::printf(" %8.1f / %8.1f", reporter.medianOf(nameOf(palette, zoom, largest, "frame")),
                                reporter.medianOf(nameOf(palette, zoom, largest, "engine")));
            }
        std::printf("\n");
    }
    std::fflush(stdout);
    // The document and its window go before the application does.
    ZVFiltersController::sharedInstance()->releaseFilterManagers();
    ZVShellService<ZVShellLayers>::install(nullptr);
    Setup& s = setup();
    s.documents->removeDocument(s.document.get());
    s.document.reset();
    s.documents.reset();
    return 0;
}
