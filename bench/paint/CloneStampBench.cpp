// What a clone stamp stroke asks of every redraw: the press's snapshot of the
// layer, moved by the stroke's offset, read through the renderer over the
// union of the mask's and the layer's extents, taken under the stroke's mask
// and laid over the layer, for a 256 x 256 dirty rectangle and for a
// 1920 x 1080 view at zoom 1, on a 6000 x 4000 photographic layer under a
// full mask. Beside it, on the same pixels, libvips: the shifted source cut
// out with vips_extract_area, blended over the layer's region under the
// mask's alpha with vips_ifthenelse, written to memory (cache off). Both sides
// run on 8 threads. Printed too: the press's snapshot with sample-all on, over
// the render benchmarks' 20-layer 4000 x 3000 document.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "PhotoLayerRedraw.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "paint/ZVCloneStampFilter.h"
#include "render/LayerStackDocument.h"
#include "render/ZVRenderer.h"
#include "support/MedianTimesReporter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace photoredraw;

// Where the source lies from the stroke: left and up in the image.
constexpr int kOffsetX = 700;
constexpr int kOffsetY = 500;

// The document: one photographic layer, and the press's snapshot of it
// (sharing its pixels, as an unchanged copy does), moved by the offset.
struct Document {
    std::unique_ptr<IMMagickWand> model;
    ZVImageBuffer::Pointer buffer;
    IMBitmapLayer::Pointer layer;
    IMBitmapLayer::Pointer snapshot;

    const std::uint8_t* pixels() const { return static_cast<const std::uint8_t*>(buffer->bytes()); }
};

Document& document()
{
    static Document doc = [] {
        Document d;
        IMMagickWand::Collaborators collaborators;
        collaborators.makeRenderer = [](IMMagickWand& model) { return std::make_shared<ZVRenderer>(&model); };
        IMMagickWand::setCollaborators(std::move(collaborators));
        d.model = std::make_unique<IMMagickWand>();
        d.model->newImageWithSize({1, 1}, 72, 1, nullptr, true);
        d.model->setImageSize({kWidth, kHeight});
        d.model->rootLayer()->removeAllSublayers();
        d.buffer = ZVImageBuffer::initWithSize({kWidth, kHeight}, false);
        fillPhoto(static_cast<std::uint8_t*>(d.buffer->bytes()), true);
        d.layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(d.buffer),
                                                       QStringLiteral("Photo"));
        d.model->rootLayer()->insertSublayer(d.layer, 0);
        d.snapshot = IMBitmapLayer::initWithWandContainer(
            ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(d.buffer), QStringLiteral("Clone Source"));
        d.snapshot->layerPixelsHolder()->disableCaching();
        // Canvas pixels, y down: the source above and left of the stroke.
        d.snapshot->setLayerOrigin({double(kOffsetX), double(kOffsetY)});
        return d;
    }();
    return doc;
}

// As the tool's blend builds it at every redraw.
ci::Image cloneBlend()
{
    Document& doc = document();
    const ci::Image layerImage =
        ci::Image::imageWithBitmap(doc.pixels(), kRowBytes, kWidth, kHeight, ci::PixelFormat::BGRA8);
    const ci::Image brushImage =
        ci::Image::imageWithBitmap(maskPixels().data(), kRowBytes, kWidth, kHeight, ci::PixelFormat::BGRA8);
    const std::shared_ptr<ci::Filter> blend = ci::Filter::filterWithName(QStringLiteral("CISourceOverCompositing"));
    blend->setValue(layerImage, QStringLiteral("inputBackgroundImage"));
    ci::Rect region = ci::uniteRects(brushImage.extent(), layerImage.extent());
    region.origin.y = kHeight - region.origin.y - region.size.height;
    const ci::Image source = doc.model->renderer()->imageForLayerVisibleRect(doc.snapshot, region, 1.0f, 0);
    ci::registerFilterClass<ZVCloneStampFilter>();
    const std::shared_ptr<ci::Filter> clone = ci::Filter::filterWithName(QStringLiteral("ZVCloneStampFilter"));
    clone->setValue(source, QStringLiteral("inputImage"));
    clone->setValue(brushImage, QStringLiteral("inputMaskImage"));
    blend->setValue(clone->outputImage(), QStringLiteral("inputImage"));
    return blend->outputImage();
}

void renderOurs(const Region& region, const ci::Context& context, tbb::task_arena& arena, std::uint8_t* out)
{
    const ci::Image image = cloneBlend();
    arena.execute([&] {
        context.render(image, out, std::ptrdiff_t(region.width) * 4, regionRect(region), ci::PixelFormat::BGRA8);
    });
}

void ours(benchmark::State& state, const Region& region)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(region.width) * 4 * std::size_t(region.height));
    for (auto _ : state) {
        renderOurs(region, context, arena, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The region's pixels through libvips, rows top first as the layer's bytes
// are; null with the error printed when a step fails.
void* renderTheirs(const Region& region, std::size_t* length)
{
    const int left = (kWidth - region.width) / 2;
    const int top = kHeight - (kHeight - region.height) / 2 - region.height;
    const std::uint8_t* pixels = document().pixels();
    const std::size_t bytes = std::size_t(kRowBytes) * kHeight;
    std::vector<VipsImage*> kept;
    auto keep = [&kept](VipsImage* image) {
        kept.push_back(image);
        return image;
    };
    VipsImage *layer = nullptr, *mask = nullptr, *source = nullptr, *under = nullptr, *cutMask = nullptr;
    VipsImage *alpha = nullptr, *blended = nullptr;
    layer = keep(vips_image_new_from_memory(pixels, bytes, kWidth, kHeight, 4, VIPS_FORMAT_UCHAR));
    mask = keep(vips_image_new_from_memory(maskPixels().data(), bytes, kWidth, kHeight, 4, VIPS_FORMAT_UCHAR));
    bool failed = vips_extract_area(layer, &source, left - kOffsetX, top - kOffsetY, region.width, region.height,
                                    nullptr);
    if (!failed)
        keep(source), failed = vips_extract_area(layer, &under, left, top, region.width, region.height, nullptr);
    if (!failed)
        keep(under), failed = vips_extract_area(mask, &cutMask, left, top, region.width, region.height, nullptr);
    if (!failed)
        keep(cutMask), failed = vips_extract_band(cutMask, &alpha, 3, nullptr);
    if (!failed)
        keep(alpha), failed = vips_ifthenelse(alpha, source, under, &blended, "blend", TRUE, nullptr);
    void* memory = nullptr;
    if (!failed) {
        keep(blended);
        memory = vips_image_write_to_memory(blended, length);
    } else {
        std::fprintf(stderr, "libvips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        g_object_unref(*it);
    return memory;
}

void theirs(benchmark::State& state, const Region& region)
{
    for (auto _ : state) {
        std::size_t length = 0;
        void* memory = renderTheirs(region, &length);
        if (!memory) {
            state.SkipWithError("libvips failed");
            return;
        }
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
}

// Both sides give the same pixels: the largest difference of a channel.
int largestDifference(const Region& region)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(region.width) * 4 * std::size_t(region.height));
    renderOurs(region, context, arena, out.data());
    std::size_t length = 0;
    auto* peer = static_cast<std::uint8_t*>(renderTheirs(region, &length));
    if (!peer || length != out.size()) {
        g_free(peer);
        return 256;
    }
    int largest = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        largest = std::max(largest, std::abs(int(out[i]) - int(peer[i])));
    g_free(peer);
    return largest;
}

// The press's snapshot with sample-all on: the merged layers cropped to the
// canvas, made a layer with its cache off.
double snapshotMilliseconds()
{
    const std::unique_ptr<layerstack::Document> stack = layerstack::makeDocument();
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        platform::Rect merged;
        ZVLayerPixelsHolder::Pointer holder = stack->model->pixelHolderOfMergedLayers({}, true, &merged);
        IMBitmapLayer::Pointer snapshot =
            IMBitmapLayer::initWithWandContainer(std::move(holder), QStringLiteral("Clone Source"));
        snapshot->setLayerOrigin(merged.origin);
        snapshot->layerPixelsHolder()->disableCaching();
        benchmark::DoNotOptimize(snapshot.get());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (!startLibvips(argv[0]))
        return 1;
    document(); // made once, before any timing
    maskPixels();
    for (const Region& region : kRegions) {
        addCase(caseName("clone_ours", region), [&region](benchmark::State& s) { ours(s, region); });
        addCase(caseName("clone_libvips", region), [&region](benchmark::State& s) { theirs(s, region); });
    }
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto time = [&](const char* side, const Region& region) { return reporter.medianOf(caseName(side, region)); };
    std::printf("\nClone stamp redraw on a 6000 x 4000 layer under a full mask, 8 threads (times in ms):\n");
    for (const Region& region : kRegions) {
        const double clone = time("clone_ours", region), peer = time("clone_libvips", region);
        std::printf("  %-14s ours %7.3f  libvips %7.3f  ours/libvips %.3f (target <= 1.0)  largest difference %d\n",
                    region.name, clone, peer, peer > 0 ? clone / peer : 0.0, largestDifference(region));
    }
    std::printf("  the 256 x 256 redraw's target: under 4 ms\n");
    std::printf("Mouse-down snapshot with sample-all, 20 layers of 4000 x 3000: %.1f ms (best of 5)\n",
                snapshotMilliseconds());
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
