// The live previews of the blur, sharpen, colour effect, halftone, stylize,
// generator, tile and distortion palettes and of the Color Balance and Curves adjustments on a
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
// corner by a pixel and back; the transitions (Page Curl, Ripple) step
// their time between 50 and 51, the other sliders at their defaults; Hue
// and Saturation drags the red knob of its wheel a degree back and forth,
// one drag step per frame, and Colorize its one knob (at red, the stand-in
// foreground being black); Curves drags an
// inner point of the composite curve, held down, between two levels (each
// step recalculates the channel, makes a new values image and one preview).
// Each frame figure also gives the 90th
// percentile of its frames. Beside each, the engine alone rendering
// the same chain over the same visible region into memory. Then the
// composition palette over the in-process compositions stand-in (its
// rendering is the image it is given, so the figure is our side: the
// description walk, the chain and the canvas frame), its first slider
// stepping by 1; and Apply Last Filter after a Gaussian Blur's OK, from the
// command to the layer committed. Run under Xvfb with a screen larger than
// the canvas: our threads and Mesa's 8, swap interval 0.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVCurvesView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "controls/UmbraSliderCell.h"
#include "controls/ZVPlatformColorWell.h"
#include "controls/ZVRopeControl.h"
#include "effects/ZVBlurFiltersManager.h"
#include "effects/ZVColorEffectFiltersManager.h"
#include "effects/ZVDistortionFiltersManager.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVFilterPaletteImahgeView.h"
#include "effects/ZVGeneratorFiltersManager.h"
#include "effects/ZVHalftoneFiltersManager.h"
#include "effects/ZVSharpenFiltersManager.h"
#include "effects/ZVStylizeFiltersManager.h"
#include "effects/ZVQCCompositionsController.h"
#include "effects/ZVTileEffectFiltersManager.h"
#include "filters/ZVQCCompositionsManager.h"
#include "../../tests/filters/CompositionsStandIn.h"
#include "effects/ZVTransitionFiltersManager.h"
#include "platform/NotificationCenter.h"
#include "support/MedianTimesReporter.h"
#include "support/PreviewFrames.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using zvbench::changeAndPresent;
using zvbench::slideAndPresent;
using zvbench::Keeping;
using Palette = zvbench::PreviewPalette;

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
    {"Hexagonal Pixellate", "ZVStylizeFiltersManager", 9}, {"Line Overlay", "ZVStylizeFiltersManager", 10},
    {"Checkerboard", "ZVGeneratorFiltersManager", 0},    {"Lenticular Halo", "ZVGeneratorFiltersManager", 1},
    {"Star Shine", "ZVGeneratorFiltersManager", 2},      {"Stripes", "ZVGeneratorFiltersManager", 3},
    {"Sunbeams", "ZVGeneratorFiltersManager", 4},        {"Clouds", "ZVGeneratorFiltersManager", 5, false},
    {"Noise", "ZVGeneratorFiltersManager", 6},
    {"Color Balance", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::ColorBalance},
    {"Hue And Saturation", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::HueAndSaturation, true, true},
    {"Channel Mixer", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::ChannelMixer},
    {"Colorize", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::Colorize, true, true},
    {"Curves", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::Curves, false},
    {"Kaleidoscope", "ZVTileEffectFiltersManager", 2},  {"Perspective Tile", "ZVTileEffectFiltersManager", 5, false},
    {"Bump Distortion", "ZVDistortionFiltersManager", 0},
    {"Circle Splash Distortion", "ZVDistortionFiltersManager", 1},
    {"Circular Wrap Distortion", "ZVDistortionFiltersManager", 2},
    {"Displacement Distortion", "ZVDistortionFiltersManager", 3},
    {"Glass Distortion", "ZVDistortionFiltersManager", 4},
    {"Hole Distortion", "ZVDistortionFiltersManager", 5},
    {"Pinch Distortion", "ZVDistortionFiltersManager", 6},
    {"Torus Lens Distortion", "ZVDistortionFiltersManager", 7},
    {"Twirl Distortion", "ZVDistortionFiltersManager", 8},
    {"Vortex Distortion", "ZVDistortionFiltersManager", 9},
    {"Linear Bump Distortion", "ZVDistortionFiltersManager", 10},
    {"Glass Lozenge Distortion", "ZVDistortionFiltersManager", 11},
    // Half way through: at their default time 0 the layer shows unchanged.
    {"Page Curl", "ZVTransitionFiltersManager", 5, false}, {"Ripple", "ZVTransitionFiltersManager", 6, false},
};

bool isTransition(const Palette& palette) { return std::strcmp(palette.className, "ZVTransitionFiltersManager") == 0; }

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

// A pointer event on the curves view at a level, as the person's hand makes it.
void sendToCurves(ZVCurvesView* view, QEvent::Type type, QPointF level, Qt::MouseButtons buttons)
{
    const QPointF local(level.x() + ZVCurvesView::kMargin, view->height() - level.y() - ZVCurvesView::kMargin);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, view->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Runs `body` inside the palette's modal run, then lets go of a held wheel
// and cancels.
void insideEffectPalette(const Palette& palette, const std::function<void(ZVEffectFilterManager&)>& body)
{
    zvbench::insidePalette(palette, body, [&](ZVEffectFilterManager& manager) {
        if (palette.wheel)
            sendToWheel(wheelOf(manager, palette), QEvent::MouseButtonRelease, 90);
    });
}

// Sets the palette at its default or largest values, with one change made;
// answers the change that flips between the two values of the step.
zvbench::PreviewStep prepareSteps(ZVEffectFilterManager& manager, const Palette& palette, bool largest)
{
    const auto& controls = manager.palette(palette.index);
    if (isTransition(palette)) {
        UmbraSlider* time = controls.sliders.at(0);
        slideAndPresent(time, 51);
        return [=](bool flip, double* composed) { return slideAndPresent(time, flip ? 50 : 51, composed); };
    }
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
    auto* adjustments = dynamic_cast<ZVImageGroupFiltersManager*>(&manager);
    if (adjustments && palette.index == ZVImageGroupFiltersManager::Curves) {
        ZVCurvesView* view = adjustments->curves_controls().view;
        // A point added on the diagonal at the middle, and held.
        sendToCurves(view, QEvent::MouseButtonRelease, {128, 128}, Qt::NoButton);
        sendToCurves(view, QEvent::MouseMove, {128, 128}, Qt::NoButton);
        changeAndPresent([&] { sendToCurves(view, QEvent::MouseButtonPress, {128, 128}, Qt::LeftButton); });
        return [view](bool flip, double* composed) {
            return changeAndPresent(
                [&] { sendToCurves(view, QEvent::MouseMove, {128, flip ? 140.0 : 116.0}, Qt::LeftButton); },
                composed);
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
    return zvbench::sliderSteps(manager, palette, largest);
}

std::string nameOf(const Palette& palette, float zoom, bool largest, const char* kind)
{
    return "EffectPreview/" + zvbench::caseName(palette) + (zoom == 1.0f ? "/zoom1" : "/zoom0.25") +
           (largest ? "/largest" : "/defaults") + "/" + kind;
}

void previewFrames(benchmark::State& state, const Palette& palette, float zoom, bool largest)
{
    zvbench::setPreviewZoom(zoom);
    insideEffectPalette(palette, [&](ZVEffectFilterManager& manager) {
        zvbench::timeFrames(state, nameOf(palette, zoom, largest, "frame"), prepareSteps(manager, palette, largest));
    });
}

// A composition of every control kind but the point, as a plug-in describes one.
std::unique_ptr<ZVQCCompositionsManager> makeCompositionsHost()
{
    auto standIn = std::make_unique<CompositionsStandIn>();
    const auto slider = [](const char* caption, double maximum, double value) {
        return QVariantMap{{"_mainObjectClass", "_slider_"}, {"_captionTitle", caption}, {"_minimum", 0.0},
                           {"_maximum", maximum}, {"_defaultValue", value}};
    };
    standIn->description = QVariantMap{
        {"_panelTitle", "Composition"},
        {"_compositionID", "/bench/Composition"},
        {"_compositionInputs", QStringList{"inputImage", "inputAmount", "inputRadius", "inputEnabled", "inputMode",
                                           "inputColor", "inputLabel"}},
        {"_captionsWidth", 70},
        {"inputAmount", slider("Amount", 100, 20)},
        {"inputRadius", slider("Radius", 360, 10)},
        {"inputEnabled", QVariantMap{{"_mainObjectClass", "_checkbox_"}, {"_parameterTitle", "Enabled"},
                                     {"_defaultValue", true}}},
        {"inputMode", QVariantMap{{"_mainObjectClass", "_popup_"}, {"_captionTitle", "Mode"},
                                  {"_popupTitles", QStringList{"Soft", "-", "Hard"}}, {"_defaultValue", 0}}},
        {"inputColor", QVariantMap{{"_mainObjectClass", "_color_"}, {"_captionTitle", "Color"},
                                   {"_defaultValue", QColor(255, 128, 0)}}},
        {"inputLabel", QVariantMap{{"_mainObjectClass", "_string_"}, {"_captionTitle", "Label"}}},
    };
    return std::make_unique<ZVQCCompositionsManager>(std::move(standIn));
}

const char* compositionName(float zoom)
{
    return zoom == 1.0f ? "EffectPreview/Composition/zoom1/frame" : "EffectPreview/Composition/zoom0.25/frame";
}

void compositionFrames(benchmark::State& state, float zoom)
{
    zvbench::setPreviewZoom(zoom);
    ZVFiltersController* controller = ZVFiltersController::sharedInstance();
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        auto* palette = dynamic_cast<ZVQCCompositionsController*>(
            controller->filterManagerOfClass(QStringLiteral("ZVQCCompositionsController")));
        if (!palette) {
            state.SkipWithError("no composition palette");
            return;
        }
        auto* amount = qobject_cast<UmbraSlider*>(palette->controlOf(QStringLiteral("inputAmount")));
        slideAndPresent(amount, 21);
        zvbench::timeFrames(state, compositionName(zoom), [amount](bool flip, double* composed) {
            return slideAndPresent(amount, flip ? 20 : 21, composed);
        });
        palette->panel()->findChild<UmbraButton*>(QStringLiteral("qc_cancelButton"))->performClick();
    });
    controller->perform(QStringLiteral("filter_QCCompositionAction:"), QStringLiteral("/bench/Composition"),
                        QStringLiteral("Composition..."));
}

// Apply Last Filter after one OK of Gaussian Blur at its defaults.
void repeatCommit(benchmark::State& state)
{
    zvbench::setPreviewZoom(1.0f);
    const Palette& gaussian = kPalettes[0];
    insideEffectPalette(gaussian,
                        [&](ZVEffectFilterManager& manager) { manager.palette(gaussian.index).okButton->performClick(); });
    auto* delegate = dynamic_cast<ZVApplicationDelegate*>(ZVApplication::sharedApplication()->delegate());
    if (!delegate || !delegate->getLastFilterInfo()) {
        state.SkipWithError("no last filter");
        return;
    }
    for (auto _ : state)
        delegate->filter_applyLastFilter();
    zvbench::previewSetup().document->undoManager()->removeAllActions();
}

// The same chain rendered by the engine alone over the canvas's visible region.
void engineAlone(benchmark::State& state, const Palette& palette, float zoom, bool largest)
{
    zvbench::setPreviewZoom(zoom);
    zvbench::PreviewChain chain;
    bool levelOfDetail = false;
    insideEffectPalette(palette, [&](ZVEffectFilterManager& manager) {
        zvbench::lastPreview().clear();
        prepareSteps(manager, palette, largest);
        levelOfDetail = manager.previewsAtLevelOfDetail(palette.index, manager.convertedValues(palette.index));
        chain = zvbench::lastPreview();
    });
    zvbench::renderVisible(state, chain, zoom, levelOfDetail);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::PreviewBenchApplication application(argc, argv);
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
    ZVFilterManager::registerClass("ZVDistortionFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVDistortionFiltersManager>>(); });
    ZVFilterManager::registerClass("ZVQCCompositionsController",
                                   [] { return std::make_unique<ZVQCCompositionsController>(); });
    const std::unique_ptr<ZVQCCompositionsManager> compositions = makeCompositionsHost();
    ZVFiltersController::sharedInstance()->setCompositionsHost(compositions.get());
    ZVShellService<ZVShellFilters>::install(ZVFiltersController::sharedInstance());
    ZVFilterManager::registerClass("ZVTransitionFiltersManager",
                                   [] { return std::make_unique<Keeping<ZVTransitionFiltersManager>>(); });

    const bool repetitionsGiven = zvbench::repetitionsGiven(argc, argv);
    for (const Palette& palette : kPalettes) {
        for (const float zoom : zvbench::kPreviewZooms) {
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
                    zvbench::previewRuns(b, repetitionsGiven);
                }
            }
        }
    }
    for (const float zoom : zvbench::kPreviewZooms) {
        auto* b = benchmark::RegisterBenchmark(compositionName(zoom),
                                               [zoom](benchmark::State& s) { compositionFrames(s, zoom); });
        zvbench::previewRuns(b, repetitionsGiven);
    }
    benchmark::RegisterBenchmark("Repeat/Gaussian_Blur/commit", repeatCommit)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    zvbench::MedianTimesReporter reporter;
    const platform::Rect visible = zvbench::runPreviewBenchmarks(argc, argv, reporter);
    std::printf("\nPreviews of a %d x %d layer on a %.0f x %.0f canvas, %d threads (median ms, frame / engine alone)\n",
                zvbench::kLayerWidth, zvbench::kLayerHeight, visible.size.width, visible.size.height,
                zvbench::kPreviewThreads);
    // As wide as the longest label, so every row's figures stay under their heading.
    int label = int(std::strlen("Composition (stand-in)"));
    for (const Palette& palette : kPalettes)
        label = std::max(label, int(std::strlen(palette.filter)));
    std::printf("  %-*s %19s %19s %19s %19s\n", label, "", "zoom1 defaults", "zoom1 largest", "zoom0.25 defaults",
                "zoom0.25 largest");
    for (const Palette& palette : kPalettes) {
        std::printf("  %-*s", label, palette.filter);
        for (const float zoom : zvbench::kPreviewZooms)
            for (const bool largest : {false, true}) {
                if (largest && !palette.hasSliders)
                    std::printf(" %19s", "-");
                else
                    std::printf(" %8s / %8s", reporter.medianText(nameOf(palette, zoom, largest, "frame"), "%.1f").c_str(),
                                reporter.medianText(nameOf(palette, zoom, largest, "engine"), "%.1f").c_str());
            }
        std::printf("\n");
    }
    std::printf("  %-*s %8s %19s %8s\n", label, "Composition (stand-in)",
                reporter.medianText(compositionName(1.0f), "%.1f").c_str(), "",
                reporter.medianText(compositionName(0.25f), "%.1f").c_str());
    std::printf("  %-*s %8s\n", label, "Apply Last Filter",
                reporter.medianText("Repeat/Gaussian_Blur/commit", "%.1f").c_str());
    zvbench::printLostFrames();
    std::fflush(stdout);
    ZVShellService<ZVShellFilters>::install(nullptr);
    ZVFiltersController::sharedInstance()->setCompositionsHost(nullptr);
    zvbench::closePreviewDocument();
    return 0;
}
