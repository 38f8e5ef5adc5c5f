// The stroke filter on a 2048 x 2048 shape with soft edges (an anti-aliased
// disc and a rotated rectangle), on 8 threads, beside libvips running the
// same number of 3 x 3 maximum passes over a float image of the same grown
// domain, and beside a plain 8-thread loop that copies one pass's bytes (v
// and c in, v and c out) over that domain: the memory limit of a pass.
// The stroke from a cache is timed twice: float shape to float pixels, and
// as a preview draws it, the layer's bytes in and the canvas's bytes out.
// Then Edit > Stroke's commit as a person waits for it: a width-100 outside
// stroke of an opaque ellipse on a 6000 x 4000 layer, rendered into the layer
// with its undo step on 8 threads, beside libvips running the same 100
// passes over the same grown domain.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "ci/Context.h"
#include "ci/ImageAccumulator.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVColor.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerPixelsHolder.h"
#include "paint/ZVDocumentStroke.h"
#include "paint/ZVPaintFilters.h"
#include "paint/ZVStrokeFilter.h"
#include "render/ZVRenderer.h"
#include "support/MedianTimesReporter.h"
#include "support/VipsRun.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;
constexpr int kThreads = 8;
const char* const kTypeNames[] = {"inside", "centre", "outside"};

// Coverage of the disc and the rectangle, as premultiplied float RGBA.
const std::vector<float>& shapePixels()
{
    static const std::vector<float> pixels = [] {
        std::vector<float> p(std::size_t(kSide) * kSide * 4);
        tbb::parallel_for(0, kSide, [&](int y) {
            for (int x = 0; x < kSide; ++x) {
                const float cx = x + 0.5f, cy = y + 0.5f;
                const float disc = std::clamp(520.0f - std::hypot(cx - 700, cy - 760) + 0.5f, 0.0f, 1.0f);
                const float c = std::cos(0.41f), s = std::sin(0.41f);
                const float u = (cx - 1380) * c + (cy - 1300) * s, v = -(cx - 1380) * s + (cy - 1300) * c;
                const float box = std::clamp(420.0f - std::fabs(u) + 0.5f, 0.0f, 1.0f)
                    * std::clamp(260.0f - std::fabs(v) + 0.5f, 0.0f, 1.0f);
                const float a = std::max(disc, box);
                float* q = p.data() + (std::size_t(y) * kSide + std::size_t(x)) * 4;
                q[0] = q[1] = q[2] = 0;
                q[3] = a;
            }
        });
        return p;
    }();
    return pixels;
}

ci::Image shapeImage()
{
    return ci::Image::imageWithBitmap(shapePixels().data(), std::ptrdiff_t(kSide) * 16, kSide, kSide,
                                      ci::PixelFormat::RGBAf);
}

// The same shape as a layer holds it: BGRA8, premultiplied.
ci::Image shapeLayerImage()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kSide) * kSide * 4, 0);
        for (std::size_t i = 0; i < std::size_t(kSide) * kSide; ++i)
            b[4 * i + 3] = std::uint8_t(std::lround(shapePixels()[4 * i + 3] * 255));
        return b;
    }();
    return ci::Image::imageWithBitmap(bytes.data(), std::ptrdiff_t(kSide) * 4, kSide, kSide, ci::PixelFormat::BGRA8);
}

std::shared_ptr<ci::Filter> strokeFilter(int width, int type, const ci::Image& shape = shapeImage())
{
    registerPaintFilters();
    auto filter = ci::Filter::filterWithName("ZVStrokeFilter");
    filter->setValue(shape, "inputImage");
    filter->setValue(width, "inputWidth");
    filter->setValue(type, "inputStrokeType");
    filter->setValue(ci::Color(0.9, 0.1, 0.1), "inputColor");
    return filter;
}

int passesOf(int width, int type)
{
    return type == ZVStrokeFilter::Centre ? (width + 1) / 2 : width;
}

int grownBy(int width, int type)
{
    return type == ZVStrokeFilter::Inside ? 0 : passesOf(width, type);
}

void renderOurs(benchmark::State& state, const std::function<ci::Image()>& make,
                ci::PixelFormat format = ci::PixelFormat::RGBAf)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    const int bpp = ci::bytesPerPixel(format);
    std::vector<std::byte> out;
    for (auto _ : state) {
        const ci::Image image = make();
        const ci::Rect bounds = image.extent();
        out.resize(std::size_t(bounds.size.width) * std::size_t(bounds.size.height) * std::size_t(bpp));
        arena.execute([&] {
            context.render(image, out.data(), std::ptrdiff_t(bounds.size.width) * bpp, bounds, format);
        });
        benchmark::DoNotOptimize(out.data());
    }
}

void oursFromScratch(benchmark::State& state, int width, int type)
{
    renderOurs(state, [=] { return strokeFilter(width, type)->outputImage(); });
}

// The stroke of width 50 from a cache of 100 passes, kept as Edit > Stroke
// keeps it: from the float shape into float pixels, or as a preview draws
// it, from the layer's bytes into the canvas's RGBA8 bytes.
void oursFromCache(benchmark::State& state, bool asPreview)
{
    tbb::task_arena arena(kThreads);
    const ci::Image shape = asPreview ? shapeLayerImage() : shapeImage();
    const ci::Image cache =
        strokeFilter(100, ZVStrokeFilter::Centre, shape)->valueForKey("outputUpdatedCache").toImage();
    auto accumulator = std::make_shared<ci::ImageAccumulator>(cache.extent(), ci::PixelFormat::RGBAf);
    arena.execute([&] { accumulator->setImage(cache); });
    const ci::Image kept = accumulator->image();
    renderOurs(
        state,
        [&] {
            auto filter = strokeFilter(50, ZVStrokeFilter::Outside, shape);
            filter->setValue(kept, "inputCache");
            filter->setValue(100, "inputCachedIterationsCount");
            return filter->outputImage();
        },
        asPreview ? ci::PixelFormat::RGBA8 : ci::PixelFormat::RGBAf);
}

// libvips: the shape's alpha as one float band over the grown domain, then
// one 3 x 3 maximum per pass, written to memory.
void theirsOn(benchmark::State& state, const std::vector<float>& alpha, int width, int height, int passes, int by)
{
    for (auto _ : state) {
        std::vector<VipsImage*> chain;
        VipsImage* image = vips_image_new_from_memory(alpha.data(), alpha.size() * 4, width, height, 1, VIPS_FORMAT_FLOAT);
        chain.push_back(image);
        VipsImage* grown = nullptr;
        vips_embed(image, &grown, by, by, width + 2 * by, height + 2 * by, "extend", VIPS_EXTEND_COPY, nullptr);
        chain.push_back(grown);
        VipsImage* current = grown;
        for (int i = 0; i < passes; ++i) {
            VipsImage* next = nullptr;
            if (vips_rank(current, &next, 3, 3, 8, nullptr)) {
                state.SkipWithError(vips_error_buffer());
                break;
            }
            chain.push_back(next);
            current = next;
        }
        std::size_t length = 0;
        void* memory = vips_image_write_to_memory(current, &length);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            g_object_unref(*it);
    }
}

void theirs(benchmark::State& state, int width, int type)
{
    std::vector<float> alpha(std::size_t(kSide) * kSide);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = shapePixels()[4 * i + 3];
    theirsOn(state, alpha, kSide, kSide, passesOf(width, type), grownBy(width, type));
}

// The commit's layer: an opaque ellipse on a transparent 6000 x 4000 layer.
constexpr int kLayerWidth = 6000;
constexpr int kLayerHeight = 4000;

bool insideEllipse(int x, int y)
{
    const double u = (x + 0.5 - kLayerWidth / 2.0) / (kLayerWidth * 0.4);
    const double v = (y + 0.5 - kLayerHeight / 2.0) / (kLayerHeight * 0.4);
    return u * u + v * v <= 1.0;
}

ZVImageBuffer::Pointer ellipseBuffer()
{
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({double(kLayerWidth), double(kLayerHeight)});
    tbb::parallel_for(0, kLayerHeight, [&](int y) {
        auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
        for (int x = 0; x < kLayerWidth; ++x) {
            const std::uint8_t value = insideEllipse(x, y) ? 255 : 0;
            row[4 * x + 0] = 0;
            row[4 * x + 1] = 0;
            row[4 * x + 2] = value;
            row[4 * x + 3] = value;
        }
    });
    return buffer;
}

void oursCommit(benchmark::State& state)
{
    IMMagickWand::setCollaborators({.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); }});
    auto document = std::make_shared<ZVDocument>();
    IMMagickWand& model = document->magickWand();
    model.newImageWithSize({double(kLayerWidth), double(kLayerHeight)}, 72, 1, nullptr, true);
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(model.layersList().front());
    ZVLayerEditor::setLayerForEditingSource([layer] { return layer; });
    const auto stroke = std::make_shared<ZVDocumentStroke>(*document);
    const QVariantMap info{{"width", 100},
                           {"strokePosition", int(ZVStrokeFilter::Outside)},
                           {"opacity", 100.0f},
                           {"compositeOp", 39},
                           {"preserveTransparency", false},
                           {"color", QVariant::fromValue(ZVColor::colorWithRed(0.1f, 0.2f, 0.9f, 1))}};
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        state.PauseTiming();
        layer->setMagickWandContainer(ZVLayerPixelsHolder::initWithImageBuffer(ellipseBuffer()));
        layer->setLayerOrigin({0, 0});
        layer->setDirty(true);
        state.ResumeTiming();
        arena.execute([&] { stroke->performStrokeOperationWithInfo(info); });
        // The ellipse is 4800 pixels wide; the trimmed layer holds it and the band.
        if (layer->layerRect().size.width != 4800 + 2 * 100)
            state.SkipWithError("the stroke is not 100 pixels wide");
    }
    ZVLayerEditor::setLayerForEditingSource({});
}

void theirsCommit(benchmark::State& state)
{
    std::vector<float> alpha(std::size_t(kLayerWidth) * kLayerHeight);
    tbb::parallel_for(0, kLayerHeight, [&](int y) {
        for (int x = 0; x < kLayerWidth; ++x)
            alpha[std::size_t(y) * kLayerWidth + std::size_t(x)] = insideEllipse(x, y) ? 1.0f : 0.0f;
    });
    theirsOn(state, alpha, kLayerWidth, kLayerHeight, 100, ZVDocumentStroke::largestWidth);
}

// One pass's bytes moved as plainly as can be: v and c in, v and c out.
void copyLoop(benchmark::State& state, int width, int type)
{
    const int side = kSide + 2 * grownBy(width, type);
    const std::size_t count = std::size_t(side) * std::size_t(side) * 2;
    std::vector<float> in(count, 1.0f), out(count);
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int>(0, side, 16), [&](const tbb::blocked_range<int>& rows) {
                const std::size_t begin = std::size_t(rows.begin()) * std::size_t(side) * 2;
                const std::size_t end = std::size_t(rows.end()) * std::size_t(side) * 2;
                std::memcpy(out.data() + begin, in.data() + begin, (end - begin) * sizeof(float));
            });
        });
        benchmark::DoNotOptimize(out.data());
    }
}

std::string caseName(const char* side, int type, int width)
{
    return std::string(side) + "/" + kTypeNames[type] + "/W" + std::to_string(width);
}

} // namespace

int main(int argc, char** argv)
{
    // Settings go to a folder of their own, never the user's.
    QTemporaryDir settings;
    qputenv("ZANVORA_CONFIG_DIR", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!zvbench::startVips(argv[0], kThreads))
        return 1;
    shapePixels(); // made once, before any timing
    const int widths[] = {1, 10, 100};
    for (int type = 0; type < 3; ++type) {
        for (int width : widths) {
            benchmark::RegisterBenchmark(caseName("ours", type, width).c_str(),
                                         [=](benchmark::State& s) { oursFromScratch(s, width, type); })
                ->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(caseName("libvips", type, width).c_str(),
                                         [=](benchmark::State& s) { theirs(s, width, type); })
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
        benchmark::RegisterBenchmark(caseName("copy", type, 100).c_str(),
                                     [=](benchmark::State& s) { copyLoop(s, 100, type); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("ours/outside/W50-from-cache-of-100",
                                 [](benchmark::State& s) { oursFromCache(s, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/outside/W50-from-cache-of-100/preview-bytes",
                                 [](benchmark::State& s) { oursFromCache(s, true); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    // One commit each: a commit holds the layer, its undo copy and the cache, and takes seconds.
    benchmark::RegisterBenchmark("commit/ours/outside/W100/6000x4000", oursCommit)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("commit/libvips/outside/W100/6000x4000", theirsCommit)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The median over repetitions, else the single run; the name in full, so
    // that no case is taken for another whose name it begins.
    auto time = [&](const std::string& name) {
        const std::string full = name + "/real_time";
        return reporter.medianOf(full);
    };
    std::printf("\nStroke filter, 2048 x 2048 soft shape, 8 threads (times in ms):\n");
    for (int type = 0; type < 3; ++type) {
        for (int width : widths) {
            const double ours = time(caseName("ours", type, width));
            const double peer = time(caseName("libvips", type, width));
            std::printf("  %-7s W %3d: ours %8.2f  libvips %8.2f  ours/libvips %.3f%s\n", kTypeNames[type], width, ours,
                        peer, peer > 0 ? ours / peer : 0.0, width == 1 ? "  (fixed passes dominate)" : "  (target <= 1.0)");
        }
        const double perPass = time(caseName("ours", type, 100)) / passesOf(100, type);
        const double copy = time(caseName("copy", type, 100));
        std::printf("  %-7s W 100: per pass %.3f ms, copy loop %.3f ms, ratio %.2f (target <= 2)\n", kTypeNames[type],
                    perPass, copy, copy > 0 ? perPass / copy : 0.0);
    }
    const double fromCache = time("ours/outside/W50-from-cache-of-100");
    const double outsidePass = time(caseName("ours", 2, 100)) / 100;
    std::printf("  W 50 from a cache of 100, float shape to float pixels: %.2f ms = %.2f passes of the outside W 100"
                " run (target <= 3)\n",
                fromCache, outsidePass > 0 ? fromCache / outsidePass : 0.0);
    const double preview = time("ours/outside/W50-from-cache-of-100/preview-bytes");
    std::printf("  W 50 from a cache of 100, as a preview draws it (BGRA8 layer to RGBA8 canvas bytes): %.2f ms ="
                " %.2f passes (target <= 3)\n",
                preview, outsidePass > 0 ? preview / outsidePass : 0.0);
    const double commit = time("commit/ours/outside/W100/6000x4000/iterations:1");
    const double commitPeer = time("commit/libvips/outside/W100/6000x4000/iterations:1");
    std::printf("\nEdit > Stroke commit, outside W 100 on a 6000 x 4000 layer, 8 threads: ours %.0f ms (the"
                " person's wait), libvips 100 passes %.0f ms, ours/libvips %.2f\n",
                commit, commitPeer, commitPeer > 0 ? commit / commitPeer : 0.0);
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}
