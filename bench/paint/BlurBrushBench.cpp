// What a blur or sharpen stroke asks of every redraw: the layer read over
// the redrawn region grown by 10 pixels, blurred (or sharpened) and laid over
// itself through the stroke's mask, for a 256 x 256 dirty rectangle and for
// a 1920 x 1080 view at zoom 1, on a 6000 x 4000 photographic layer under a
// full mask. Beside it, on the same pixels, libvips: a Gaussian of the same
// sigma over the grown region, then the blend under the mask, cropped to the
// region and written to memory (cache off); and the memory limit, an
// 8-thread copy of the region's bytes. Both sides run on 8 threads.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "PhotoLayerRedraw.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "paint/ZVBlendBrushFilter.h"
#include "support/MedianTimesReporter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace photoredraw;

constexpr int kMargin = 10;
// The blur tool's "CICheapBlur" at sampling 1.5 and two passes.
const double kSigma = 1.5 * std::sqrt(2.0);
// The sharpen tool at full strength.
constexpr double kSharpness = 1.5;

const std::vector<std::uint8_t>& layerPixels()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kRowBytes) * kHeight);
        fillPhoto(b.data(), false);
        return b;
    }();
    return bytes;
}

// As the renderer and the filter-brush blend build it at every redraw.
ci::Image blendFor(const Region& region, bool sharpen)
{
    const ci::Rect read = ci::outsetRect(regionRect(region), kMargin, kMargin);
    const ci::Image layer = ci::Image::imageWithBitmap(layerPixels().data(), kRowBytes, kWidth, kHeight,
                                                       ci::PixelFormat::BGRA8)
                                .imageByCroppingToRect(read);
    const ci::Image mask = ci::Image::imageWithBitmap(maskPixels().data(), kRowBytes, kWidth, kHeight,
                                                      ci::PixelFormat::BGRA8);
    const ci::Image filtered =
        sharpen ? ci::Filter::filterWithName("CISharpenLuminance", {{"inputImage", layer}, {"inputSharpness", kSharpness}})
                      ->outputImage()
                : ci::Filter::filterWithName("CICheapBlur",
                                             {{"inputImage", layer}, {"inputSampling", 1.5}, {"inputPasses", 2.0}})
                      ->outputImage();
    ci::registerFilterClass<ZVBlendBrushFilter>();
    return ci::Filter::filterWithName("ZVBlendBrushFilter", {{"inputImage", filtered},
                                                             {"inputMaskImage", mask},
                                                             {"inputBackgroundImage", layer}})
        ->outputImage();
}

void ours(benchmark::State& state, const Region& region, bool sharpen)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(region.width) * 4 * std::size_t(region.height));
    const ci::Rect bounds = regionRect(region);
    for (auto _ : state) {
        const ci::Image image = blendFor(region, sharpen);
        arena.execute([&] {
            context.render(image, out.data(), std::ptrdiff_t(region.width) * 4, bounds, ci::PixelFormat::BGRA8);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void theirs(benchmark::State& state, const Region& region)
{
    // Rows top first, as the layer's bytes are.
    const int left = (kWidth - region.width) / 2 - kMargin;
    const int top = kHeight - (kHeight - region.height) / 2 - region.height - kMargin;
    const int grownWidth = region.width + 2 * kMargin, grownHeight = region.height + 2 * kMargin;
    for (auto _ : state) {
        std::vector<VipsImage*> kept;
        auto keep = [&kept](VipsImage* image) {
            kept.push_back(image);
            return image;
        };
        VipsImage *layer = nullptr, *mask = nullptr, *grown = nullptr, *grownMask = nullptr, *alpha = nullptr;
        VipsImage *blurred = nullptr, *blended = nullptr, *cropped = nullptr;
        layer = keep(vips_image_new_from_memory(layerPixels().data(), layerPixels().size(), kWidth, kHeight, 4,
                                                VIPS_FORMAT_UCHAR));
        mask = keep(vips_image_new_from_memory(maskPixels().data(), maskPixels().size(), kWidth, kHeight, 4,
                                               VIPS_FORMAT_UCHAR));
        bool failed = vips_extract_area(layer, &grown, left, top, grownWidth, grownHeight, nullptr);
        if (!failed)
            keep(grown), failed = vips_extract_area(mask, &grownMask, left, top, grownWidth, grownHeight, nullptr);
        if (!failed)
            keep(grownMask), failed = vips_extract_band(grownMask, &alpha, 3, nullptr);
        if (!failed)
            keep(alpha), failed = vips_gaussblur(grown, &blurred, kSigma, "min_ampl", 0.011, nullptr);
        if (!failed)
            keep(blurred), failed = vips_ifthenelse(alpha, blurred, grown, &blended, "blend", TRUE, nullptr);
        if (!failed)
            keep(blended),
                failed = vips_extract_area(blended, &cropped, kMargin, kMargin, region.width, region.height, nullptr);
        if (failed) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
        } else {
            keep(cropped);
            std::size_t length = 0;
            void* memory = vips_image_write_to_memory(cropped, &length);
            benchmark::DoNotOptimize(memory);
            g_free(memory);
        }
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            g_object_unref(*it);
        if (failed)
            return;
    }
}

// The region's rows copied out of the layer on 8 threads.
void copyLimit(benchmark::State& state, const Region& region)
{
    tbb::task_arena arena(kThreads);
    const std::size_t rowBytes = std::size_t(region.width) * 4;
    std::vector<std::uint8_t> out(rowBytes * std::size_t(region.height));
    const int left = (kWidth - region.width) / 2, top = (kHeight - region.height) / 2;
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(0, region.height, [&](int y) {
                std::memcpy(out.data() + std::size_t(y) * rowBytes,
                            layerPixels().data() + std::ptrdiff_t(top + y) * kRowBytes + std::ptrdiff_t(left) * 4,
                            rowBytes);
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!startLibvips(argv[0]))
        return 1;
    layerPixels(); // made once, before any timing
    maskPixels();
    for (const Region& region : kRegions) {
        addCase(caseName("blur_ours", region), [&region](benchmark::State& s) { ours(s, region, false); });
        addCase(caseName("blur_libvips", region), [&region](benchmark::State& s) { theirs(s, region); });
        addCase(caseName("sharpen_ours", region), [&region](benchmark::State& s) { ours(s, region, true); });
        addCase(caseName("memcpy", region), [&region](benchmark::State& s) { copyLimit(s, region); });
    }
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto time = [&](const char* side, const Region& region) { return reporter.medianOf(caseName(side, region)); };
    std::printf("\nBlur brush redraw on a 6000 x 4000 layer under a full mask, 8 threads (times in ms):\n");
    for (const Region& region : kRegions) {
        const double blur = time("blur_ours", region), peer = time("blur_libvips", region);
        std::printf("  %-14s blur %7.3f  libvips %7.3f  ours/libvips %.3f (target <= 1.0)  sharpen %7.3f  "
                    "memcpy %6.3f\n",
                    region.name, blur, peer, peer > 0 ? blur / peer : 0.0, time("sharpen_ours", region),
                    time("memcpy", region));
    }
    std::printf("  the 256 x 256 redraw's target: under 4 ms\n");
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
