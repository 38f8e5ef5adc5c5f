// Frames per second of the canvas while it pans a 1920 × 1080 view over the
// 20-layer 4000 × 3000 document of the render benchmarks, at zoom 1 and 0.5.
// Each frame moves the view by (16, 9) pixels, bouncing at the canvas's
// edges, as a drag does, and is drawn and presented at once: the canvas
// renders the strips the move uncovers and draws the rest from the composite
// it kept ("rendered" counts the view pixels rendered a frame). Beside it,
// the composite of the whole visible rectangle rendered into memory alone
// (renderer plus ci::Context, no OpenGL), what a frame cost before the
// canvas kept its composite. Run under Xvfb with Mesa: swap interval 0, our
// threads and Mesa's (LP_NUM_THREADS) 8.

#include "ci/Context.h"
#include "support/MedianTimesReporter.h"
#include "CanvasFrames.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace canvasframes;

void compositeOnly(benchmark::State& state, float zoom)
{
    Document& doc = layerStack();
    const ci::Context context;
    std::vector<std::uint8_t> pixels(std::size_t(kViewWidth) * kViewHeight * 4);
    Pan pan;
    const platform::Size frameSize{std::floor(kWidth * zoom), std::floor(kHeight * zoom)};
    pan.x = std::min(pan.x, frameSize.width - kViewWidth);
    pan.y = std::min(pan.y, frameSize.height - kViewHeight);
    auto frame = [&] {
        pan.step(frameSize);
        const platform::Rect visible{pan.x, pan.y, kViewWidth, kViewHeight};
        const platform::Rect imageRect{std::floor(visible.origin.x / zoom), std::floor(visible.origin.y / zoom),
                                       std::ceil(kViewWidth / zoom) + 1, std::ceil(kViewHeight / zoom) + 1};
        ci::Image image = doc.renderer->viewImageForVisibleRect(imageRect, zoom);
        if (zoom != 1.0f)
            image = image.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom));
        context.render(image, pixels.data(), std::ptrdiff_t(kViewWidth) * 4, visible, ci::PixelFormat::RGBA8);
        benchmark::DoNotOptimize(pixels.data());
    };
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    prepareDisplay();
    QApplication application(argc, argv);
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);

    const auto add = [argc, argv](const std::string& name, std::function<void(benchmark::State&)> function) {
        addFrameBenchmark(name, std::move(function), argc, argv);
    };
    for (const float zoom : {1.0f, 0.5f}) {
        const std::string z = zoom == 1.0f ? "zoom1" : "zoom0.5";
        add("CanvasPan/" + z + "/frame", [zoom](benchmark::State& s) { panFrames(s, zoom); });
        add("CanvasPan/" + z + "/compositeOnly", [zoom](benchmark::State& s) { compositeOnly(s, zoom); });
    }

    benchmark::Initialize(&argc, argv);
    layerStack();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nPanning a %d x %d view over 20 layers of %d x %d, %d threads\n", kViewWidth, kViewHeight, kWidth,
                kHeight, kThreads);
    for (const char* z : {"zoom1", "zoom0.5"}) {
        const double frame = reporter.medianOf(std::string("CanvasPan/") + z + "/frame");
        const double composite = reporter.medianOf(std::string("CanvasPan/") + z + "/compositeOnly");
        if (frame > 0)
            std::printf("  %-8s %6.1f frames/s (%.1f ms a frame; the whole view's composite alone %.1f ms)\n", z,
                        1000.0 / frame, frame, composite);
    }
    return 0;
}
