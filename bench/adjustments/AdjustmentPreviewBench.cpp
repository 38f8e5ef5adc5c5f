// The live previews of the adjustment palettes on a 4000 × 3000 layer in a
// real document window whose canvas shows 1920 × 1080, at zoom 1 and with
// the whole layer in view (zoom 0.25), 8 threads: each figure is the time
// from a change in the palette to the canvas frame that shows its preview,
// with the 90th percentile of the frames, and beside it the engine alone
// rendering the same chain over the visible region into memory.
// Brightness And Contrast and Threshold step their first slider between its
// default and one step above; Levels drags its grey point by 4 levels and
// back with mouse moves, each move previewing synchronously.
//
// A Replace Color pick: from the press on the canvas to the frame that
// shows the preview with the picked colour.
//
// Also the Levels opening's histogram build (the layer's image at the
// canvas's zoom of 1, its histogram, the read-back and the view's three
// images) beside libvips's hist_find on the layer's own bytes (8 threads,
// its cache off, the result written to memory); before timing, the heights
// libvips's counts give are compared with ours.
//
// Run under Xvfb with a screen larger than the canvas.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVLevelsHistogramView.h"
#include "adjustments/ZVLevelsSliderView.h"
#include "adjustments/ZVSmartFooWindow.h"
#include "controls/UmbraPanel.h"
#include "render/ZVView.h"
#include "filters/ZVFilterOperation.h"
#include "support/MedianTimesReporter.h"
#include "support/PreviewFrames.h"
#include "support/VipsRun.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

using Palette = zvbench::PreviewPalette;

const Palette kBrightnessAndContrast{"Brightness And Contrast", "ZVImageGroupFiltersManager",
                                     ZVImageGroupFiltersManager::BrightnessAndContrast};
const Palette kThreshold{"Threshold", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::Threshold};
const Palette kLevels{"Levels", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::Levels};
const Palette* const kPalettes[] = {&kBrightnessAndContrast, &kThreshold, &kLevels};

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses the grey triangle, moves it 4 levels up and answers the moves
// between there and the opening point; `release` lets go.
struct GreyDrag {
    zvbench::PreviewStep step;
    std::function<void()> release;
};

GreyDrag dragGrey(ZVImageGroupFiltersManager& manager)
{
    ZVLevelsSliderView* slider = manager.levels_controls().sliderView;
    // The triangle's middle, in Qt's y-down coordinates.
    const auto at = [slider](float value) {
        return QPointF(value + ZVLevelsSliderView::kTriangleWidth / 2.0, slider->height() - 8.0);
    };
    const QPointF opening = at(slider->grayPointValue()), moved = at(slider->grayPointValue() + 4);
    sendMouse(slider, QEvent::MouseButtonPress, opening, Qt::LeftButton);
    const auto moveTo = [slider](QPointF to, double* composed) {
        return zvbench::changeAndPresent([&] { sendMouse(slider, QEvent::MouseMove, to, Qt::LeftButton); }, composed);
    };
    moveTo(moved, nullptr);
    return {[=](bool flip, double* composed) { return moveTo(flip ? opening : moved, composed); },
            [=] { sendMouse(slider, QEvent::MouseButtonRelease, moved, Qt::NoButton); }};
}

// Sets up the palette's step, runs `body` with it and lets go of a drag.
void withSteps(ZVEffectFilterManager& manager, const Palette& palette, const std::function<void(const zvbench::PreviewStep&)>& body)
{
    if (&palette != &kLevels) {
        body(zvbench::sliderSteps(manager, palette, false));
        return;
    }
    const GreyDrag drag = dragGrey(dynamic_cast<ZVImageGroupFiltersManager&>(manager));
    body(drag.step);
    drag.release();
}

std::string nameOf(const Palette& palette, float zoom, const char* kind)
{
    return "AdjustmentPreview/" + zvbench::caseName(palette) + (zoom == 1.0f ? "/zoom1" : "/zoom0.25") + "/" +
           kind;
}

void previewFrames(benchmark::State& state, const Palette& palette, float zoom)
{
    zvbench::setPreviewZoom(zoom);
    zvbench::insidePalette(palette, [&](ZVEffectFilterManager& manager) {
        withSteps(manager, palette,
                  [&](const zvbench::PreviewStep& step) { zvbench::timeFrames(state, nameOf(palette, zoom, "frame"), step); });
    });
}

void engineAlone(benchmark::State& state, const Palette& palette, float zoom)
{
    zvbench::setPreviewZoom(zoom);
    zvbench::PreviewChain chain;
    bool levelOfDetail = false;
    zvbench::insidePalette(palette, [&](ZVEffectFilterManager& manager) {
        levelOfDetail = manager.declarations()[palette.index].levelOfDetail;
        zvbench::lastPreview().clear();
        withSteps(manager, palette, [](const zvbench::PreviewStep&) {});
        chain = zvbench::lastPreview();
    });
    zvbench::renderVisible(state, chain, zoom, levelOfDetail);
}

// ---- A Replace Color pick ----

const Palette kReplaceColor{"Replace Color", "ZVImageGroupFiltersManager", ZVImageGroupFiltersManager::ReplaceColor};

void sendPick(QWidget* picker, QPointF global)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, picker->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picker, &event);
    }
}

// From the press on the canvas to the frame of the preview with the picked
// colour, picking by turns at two points of the view, a desaturation set.
void pickFrames(benchmark::State& state, float zoom)
{
    zvbench::setPreviewZoom(zoom);
    zvbench::insidePalette(kReplaceColor, [&](ZVEffectFilterManager& base) {
        auto& manager = dynamic_cast<ZVImageGroupFiltersManager&>(base);
        QWidget* picker = manager.pickerWindow();
        ZVView* view = zvbench::previewSetup().view;
        if (!picker || !view) {
            state.SkipWithError("no canvas picker");
            return;
        }
        // The palette opens centred, over the canvas: a press there would pick nothing.
        manager.palette(kReplaceColor.index).panel->move(view->mapToGlobal(QPoint(view->width() + 10, 0)));
        zvbench::slideAndPresent(manager.new_replace_controls().saturationSlider, -60);
        const QPointF a = view->mapToGlobal(QPointF(view->width() * 0.3, view->height() * 0.4));
        const QPointF b = view->mapToGlobal(QPointF(view->width() * 0.6, view->height() * 0.7));
        zvbench::timeFrames(state, nameOf(kReplaceColor, zoom, "pick"), [=](bool flip, double* composed) {
            return zvbench::changeAndPresent([&] { sendPick(picker, flip ? a : b); }, composed);
        });
    });
}

// ---- The Levels opening's histogram ----

HistogramHeights ourHistogram(ZVLevelsHistogramView& view)
{
    zvbench::PreviewSetup& s = zvbench::previewSetup();
    auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(s.selection.layer);
    ZVFilterOperation operation(s.document.get(), layer, nullptr, ci::Image(), true);
    view.setHistogramImage(operation.layerCIImageForHist(), s.view->ciContext());
    return view.heights().value_or(HistogramHeights{});
}

VipsImage* theirHistogram(zvbench::VipsChain& chain, const std::vector<std::uint8_t>& bytes)
{
    VipsImage* in = chain([&](VipsImage** out) {
        *out = vips_image_new_from_memory(bytes.data(), bytes.size(), zvbench::kLayerWidth, zvbench::kLayerHeight, 4,
                                          VIPS_FORMAT_UCHAR);
        return *out ? 0 : -1;
    });
    VipsImage* rgb = chain([&](VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); });
    return chain([&](VipsImage** out) { return vips_hist_find(rgb, out, nullptr); });
}

// The largest difference between our heights and libvips's counts scaled
// as ours are (the largest bucket of any channel to 255), in levels. The
// layer's buffer holds blue, green, red and alpha: band 0 is blue.
int histogramDifference(const HistogramHeights& ours, const zvbench::VipsResult& theirs)
{
    if (theirs.width != 256 || theirs.bands != 3 || theirs.bytes.size() != 256 * 3 * sizeof(std::uint32_t))
        return 256;
    std::vector<std::uint32_t> counts(256 * 3);
    std::memcpy(counts.data(), theirs.bytes.data(), theirs.bytes.size());
    const double largest = *std::max_element(counts.begin(), counts.end());
    int worst = 0;
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(ours[c][i]) - int(std::lround(counts[3 * i + 2 - c] / largest * 255))));
    return worst;
}

const std::vector<std::uint8_t>& layerBytes()
{
    static const std::vector<std::uint8_t> bytes = zvbench::photoLayer(zvbench::kLayerWidth, zvbench::kLayerHeight);
    return bytes;
}

void histogramOurs(benchmark::State& state)
{
    zvbench::setPreviewZoom(1.0f);
    ZVLevelsHistogramView view;
    const HistogramHeights first = ourHistogram(view);
    zvbench::VipsResult theirs;
    {
        zvbench::VipsChain chain;
        VipsImage* out = theirHistogram(chain, layerBytes());
        if (out) {
            std::size_t length = 0;
            auto* memory = static_cast<std::uint8_t*>(vips_image_write_to_memory(out, &length));
            theirs.bytes.assign(memory, memory + length);
            theirs.width = vips_image_get_width(out), theirs.bands = vips_image_get_bands(out);
            g_free(memory);
        }
    }
    state.counters["height_diff"] = histogramDifference(first, theirs);
    for (auto _ : state) {
        view.resetImageCaches();
        benchmark::DoNotOptimize(ourHistogram(view));
    }
}

void histogramTheirs(benchmark::State& state)
{
    zvbench::VipsResult last;
    zvbench::runVipsPipeline(state, [](zvbench::VipsChain& chain) { return theirHistogram(chain, layerBytes()); }, last);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::PreviewBenchApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], zvbench::kPreviewThreads))
        return 1;
    registerAdjustmentsFilters();
    ZVFilterManager::registerClass("ZVImageGroupFiltersManager",
                                   [] { return std::make_unique<zvbench::Keeping<ZVImageGroupFiltersManager>>(); },
                                   ZVImageGroupFiltersManager::filterIDs());

    const bool repetitionsGiven = zvbench::repetitionsGiven(argc, argv);
    for (const Palette* palette : kPalettes)
        for (const float zoom : zvbench::kPreviewZooms)
            for (const bool frame : {true, false}) {
                auto* b = benchmark::RegisterBenchmark(
                    nameOf(*palette, zoom, frame ? "frame" : "engine").c_str(), [palette, zoom, frame](benchmark::State& s) {
                        frame ? previewFrames(s, *palette, zoom) : engineAlone(s, *palette, zoom);
                    });
                zvbench::previewRuns(b, repetitionsGiven);
            }
    for (const float zoom : zvbench::kPreviewZooms) {
        auto* b = benchmark::RegisterBenchmark(nameOf(kReplaceColor, zoom, "pick").c_str(),
                                               [zoom](benchmark::State& s) { pickFrames(s, zoom); });
        zvbench::previewRuns(b, repetitionsGiven);
    }
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
    } histograms[] = {{"LevelsHistogram/zoom1/ours", histogramOurs}, {"LevelsHistogram/zoom1/libvips", histogramTheirs}};
    for (const auto& [name, run] : histograms) {
        auto* b = benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (!repetitionsGiven)
            b->Repetitions(5)->ReportAggregatesOnly(true);
    }
    zvbench::MedianTimesReporter reporter;
    const platform::Rect visible = zvbench::runPreviewBenchmarks(argc, argv, reporter);
    std::printf("\nPreviews of a %d x %d layer on a %.0f x %.0f canvas, %d threads (ms: frame median, frame p90 / "
                "engine alone median)\n",
                zvbench::kLayerWidth, zvbench::kLayerHeight, visible.size.width, visible.size.height,
                zvbench::kPreviewThreads);
    std::printf("  %-24s %26s %26s\n", "", "zoom1", "zoom0.25");
    for (const Palette* palette : kPalettes) {
        std::printf("  %-24s", palette->filter);
        for (const float zoom : zvbench::kPreviewZooms) {
            const std::string frame = nameOf(*palette, zoom, "frame");
            std::printf(" %8s, %6.1f / %8s", reporter.medianText(frame, "%.1f").c_str(), reporter.counterOf(frame, "p90_ms"),
                        reporter.medianText(nameOf(*palette, zoom, "engine"), "%.1f").c_str());
        }
        std::printf("\n");
    }
    std::printf("  %-24s", "Replace Color pick");
    for (const float zoom : zvbench::kPreviewZooms) {
        const std::string pick = nameOf(kReplaceColor, zoom, "pick");
        std::printf(" %8s, %6.1f %11s", reporter.medianText(pick, "%.1f").c_str(), reporter.counterOf(pick, "p90_ms"), "");
    }
    std::printf("\n");
    zvbench::printLostFrames();
    std::printf("Levels opening's histogram at zoom 1 (height difference from libvips %.0f levels):\n",
                reporter.counterOf("LevelsHistogram/zoom1/ours", "height_diff"));
    reporter.printRatio("ours/libvips", "LevelsHistogram/zoom1/ours", "LevelsHistogram/zoom1/libvips");
    std::fflush(stdout);
    zvbench::closePreviewDocument();
    vips_shutdown();
    return 0;
}
