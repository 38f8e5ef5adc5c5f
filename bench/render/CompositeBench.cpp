// The view composite of a generated 20-layer 4000 × 3000 document (Normal,
// Multiply, Screen, Overlay, Darken and Lighten at varied opacities; ten
// loose layers and two flattened groups of five) rendered into memory for a
// 1920 × 1080 visible rectangle at zoom 1, beside libvips compositing the same
// premultiplied pixels over the same rectangle: each group with one
// vips_composite, then the whole stack with one vips_composite. Both run on 8
// threads, libvips with its cache off and its output written to memory.
// Prints the time ratio ours / libvips, the same document with a layer mask
// on every layer (ours alone), and how far the two results differ.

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

// The visible rectangle in the model's canvas pixels (y down).
constexpr int kVisibleX = 1000;
constexpr int kVisibleY = 900;
constexpr int kVisibleWidth = 1920;
constexpr int kVisibleHeight = 1080;

// The document, made once, with a mask for every layer.
Document& document()
{
    static Document* made = makeDocument(true).release();
    return *made;
}

const ci::Context& context()
{
    static const ci::Context made;
    return made;
}

std::vector<std::uint8_t> renderOurs(tbb::task_arena& arena)
{
    Document& doc = document();
    std::vector<std::uint8_t> pixels(std::size_t(kVisibleWidth) * kVisibleHeight * 4);
    const ci::Rect visible(kVisibleX, kHeight - kVisibleY - kVisibleHeight, kVisibleWidth, kVisibleHeight);
    arena.execute([&] {
        const ci::Image composite = doc.renderer->viewImageForVisibleRect(visible, 1.0f);
        context().render(composite, pixels.data(), std::ptrdiff_t(kVisibleWidth) * 4, visible, ci::PixelFormat::BGRA8);
    });
    return pixels;
}

// ---- libvips ----

// For the agreement check: every layer composited Normal.
bool allNormal = false;

VipsBlendMode modeOf(int index)
{
    return allNormal ? VIPS_BLEND_MODE_OVER : kLayers[index].mode;
}

// The layer's visible part at its opacity.
VipsImage* theirLayer(VipsChain& chain, int index)
{
    const ZVImageBuffer::Pointer buffer = document().layers[std::size_t(index)]->layerPixelsHolder()->_imageBuffer();
    VipsImage* raw = chain.keep(vips_image_new_from_memory(buffer->bytes(), buffer->rowBytes() * kHeight, kWidth,
                                                           kHeight, 4, VIPS_FORMAT_UCHAR));
    VipsImage *tagged = nullptr, *cropped = nullptr;
    if (vips_copy(raw, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr))
        return nullptr;
    if (vips_crop(chain.keep(tagged), &cropped, kVisibleX, kVisibleY, kVisibleWidth, kVisibleHeight, nullptr))
        return nullptr;
    return chain.keep(cropped);
}

VipsImage* theirComposite(VipsChain& chain)
{
    std::vector<VipsImage*> stack;
    std::vector<int> stackModes;
    for (int i = 0; i < kLayerCount;) {
        int group = 0;
        if (isInGroup(i, &group)) {
            std::vector<VipsImage*> members;
            std::vector<int> memberModes;
            for (int j = i; j < i + 5; ++j) {
                members.push_back(withOpacity(chain, theirLayer(chain, j), kLayers[j].opacity));
                if (j > i)
                    memberModes.push_back(modeOf(j));
            }
            stack.push_back(withOpacity(chain, composite(chain, members, memberModes), kGroupOpacities[group]));
            if (stack.size() > 1)
                stackModes.push_back(VIPS_BLEND_MODE_OVER);
            i += 5;
        } else {
            stack.push_back(withOpacity(chain, theirLayer(chain, i), kLayers[i].opacity));
            if (stack.size() > 1)
                stackModes.push_back(modeOf(i));
            ++i;
        }
    }
    for (VipsImage* image : stack)
        if (!image)
            return nullptr;
    VipsImage* flat = composite(chain, stack, stackModes);
    VipsImage* bytes = nullptr;
    if (!flat || vips_cast(flat, &bytes, VIPS_FORMAT_UCHAR, nullptr))
        return nullptr;
    return chain.keep(bytes);
}

std::vector<std::uint8_t> renderTheirs()
{
    VipsChain chain;
    VipsImage* out = theirComposite(chain);
    if (!out)
        return {};
    std::size_t length = 0;
    void* memory = vips_image_write_to_memory(out, &length);
    std::vector<std::uint8_t> pixels(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + length);
    g_free(memory);
    return pixels;
}

// ---- The cases ----

void compositeOurs(benchmark::State& state, bool masks)
{
    document().setMasksVisible(masks);
    tbb::task_arena arena(kThreads);
    renderOurs(arena); // the layers' images are built once, as on the canvas
    for (auto _ : state) {
        std::vector<std::uint8_t> pixels = renderOurs(arena);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kVisibleWidth) * kVisibleHeight * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    document().setMasksVisible(false);
}

void compositeTheirs(benchmark::State& state)
{
    for (auto _ : state) {
        VipsChain chain;
        VipsImage* out = theirComposite(chain);
        if (!out) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            return;
        }
        std::size_t length = 0;
        void* memory = vips_image_write_to_memory(out, &length);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
    state.counters["MP/s"] = benchmark::Counter(double(kVisibleWidth) * kVisibleHeight * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void printDifference(const char* what, const std::vector<std::uint8_t>& ours, const std::vector<std::uint8_t>& theirs)
{
    if (ours.size() != theirs.size()) {
        std::printf("%s: libvips gave %zu bytes, ours %zu\n", what, theirs.size(), ours.size());
        return;
    }
    int largest = 0;
    double sum = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const int difference = std::abs(int(ours[i]) - int(theirs[i]));
        largest = std::max(largest, difference);
        sum += difference;
    }
    std::printf("%s: largest byte difference %d, mean %.3f\n", what, largest, sum / double(ours.size()));
}

// libvips 8.14 applies the blend term of its separable modes to
// premultiplied colours (times both alphas once more), so where alpha is
// below 1 its Multiply, Screen, Overlay, Darken and Lighten differ from the
// separable-alpha formulas ours follows; with every layer Normal the two
// composites must agree to rounding.
void printAgreement()
{
    tbb::task_arena arena(kThreads);
    printDifference("ours against libvips", renderOurs(arena), renderTheirs());
    Document& doc = document();
    for (const IMBitmapLayer::Pointer& layer : doc.layers)
        layer->setCompositeOperator(39);
    allNormal = true;
    printDifference("ours against libvips, every layer Normal", renderOurs(arena), renderTheirs());
    allNormal = false;
    for (int i = 0; i < kLayerCount; ++i)
        doc.layers[std::size_t(i)]->setCompositeOperator(kLayers[i].code);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");

    benchmark::RegisterBenchmark("Composite20Layers/ours", [](benchmark::State& s) { compositeOurs(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Composite20Layers/libvips", compositeTheirs)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Composite20LayersWithMasks/ours", [](benchmark::State& s) { compositeOurs(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    document();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double ours = reporter.medianOf("Composite20Layers/ours");
    const double theirs = reporter.medianOf("Composite20Layers/libvips");
    const double masked = reporter.medianOf("Composite20LayersWithMasks/ours");
    std::printf("\n20 layers, 1920 x 1080 at zoom 1, 8 threads\n");
    if (ours > 0 && theirs > 0)
        std::printf("ours %.2f ms, libvips %.2f ms, ratio ours/libvips %.2f%s\n", ours, theirs, ours / theirs,
                    ours / theirs <= 1.0 ? "" : "  (slower)");
    if (masked > 0)
        std::printf("with a mask on every layer: ours %.2f ms\n", masked);
    printAgreement();

    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
