// The 20-layer 4000 × 3000 document of the composite benchmark seen whole in
// a 1920 × 1080 view at zoom 0.25 and 0.1: the layers come from their reduced
// copies and the composite is rendered at view resolution. First pass (every
// reduced copy filled anew) and warm pass (the layers' images reused),
// beside a warm 1920 × 1080 pass at zoom 1, libvips shrinking every layer and
// compositing (vips_resize, vips_composite) and libvips compositing layers
// shrunk beforehand. 8 threads; libvips with its cache off, output to memory.

#include "ci/Context.h"
#include "model/IMBitmapLayer.h"
#include "model/IMBitmapLayerMask.h"
#include "model/IMGroupLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "render/ZVRenderer.h"
#include "LayerStackDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace layerstack;

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

// The document, made once.
Document& document()
{
    // Released from its unique_ptr and never deleted, so the layers' pixels stay valid for the
    // libvips images that point into them.
    static Document* made = makeDocument().release();
    return *made;
}

const ci::Context& context()
{
    static const ci::Context made;
    return made;
}

// The pixels of the whole image in the view at the zoom; at zoom 1 the
// 1920 × 1080 part at (1000, 900).
std::vector<std::uint8_t> renderOurs(tbb::task_arena& arena, float zoom)
{
    Document& doc = document();
    // Below zoom 1 the whole image is drawn, at a size rounded from the zoom: 1000 × 750 at 0.25
    // and 400 × 300 at 0.1. Both fit in the view.
    const bool whole = zoom < 1.0f;
    const int width = whole ? int(std::lround(kWidth * zoom)) : kViewWidth;
    const int height = whole ? int(std::lround(kHeight * zoom)) : kViewHeight;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    // The rectangle's y is counted from the bottom, so a part 900 pixels below the top starts at
    // 3000 - 900 - 1080 = 1020.
    const ci::Rect visible = whole ? ci::Rect(0, 0, kWidth, kHeight)
                                   : ci::Rect(1000, kHeight - 900 - kViewHeight, kViewWidth, kViewHeight);
    // The arena caps the TBB work started inside at its own thread count, so building the image
    // and rendering it both belong in here.
    arena.execute([&] {
        const ci::Image composite = doc.renderer->viewImageForVisibleRect(visible, zoom);
        // The composite comes back in the coordinates of the full image. Scaling it by the zoom
        // brings it into the output bounds, which start at 0, 0; the zoom 1 part needs no scaling
        // and keeps its own rectangle as bounds.
        const ci::Image inView = whole ? composite.imageByApplyingTransform(ci::AffineTransform::scale(zoom, zoom))
                                       : composite;
        const ci::Rect bounds = whole ? ci::Rect(0, 0, width, height) : visible;
        context().render(inView, pixels.data(), std::ptrdiff_t(width) * 4, bounds, ci::PixelFormat::BGRA8);
    });
    return pixels;
}

// Marks both the pixel holder and the layer as changed, so that the next render is a first pass
// again.
void markPixelsChanged()
{
    for (const IMBitmapLayer::Pointer& layer : document().layers) {
        layer->layerPixelsHolder()->setImageBufferDirty(true);
        layer->setDirty(true);
    }
}

// ---- libvips ----

VipsImage* fullLayer(VipsChain& chain, int index)
{
    const ZVImageBuffer::Pointer buffer = document().layers[std::size_t(index)]->layerPixelsHolder()->_imageBuffer();
    // libvips reads this memory in place and takes no row stride. The buffer must therefore
    // outlive the chain, which the document sees to, and its rows must be packed at 4 × 4000 =
    // 16000 bytes.
    VipsImage* raw = chain.keep(vips_image_new_from_memory(buffer->bytes(), buffer->rowBytes() * kHeight, kWidth,
                                                           kHeight, 4, VIPS_FORMAT_UCHAR));
    VipsImage* tagged = nullptr;
    // Only the tag changes, not the bytes, which stay in the order blue, green, red, alpha. That
    // does no harm here, since the six blend modes treat the colour bands alike.
    if (!raw || vips_copy(raw, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        return nullptr;
    return chain.keep(tagged);
}

// Sets up the shrink without running it: libvips computes pixels when an output asks for them. A
// null image is passed on as null.
VipsImage* shrunk(VipsChain& chain, VipsImage* image, double zoom)
{
    VipsImage* out = nullptr;
    if (!image || vips_resize(image, &out, zoom, nullptr))
        return nullptr;
    return chain.keep(out);
}

// The stack over the given layer images, groups as in the document.
VipsImage* theirComposite(VipsChain& chain, const std::vector<VipsImage*>& layers)
{
    std::vector<VipsImage*> stack;
    std::vector<int> stackModes;
    // The loop has no step of its own: a group moves i on by 5 and a single layer by 1. Ten single
    // layers and two groups make 12 stack entries and 11 modes.
    for (int i = 0; i < kLayerCount;) {
        int group = 0;
        if (isInGroup(i, &group)) {
            std::vector<VipsImage*> members;
            std::vector<int> memberModes;
            for (int j = i; j < i + 5; ++j) {
                members.push_back(withOpacity(chain, layers[std::size_t(j)], kLayers[j].opacity));
                // The group's bottom member has no mode, since composite wants one fewer than
                // images. Its table entry is OVER in both groups, so nothing is lost.
                if (j > i)
                    memberModes.push_back(kLayers[j].mode);
            }
            // The members are flattened first and the group's opacity applied to the result, then
            // it is blended with OVER, matching operator 39 in the document. Scaling the members
            // one by one would give other pixels where they overlap.
            stack.push_back(withOpacity(chain, composite(chain, members, memberModes), kGroupOpacities[group]));
            if (stack.size() > 1)
                stackModes.push_back(VIPS_BLEND_MODE_OVER);
            i += 5;
        } else {
            stack.push_back(withOpacity(chain, layers[std::size_t(i)], kLayers[i].opacity));
            if (stack.size() > 1)
                stackModes.push_back(kLayers[i].mode);
            ++i;
        }
    }
    VipsImage* flat = composite(chain, stack, stackModes);
    VipsImage* bytes = nullptr;
    // Opacity scaling turns pixels into floating point. The cast brings them back to a byte a
    // band, the format our own render writes.
    if (!flat || vips_cast(flat, &bytes, VIPS_FORMAT_UCHAR, nullptr))
        return nullptr;
    return chain.keep(bytes);
}

// Turns a null from any earlier step into a skipped benchmark with the libvips message, then
// clears the buffer so the message does not carry over to the next case. The return value tells
// the caller whether to go on.
bool writeOut(benchmark::State& state, VipsImage* out)
{
    if (!out) {
        state.SkipWithError(vips_error_buffer());
        vips_error_clear();
        return false;
    }
    std::size_t length = 0;
    // This call pulls the pixels through the whole chain, so the shrinking and blending set up
    // before it are paid for here.
    void* memory = vips_image_write_to_memory(out, &length);
    benchmark::DoNotOptimize(memory);
    g_free(memory);
    return true;
}

// ---- The cases ----

void oursFirst(benchmark::State& state, float zoom)
{
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the clock stopped, so that the marking is not counted, only the work it
        // causes.
        markPixelsChanged();
        state.ResumeTiming();
        std::vector<std::uint8_t> pixels = renderOurs(arena, zoom);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void oursWarm(benchmark::State& state, float zoom)
{
    tbb::task_arena arena(kThreads);
    // An untimed pass that fills the layers' reduced copies, so the first timed one is already
    // warm.
    renderOurs(arena, zoom);
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels = renderOurs(arena, zoom);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void theirsFirst(benchmark::State& state, double zoom)
{
    for (auto _ : state) {
        // A new chain for each iteration: its images are released at the end of the body, and the
        // next iteration sets up and shrinks all layers again.
        VipsChain chain;
        std::vector<VipsImage*> layers;
        for (int i = 0; i < kLayerCount; ++i)
            layers.push_back(shrunk(chain, fullLayer(chain, i), zoom));
        if (!writeOut(state, theirComposite(chain, layers)))
            return;
    }
}

void theirsWarm(benchmark::State& state, double zoom)
{
    // The layers shrunk once, into memory.
    VipsChain kept;
    std::vector<VipsImage*> layers;
    for (int i = 0; i < kLayerCount; ++i) {
        VipsImage* small = shrunk(kept, fullLayer(kept, i), zoom);
        // Runs the shrink now and keeps its pixels. Without the copy to memory the layers would
        // stay lazy and every timed composite would shrink them again.
        layers.push_back(small ? kept.keep(vips_image_copy_memory(small)) : nullptr);
    }
    for (auto _ : state) {
        // Holds this iteration's composites alone. The shrunk layers belong to kept, which
        // outlives the loop.
        VipsChain chain;
        if (!writeOut(state, theirComposite(chain, layers)))
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");

    auto add = [](const std::string& name, auto function) {
        // Real time is measured because the work is spread over threads whose processor time the
        // main thread's clock would miss.
        benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("ZoomedView/zoom1/warm/ours", [](benchmark::State& s) { oursWarm(s, 1.0f); });
    for (const float zoom : {0.25f, 0.1f}) {
        // Comparing floats with == is sound here, as zoom is a copy of the same literal. The name
        // has to match the strings used for the summary below.
        const std::string z = zoom == 0.25f ? "zoom0.25" : "zoom0.1";
        add("ZoomedView/" + z + "/first/ours", [zoom](benchmark::State& s) { oursFirst(s, zoom); });
        add("ZoomedView/" + z + "/first/libvips", [zoom](benchmark::State& s) { theirsFirst(s, zoom); });
        add("ZoomedView/" + z + "/warm/ours", [zoom](benchmark::State& s) { oursWarm(s, zoom); });
        add("ZoomedView/" + z + "/warm/libvips", [zoom](benchmark::State& s) { theirsWarm(s, zoom); });
    }

    benchmark::Initialize(&argc, argv);
    // Builds the document before any benchmark runs, so that the first case does not pay for
    // filling 20 layers.
    document();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double zoom1 = reporter.medianOf("ZoomedView/zoom1/warm/ours");
    std::printf("\n20 layers 4000 x 3000, whole image in a 1920 x 1080 view, 8 threads\n");
    for (const char* z : {"zoom0.25", "zoom0.1"}) {
        const std::string p = std::string("ZoomedView/") + z;
        const double firstOurs = reporter.medianOf(p + "/first/ours");
        const double firstTheirs = reporter.medianOf(p + "/first/libvips");
        const double warmOurs = reporter.medianOf(p + "/warm/ours");
        const double warmTheirs = reporter.medianOf(p + "/warm/libvips");
        // A line is printed only when both medians are above zero, which also avoids dividing by
        // zero. Here a value above 1 means the zoomed pass is the faster; in the two ratios below,
        // a value under 1 means ours is.
        if (warmOurs > 0 && zoom1 > 0)
            std::printf("%s warm %.2f ms, zoom-1 pass %.2f ms: %.2fx faster\n", z, warmOurs, zoom1, zoom1 / warmOurs);
        if (firstOurs > 0 && firstTheirs > 0)
            std::printf("%s first pass ours/libvips %.2f (%.2f / %.2f ms)\n", z, firstOurs / firstTheirs, firstOurs,
                        firstTheirs);
        if (warmOurs > 0 && warmTheirs > 0)
            std::printf("%s warm pass ours/libvips %.2f (%.2f / %.2f ms)\n", z, warmOurs / warmTheirs, warmOurs,
                        warmTheirs);
    }

    benchmark::Shutdown();
    // Comes after all the cases, whose chains have released their images by then.
    vips_shutdown();
    return 0;
}
