// The paint bucket on a 4000 x 3000 photographic layer, both sides on 8
// threads. One drag step: from a new tolerance (60 and 200) to the coloured
// result ready for the view at zoom 0.25 (the whole image) and at zoom 1 (a
// 1920 x 1080 view around the click): the flood fill, the anti-aliasing
// kernel at the level of detail and the composite of the visible area.
// Beside it libvips on the same bytes: the band maximum of the absolute
// difference to the seed thresholded at the tolerance, vips_draw_flood
// ("equal") from the seed on a memory copy, the scale to the zoom, a
// Gaussian blur, the linear map and the colouring over the layer, cache off,
// written to memory. Then the commit: the anti-aliasing at zoom 1 and the
// render of the commit rectangle, beside the same libvips chain at full
// resolution; and an 8-thread copy of the layer's bytes, the memory limit.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "../opensave/GeneratedPhoto.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"
#include "tools/ZVFloodFill.h"
#include "tools/ZVPaintBucketAAFilter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kThreads = 8;
constexpr int kSeedX = 2000, kSeedY = 1500;
constexpr int kViewWidth = 1920, kViewHeight = 1080;
const ci::Color kFillColor(0.9, 0.2, 0.1);

tbb::task_arena& arena()
{
    static tbb::task_arena a(kThreads);
    return a;
}

ZVImageBuffer::Pointer layerBuffer()
{
    static const ZVImageBuffer::Pointer buffer = [] {
        const std::vector<std::uint8_t> photo = generatedphoto::photo(4, kWidth, kHeight);
        auto b = ZVImageBuffer::initWithSize({kWidth, kHeight});
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(b->bytes()) + std::size_t(y) * b->rowBytes(),
                        photo.data() + std::size_t(y) * kWidth * 4, std::size_t(kWidth) * 4);
        return b;
    }();
    return buffer;
}

std::shared_ptr<IMBitmapLayer> layer()
{
    static const std::shared_ptr<IMBitmapLayer> l = IMBitmapLayer::initWithWandContainer(
        ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(layerBuffer()), "photo");
    return l;
}

ci::Image layerImage()
{
    const ZVImageBuffer::Pointer b = layerBuffer();
    return ci::Image::imageWithBitmap(b->bytes(), std::ptrdiff_t(b->rowBytes()), kWidth, kHeight,
                                      ci::PixelFormat::BGRA8);
}

// A fill result as the engine's image, placed in Core Image space (y up).
ci::Image maskImage(const IMBitmapLayer& result)
{
    const ZVImageBuffer::Pointer b = result.layerPixelsHolder()->_imageBuffer();
    const platform::Rect r = result.layerRect();
    return ci::Image::imageWithBitmap(b->bytes(), std::ptrdiff_t(b->rowBytes()), int(r.size.width),
                                      int(r.size.height), ci::PixelFormat::BGRA8)
        .imageByApplyingTransform(
            ci::AffineTransform::translation(r.origin.x, kHeight - r.origin.y - r.size.height), ci::Sampling::Nearest);
}

// The area a view at the zoom shows, in the zoomed image's pixels (y up).
ci::Rect visibleRect(double zoom)
{
    if (zoom < 1)
        return ci::Rect(0, 0, std::floor(kWidth * zoom), std::floor(kHeight * zoom));
    return ci::Rect(kSeedX - kViewWidth / 2, kHeight - kSeedY - kViewHeight / 2, kViewWidth, kViewHeight);
}

// The coloured result laid over the layer, at the zoom.
ci::Image composite(const ci::Image& mask, double zoom)
{
    const std::shared_ptr<ci::Filter> aa = ZVPaintBucketAAFilter::filterWithName();
    aa->setValue(mask, "inputImage");
    aa->setValue(kFillColor, "inputColor");
    aa->setValue(zoom, "inputZoom");
    ci::Image image = aa->outputImage().imageByCompositingOverImage(layerImage());
    if (zoom != 1)
        image = image.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom));
    return image;
}

struct Sink : ZVFloodFillDelegate {
    void floodFill(ZVFloodFill*, std::shared_ptr<IMBitmapLayer>, int) override {}
};

// The press made the fill and its tolerance mask; a drag step refills.
ZVFloodFill& pressFill()
{
    static Sink sink;
    static ZVFloodFill fill({0, 0, kWidth, kHeight}, {kSeedX, kSeedY}, layer(), &sink);
    return fill;
}

std::shared_ptr<IMBitmapLayer> fillAt(int tolerance)
{
    ZVFloodFill& fill = pressFill();
    fill.beginNewOperationWithTolerance(std::uint8_t(tolerance));
    return fill.waitAndReturnLastFilledLayer();
}

void oursDragStep(benchmark::State& state, int tolerance, double zoom)
{
    const ci::Context context;
    const ci::Rect bounds = visibleRect(zoom);
    std::vector<std::uint8_t> out(std::size_t(bounds.size.width) * 4 * std::size_t(bounds.size.height));
    for (auto _ : state) {
        arena().execute([&] {
            const std::shared_ptr<IMBitmapLayer> result = fillAt(tolerance);
            if (!result)
                return;
            context.render(composite(maskImage(*result), zoom), out.data(), std::ptrdiff_t(bounds.size.width) * 4,
                           bounds, ci::PixelFormat::BGRA8);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The flood fill alone, the part of a drag step before the colouring.
void oursFillOnly(benchmark::State& state, int tolerance)
{
    for (auto _ : state)
        arena().execute([&] { benchmark::DoNotOptimize(fillAt(tolerance)); });
}

// The fill's commit rectangle (its rectangle grown by 10, within the
// image), flipped, per tolerance.
platform::Rect commitRect(int tolerance)
{
    static std::map<int, platform::Rect> rects;
    if (!rects.count(tolerance)) {
        const std::shared_ptr<IMBitmapLayer> result = fillAt(tolerance);
        rects[tolerance] = platform::intersectionRect(platform::insetRect(result->layerRect(), -10, -10),
                                                      {0, 0, kWidth, kHeight});
    }
    return rects[tolerance];
}

void oursCommit(benchmark::State& state, int tolerance)
{
    const std::shared_ptr<IMBitmapLayer> result = fillAt(tolerance);
    const platform::Rect r = commitRect(tolerance);
    const ci::Rect bounds(r.origin.x, kHeight - r.origin.y - r.size.height, r.size.width, r.size.height);
    std::vector<std::uint8_t> out(std::size_t(r.size.width) * 4 * std::size_t(r.size.height));
    const ci::Context context;
    for (auto _ : state) {
        arena().execute([&] {
            context.render(composite(maskImage(*result), 1.0), out.data(), std::ptrdiff_t(r.size.width) * 4, bounds,
                           ci::PixelFormat::BGRA8);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// libvips: from the layer's bytes to the coloured composite, scaled by the
// zoom and cut to the area (in the scaled image's pixels, rows from the top).
bool vipsChain(int tolerance, double zoom, int left, int top, int width, int height, bool withFlood = true)
{
    std::vector<VipsImage*> kept;
    const auto keep = [&kept](VipsImage* image) {
        kept.push_back(image);
        return image;
    };
    const ZVImageBuffer::Pointer b = layerBuffer();
    VipsImage* source = keep(vips_image_new_from_memory(b->bytes(), b->rowBytes() * kHeight, int(b->rowBytes() / 4),
                                                        kHeight, 4, VIPS_FORMAT_UCHAR));
    const auto* seed = static_cast<const std::uint8_t*>(b->bytes()) + std::size_t(kSeedY) * b->rowBytes() + 4 * kSeedX;
    VipsImage *rgba = nullptr, *rgb = nullptr, *bands[3] = {}, *shifted[3] = {}, *absolute[3] = {};
    VipsImage *largest = nullptr, *inside = nullptr, *drawable = nullptr, *filled = nullptr;
    bool failed = vips_extract_area(source, &rgba, 0, 0, kWidth, kHeight, nullptr)
                  || vips_extract_band(keep(rgba), &rgb, 0, "n", 3, nullptr);
    keep(rgb);
    for (int c = 0; c < 3 && !failed; ++c) {
        failed = vips_extract_band(rgb, &bands[c], c, nullptr)
                 || vips_linear1(keep(bands[c]), &shifted[c], 1.0, -double(seed[c]), nullptr)
                 || vips_abs(keep(shifted[c]), &absolute[c], nullptr);
        keep(absolute[c]);
    }
    failed = failed || vips_bandrank(absolute, &largest, 3, "index", 2, nullptr)
             || vips_relational_const1(keep(largest), &inside, VIPS_OPERATION_RELATIONAL_LESSEQ, tolerance, nullptr)
             || !(drawable = vips_image_copy_memory(keep(inside)));
    keep(drawable);
    if (!failed && withFlood)
        failed = vips_draw_flood1(drawable, 128, kSeedX, kSeedY, "equal", TRUE, nullptr);
    failed = failed || vips_relational_const1(drawable, &filled, VIPS_OPERATION_RELATIONAL_EQUAL, 128, nullptr);
    keep(filled);
    VipsImage *mask = filled, *under = rgb;
    if (!failed && zoom != 1) {
        VipsImage *smallMask = nullptr, *smallLayer = nullptr;
        failed = vips_resize(filled, &smallMask, zoom, nullptr) || vips_resize(rgb, &smallLayer, zoom, nullptr);
        mask = keep(smallMask), under = keep(smallLayer);
    }
    VipsImage *maskPart = nullptr, *layerPart = nullptr, *blurred = nullptr, *mapped = nullptr, *alpha = nullptr;
    VipsImage *colour = nullptr, *coloured = nullptr;
    failed = failed || vips_extract_area(mask, &maskPart, left, top, width, height, nullptr)
             || vips_extract_area(under, &layerPart, left, top, width, height, nullptr)
             || vips_gaussblur(keep(maskPart), &blurred, std::max(0.5, 2 * zoom), nullptr)
             || vips_linear1(keep(blurred), &mapped, 4.0, -255.0, nullptr)
             || vips_cast_uchar(keep(mapped), &alpha, nullptr);
    keep(layerPart);
    keep(alpha);
    if (!failed) {
        const double ink[3] = {kFillColor.red() * 255, kFillColor.green() * 255, kFillColor.blue() * 255};
        colour = keep(vips_image_new_from_image(layerPart, ink, 3));
        failed = !colour || vips_ifthenelse(alpha, colour, layerPart, &coloured, "blend", TRUE, nullptr);
    }
    if (!failed) {
        keep(coloured);
        std::size_t length = 0;
        void* memory = vips_image_write_to_memory(coloured, &length);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (*it)
            g_object_unref(*it);
    if (failed) {
        std::fprintf(stderr, "libvips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    return !failed;
}

void vipsDragStep(benchmark::State& state, int tolerance, double zoom)
{
    const ci::Rect v = visibleRect(zoom);
    // Rows from the top.
    const int top = int(std::floor(kHeight * zoom)) - int(v.origin.y + v.size.height);
    for (auto _ : state)
        if (!vipsChain(tolerance, zoom, int(v.origin.x), top, int(v.size.width), int(v.size.height))) {
            state.SkipWithError("libvips failed");
            return;
        }
}

void vipsCommit(benchmark::State& state, int tolerance)
{
    const platform::Rect r = commitRect(tolerance);
    for (auto _ : state)
        if (!vipsChain(tolerance, 1.0, int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height))) {
            state.SkipWithError("libvips failed");
            return;
        }
}

void copyLimit(benchmark::State& state)
{
    const ZVImageBuffer::Pointer b = layerBuffer();
    std::vector<std::uint8_t> out(b->rowBytes() * kHeight);
    for (auto _ : state) {
        arena().execute([&] {
            tbb::parallel_for(0, kHeight, 64, [&](int y) {
                const int rows = std::min(64, kHeight - y);
                std::memcpy(out.data() + std::size_t(y) * b->rowBytes(),
                            static_cast<const std::uint8_t*>(b->bytes()) + std::size_t(y) * b->rowBytes(),
                            std::size_t(rows) * b->rowBytes());
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

std::string dragName(const char* side, int tolerance, double zoom)
{
    return std::string(side) + "_drag/t" + std::to_string(tolerance) + (zoom < 1 ? "/zoom0.25" : "/zoom1");
}
std::string commitName(const char* side, int tolerance)
{
    return std::string(side) + "_commit/t" + std::to_string(tolerance);
}

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::startVips(argv[0], kThreads))
        return 1;
    pressFill(); // the press's tolerance mask, made before any timing
    const auto add = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const int t : {60, 200}) {
        for (const double zoom : {0.25, 1.0}) {
            add(dragName("ours", t, zoom), [t, zoom](benchmark::State& s) { oursDragStep(s, t, zoom); });
            add(dragName("libvips", t, zoom), [t, zoom](benchmark::State& s) { vipsDragStep(s, t, zoom); });
        }
        add("ours_fill_only/t" + std::to_string(t), [t](benchmark::State& s) { oursFillOnly(s, t); });
        add(commitName("ours", t), [t](benchmark::State& s) { oursCommit(s, t); });
        add(commitName("libvips", t), [t](benchmark::State& s) { vipsCommit(s, t); });
    }
    add("memcpy_of_the_layer", [](benchmark::State& s) { copyLimit(s); });
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto time = [&](const std::string& name) { return reporter.medianOf(name); };
    std::printf("\nPaint bucket on a 4000 x 3000 photographic layer, 8 threads (times in ms):\n");
    for (const int t : {60, 200}) {
        const platform::Rect r = commitRect(t);
        for (const double zoom : {0.25, 1.0}) {
            const double ours = time(dragName("ours", t, zoom)), peer = time(dragName("libvips", t, zoom));
            std::printf("  drag step t=%-3d zoom %-4g ours %8.2f  libvips %8.2f  ours/libvips %.2f (target <= 1.0)%s\n",
                        t, zoom, ours, peer, peer > 0 ? ours / peer : 0.0,
                        zoom < 1 ? "  (target < 40 ms)" : "");
        }
        std::printf("  of which the flood fill alone t=%-3d %8.2f\n", t, time("ours_fill_only/t" + std::to_string(t)));
        const double ours = time(commitName("ours", t)), peer = time(commitName("libvips", t));
        std::printf("  commit    t=%-3d %5.0f x %-5.0f ours %8.2f  libvips %8.2f  ours/libvips %.2f (target <= 1.0)\n", t,
                    r.size.width, r.size.height, ours, peer, peer > 0 ? ours / peer : 0.0);
    }
    std::printf("  memory limit: an 8-thread copy of the layer's bytes %.2f ms\n", time("memcpy_of_the_layer"));
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
