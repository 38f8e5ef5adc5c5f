// One frame of the colour-range mask preview on a 4000 × 3000 layer in a
// real document window whose canvas shows 1920 × 1080: the frame of the
// dissolve into the mask (the layer image, the diameter filter, the black
// backdrop, the dissolve from the layer) built by the animator, drawn by the
// canvas and presented, at zoom 1 and with the whole layer in view (zoom
// 0.25). Successive frames step the dissolve between two progress values,
// as the event loop does. Run under Xvfb with a screen larger than the
// canvas: our threads and Mesa's 8, swap interval 0.

#include "adjustments/ZVSmartColorAnimator.h"
#include "support/MedianTimesReporter.h"
#include "support/PreviewFrames.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

std::string nameOf(float zoom) { return zoom == 1.0f ? "MaskFrame/zoom1" : "MaskFrame/zoom0.25"; }

void maskFrames(benchmark::State& state, float zoom)
{
    zvbench::setPreviewZoom(zoom);
    zvbench::PreviewSetup& window = zvbench::previewSetup();
    ZVSmartColorAnimator& animator = ZVSmartReplaceColorAnimator::sharedInstance();
    animator.setZVView(window.view);
    animator.setMergedImage(ci::Image(), false);
    animator.setWorkLayer(std::dynamic_pointer_cast<IMEditableLayer>(window.selection.layer));
    animator.setTargetColor(ci::Color(0.65, 0.45, 0.4));
    animator.setNormalizedDiameter(0.5f, 0.25f);
    animator.startAnimationToMask();
    // Stepped here, not by the event loop.
    ZVSmartColorAnimation* dissolve = animator.animationToMask();
    dissolve->stopAnimation();
    bool flip = false;
    double composed = 0;
    if (zvbench::beginFrameRun(state, nameOf(zoom))) {
        for (auto _ : state) {
            flip = !flip;
            if (!zvbench::changeAndPresent([&] { dissolve->setCurrentProgress(flip ? 0.5f : 0.6f); }, &composed)) {
                zvbench::frameLost(state, nameOf(zoom), "no frame after the step");
                break;
            }
        }
    }
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["compose_ms"] = composed / double(state.iterations());
    window.view->setRenderImage(ci::Image());
    animator.setZVView(nullptr);
    animator.setMergedImage(ci::Image(), true);
    animator.setWorkLayer(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::PreviewBenchApplication application(argc, argv);
    for (const float zoom : {1.0f, 0.25f}) {
        benchmark::RegisterBenchmark(nameOf(zoom).c_str(), [zoom](benchmark::State& s) { maskFrames(s, zoom); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    zvbench::MedianTimesReporter reporter;
    const platform::Rect visible = zvbench::runPreviewBenchmarks(argc, argv, reporter);
    std::printf("\nMask frames of a %d x %d layer on a %.0f x %.0f canvas, %d threads (median ms; target 33)\n",
                zvbench::kLayerWidth, zvbench::kLayerHeight, visible.size.width, visible.size.height,
                zvbench::kPreviewThreads);
    for (const float zoom : {1.0f, 0.25f})
        std::printf("  %-20s %8s\n", nameOf(zoom).c_str(), reporter.medianText(nameOf(zoom), "%.1f").c_str());
    zvbench::printLostFrames();
    std::fflush(stdout);
    // The document and its window go before the application does.
    zvbench::closePreviewDocument();
    return 0;
}
