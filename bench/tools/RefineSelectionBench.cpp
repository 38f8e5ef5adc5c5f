// Refine Selection's costs. The smoothing filter at strength 15 on a
// 4096 × 4096 mask, rendered to 8-bit RGBA, beside libvips blurring with the
// same sigma and applying the same ramp with clamping (vips_gaussblur, then
// vips_linear and a cast to bytes), both on 8 threads. Then the Size step's
// preview chain on a 2048 × 2048 mask: from Size 10 to 11 (one new stroke
// pass on top of the cache) and from 10 to 9 (the cache only).

// oneTBB first: Qt's keyword macros clash with its headers.
#include <tbb/task_arena.h>

#include "ci/Context.h"
#include "ci/Image.h"
#include "model/ZVSmoothFilter.h"
#include "paint/ZVPaintFilters.h"
#include "render/ZVRendererFilters.h"
#include "tools/ZVRefineSelectionController.h"

#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kThreads = 8;
constexpr int kStrength = 15;

// One arena is shared by the two kinds of filter benchmark. Work started inside execute() runs on
// at most 8 threads, the calling one included, which matches the thread count that main gives
// libvips.
tbb::task_arena& arena()
{
    static tbb::task_arena shared(kThreads);
    return shared;
}

// A square selection with a soft 8-pixel edge, all four channels the mask byte.
std::vector<std::uint8_t> maskBytes(int side)
{
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4, 0);
    const int inner = side / 4, outer = side - side / 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // d is the distance inward from the nearest side of the square, so the corners fall
            // off like the sides. For side 4096 the square spans 1024 to 3072. In a middle row, x
            // = 1024 gives d = 0 and the byte 0, x = 1028 gives d = 4 and 4 * 255 / 8 = 127, and
            // from d = 8 on the byte is 255.
            const int d = std::min({x - inner, outer - x, y - inner, outer - y});
            const std::uint8_t v = d <= 0 ? 0 : d >= 8 ? 255 : std::uint8_t(d * 255 / 8);
            for (int c = 0; c < 4; ++c)
                bytes[(std::size_t(y) * side + x) * 4 + c] = v;
        }
    return bytes;
}

// Built on first use and kept to the end of the program. LibvipsGaussblurLinear hands libvips a
// pointer into these bytes, which libvips does not copy, so they must not move or be freed while
// an image made from them lives.
const std::vector<std::uint8_t>& bigMask()
{
    static const std::vector<std::uint8_t> bytes = maskBytes(kSide);
    return bytes;
}

ci::Image imageOf(const std::vector<std::uint8_t>& bytes, int side)
{
    return ci::Image::imageWithBitmapCopy(bytes.data(), std::ptrdiff_t(side) * 4, side, side, ci::PixelFormat::RGBA8);
}

void ZVSmoothFilterStrength15(benchmark::State& state)
{
    const ci::Image mask = imageOf(bigMask(), kSide);
    static const ci::Context context;
    std::vector<std::uint8_t> out(std::size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        arena().execute([&] {
            // The filter is made and given its inputs anew in each iteration, so the time covers
            // setting it up as well as rendering it. The mask image, the context and the output
            // buffer are reused.
            auto filter = ZVSmoothFilter::filterWithName();
            filter->setValue(mask, "inputImage");
            filter->setValue(double(kStrength), "inputRadius");
            context.render(filter->outputImage(), out.data(), std::ptrdiff_t(kSide) * 4,
                           ci::Rect(0, 0, kSide, kSide), ci::PixelFormat::RGBA8);
        });
        benchmark::DoNotOptimize(out.data());
    }
}

void LibvipsGaussblurLinear(benchmark::State& state)
{
    const ZVSmoothFilter::Settings s = ZVSmoothFilter::settingsForStrength(kStrength);
    const std::vector<std::uint8_t>& bytes = bigMask();
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
        VipsImage* blurred = nullptr;
        VipsImage* ramped = nullptr;
        VipsImage* cast = nullptr;
        // The offset is scaled by 255 because libvips works here on values from 0 to 255, while
        // sub is a fraction of full scale. With mult 2 and sub 0.5, for instance, byte 128 becomes
        // 256 - 127.5 = 128.5. The final cast clips to 0..255. The chain stops at the first step
        // that fails.
        if (!in || vips_gaussblur(in, &blurred, double(s.blurRadius), nullptr)
            || vips_linear1(blurred, &ramped, double(s.mult), -double(s.sub) * 255, nullptr)
            || vips_cast(ramped, &cast, VIPS_FORMAT_UCHAR, nullptr)) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
        } else {
            std::size_t length = 0;
            // libvips evaluates on demand: the calls above set up the pipeline, and the pixels are
            // computed here. The returned block belongs to the caller, hence the g_free.
            void* memory = vips_image_write_to_memory(cast, &length);
            benchmark::DoNotOptimize(memory);
            g_free(memory);
        }
        // This also runs after a failure, when the images of the steps not reached are still null.
        for (VipsImage* image : {cast, ramped, blurred, in})
            if (image)
                g_object_unref(image);
    }
}

// The Size step's chain, rendered over the mask's grown extent.
void previewUpdate(benchmark::State& state, int to)
{
    constexpr int side = 2048;
    static const std::vector<std::uint8_t> bytes = maskBytes(side);
    const ci::Image mask = imageOf(bytes, side);
    static const ci::Context context;
    // Ten pixels more than the mask on each side, so 2068 × 2068. A row takes 2068 * 16 bytes, as
    // RGBAf holds four 4-byte floats a pixel.
    const ci::Rect area(-10, -10, side + 20, side + 20);
    std::vector<float> out(std::size_t(area.size.width * area.size.height) * 4);
    ZVRefineSelectionController refine;
    for (auto _ : state) {
        // Each iteration first goes back, untimed, to Size 10 with a freshly filled cache. Without
        // the clearing, strokes left by the previous iteration's step to 11 could still be cached,
        // and the timed step would have nothing new to draw.
        state.PauseTiming();
        refine.clearStrokeCache();
        refine.sizeSlider()->setDoubleValue(10);
        refine.sizeSlider()->sendAction();
        arena().execute([&] {
            context.render(refine.filteredImageWithCurrentSettingsFromMaskImage(mask, false), out.data(),
                           std::ptrdiff_t(area.size.width) * 16, area, ci::PixelFormat::RGBAf);
        });
        state.ResumeTiming();
        refine.sizeSlider()->setDoubleValue(to);
        refine.sizeSlider()->sendAction();
        arena().execute([&] {
            context.render(refine.filteredImageWithCurrentSettingsFromMaskImage(mask, false), out.data(),
                           std::ptrdiff_t(area.size.width) * 16, area, ci::PixelFormat::RGBAf);
        });
        benchmark::DoNotOptimize(out.data());
    }
}

void PreviewSize10To11(benchmark::State& state) { previewUpdate(state, 11); }
void PreviewSize10To9(benchmark::State& state) { previewUpdate(state, 9); }

// Real time is used because much of the work runs on pool threads, which the main thread's CPU
// time does not count.
BENCHMARK(ZVSmoothFilterStrength15)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibvipsGaussblurLinear)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PreviewSize10To11)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PreviewSize10To9)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // This must come before the QApplication, which picks its platform plugin when constructed.
    // With the offscreen plugin the controller's sliders need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");
    registerRendererFilters();
    registerPaintFilters();
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nSmoothing a 4096 x 4096 mask at strength 15, 8 threads:\n");
    // The preview benchmarks have no peer to be compared with, so they get no ratio here.
    reporter.printRatio("ZVSmoothFilter / libvips gaussblur + linear", "ZVSmoothFilterStrength15", "LibvipsGaussblurLinear");
    return 0;
}
