// A 4000 × 3000 layer through the compositions renderer with Debian's
// invert0r and IIRblur, each beside the same effect's bare f0r_update on
// ready frames in this process (the effect loaded here directly) and one
// memcpy of a frame. The three run in turn within each iteration, so a busy
// machine slows them alike; the iteration's time is the renderer's, the
// other two are its counters, and each render less the bare update right
// after it is the time the renderer adds. The renderer's run holds handing
// it the layer image, the render in the helper process and the frame it
// answers: what it adds to the bare update is the conversions (unpremultiply,
// byte order, padding, premultiply) and the shared-memory frames.
//
// A preview step of the compositions plug-in with invert0r runs beside the
// same bare update: the values handed to the renderer, the render with the
// final flag off (the layer copied once, before the loop, as the first
// preview does) and its answer drawn as the canvas shows the whole layer, at
// a quarter of its size.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>

#include "model/ZVImageBuffer.h"
#include "ci/Context.h"
#include "plugins/compositions/QCComposition.h"
#include "plugins/compositions/QCCompositionRepository.h"
#include "plugins/compositions/ZVFrei0rHostConnection.h"
#include "plugins/compositions/ZVQCFrei0rCompositionsPlugIn.h"
#include "plugins/compositions/ZVQCRenderer.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"

#include <benchmark/benchmark.h>
#include <frei0r.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kThreads = 4;
// The canvas's level of detail for the whole layer in a view of 1000 × 750.
constexpr double kCanvasZoom = 0.25;
const char* const kPreviewEffect = "invert0r";
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;
const char* const kEffects[] = {"invert0r", "IIRblur"};

QString effectPath(const char* effect)
{
    return QStringLiteral("/usr/lib/frei0r-1/%1.so").arg(QLatin1String(effect));
}

struct Frame {
    std::unique_ptr<std::uint32_t, decltype(&std::free)> pixels{
        static_cast<std::uint32_t*>(std::aligned_alloc(64, kFrameBytes)), &std::free};
};

// The effect loaded into this process, one instance of the layer's size.
class BareEffect {
public:
    explicit BareEffect(const char* effect)
        : m_library(::dlopen(effectPath(effect).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_library)
            return;
        reinterpret_cast<int (*)()>(::dlsym(m_library, "f0r_init"))();
        m_destruct = reinterpret_cast<void (*)(f0r_instance_t)>(::dlsym(m_library, "f0r_destruct"));
        m_update = reinterpret_cast<decltype(m_update)>(::dlsym(m_library, "f0r_update"));
        m_instance = reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(::dlsym(m_library, "f0r_construct"))(
            kWidth, kHeight);
    }
    ~BareEffect()
    {
        if (m_instance)
            m_destruct(m_instance);
    }
    bool isLoaded() const { return m_instance != nullptr; }
    void update(const std::uint32_t* in, std::uint32_t* out) { m_update(m_instance, 0.5, in, out); }

private:
    void* m_library;
    f0r_instance_t m_instance = nullptr;
    void (*m_destruct)(f0r_instance_t) = nullptr;
    void (*m_update)(f0r_instance_t, double, const uint32_t*, uint32_t*) = nullptr;
};

double millisecondsOf(const std::function<void()>& work)
{
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void renderer(benchmark::State& state, const char* effect)
{
    auto host = std::make_shared<ZVFrei0rHostConnection>(QStringLiteral(ZV_FREI0R_HOST));
    std::optional<frei0r::EffectInfo> info = host->describeEffect(effectPath(effect));
    auto made = info ? ZVQCRenderer::initWithComposition(QCComposition::compositionWithEffect(*info), kWidth, kHeight,
                                                         4096, ci::ColorSpace::sRGB(), host)
                     : nullptr;
    BareEffect bare(effect);
    if (!made || !bare.isLoaded()) {
        state.SkipWithError("the effect is not installed");
        return;
    }
    static const ZVImageBuffer::Pointer layer = zvbench::photoBuffer(kWidth, kHeight);
    const ci::Image image = ci::Image::imageWithBitmap(layer->bytes(), std::ptrdiff_t(layer->rowBytes()), kWidth,
                                                       kHeight, ci::PixelFormat::BGRA8, layer);
    Frame in, out;
    std::memcpy(in.pixels.get(), layer->bytes(), kFrameBytes);
    std::memset(out.pixels.get(), 0, kFrameBytes);
    double bareTotal = 0, copyTotal = 0, addedTotal = 0;
    for (auto _ : state) {
        bool rendered = false;
        const double ours = millisecondsOf([&] {
            // A new layer image each time, as a final render hands it over.
            made->setValue(image, QCCompositionInputImageKey);
            rendered = made->renderAtTime(0.5, {});
            benchmark::DoNotOptimize(made->valueForOutputKey(QCCompositionOutputImageKey, "CIImage"));
        });
        state.SetIterationTime(ours / 1000);
        if (!rendered) {
            state.SkipWithError("the render failed");
            return;
        }
        const double bareTime = millisecondsOf([&] { bare.update(in.pixels.get(), out.pixels.get()); });
        bareTotal += bareTime;
        addedTotal += ours - bareTime;
        copyTotal += millisecondsOf([&] { std::memcpy(out.pixels.get(), in.pixels.get(), kFrameBytes); });
        benchmark::ClobberMemory();
    }
    const double iterations = double(state.iterations());
    state.counters["bare_ms"] = bareTotal / iterations;
    // Each render less the bare update run right after it: on a busy machine
    // a long update's time swings from run to run, and a pair shares the load.
    state.counters["added_ms"] = addedTotal / iterations;
    state.counters["memcpy_ms"] = copyTotal / iterations;
}

void pluginPreviewStep(benchmark::State& state)
{
    auto host = std::make_shared<ZVFrei0rHostConnection>(QStringLiteral(ZV_FREI0R_HOST));
    std::optional<frei0r::EffectInfo> info = host->describeEffect(effectPath(kPreviewEffect));
    BareEffect bare(kPreviewEffect);
    if (!info || !bare.isLoaded()) {
        state.SkipWithError("the effect is not installed");
        return;
    }
    QCCompositionRepository repository(
        QCCompositionRepository::CompositionList{QCComposition::compositionWithEffect(*info)}, host);
    ZVQCFrei0rCompositionsPlugIn plugIn(repository);
    plugIn.collectInfoForCompositionsWithID(effectPath(kPreviewEffect));
    const ci::Image background =
        ci::Image::imageWithColor(ci::Color::clear()).imageByCroppingToRect(ci::Rect(0, 0, kWidth, kHeight));
    plugIn.createRendererAndFillDefaultValuesForSize({kWidth, kHeight}, {0, 0}, 4096, background,
                                                     ci::ColorSpace::sRGB(), nullptr);
    static const ZVImageBuffer::Pointer layer = zvbench::photoBuffer(kWidth, kHeight);
    const ci::Image image = ci::Image::imageWithBitmap(layer->bytes(), std::ptrdiff_t(layer->rowBytes()), kWidth,
                                                       kHeight, ci::PixelFormat::BGRA8, layer);
    const int viewWidth = int(kWidth * kCanvasZoom), viewHeight = int(kHeight * kCanvasZoom);
    std::vector<std::uint8_t> view(std::size_t(viewWidth) * viewHeight * 4);
    const ci::Context context;
    const auto previewStep = [&] {
        plugIn.setCurrentValuesToRenderer_setLasts(false, true);
        const ci::Image answer = plugIn.renderCIImageWithCurrentSettingsForCIImage(image, false, ci::ColorSpace::sRGB());
        context.render(answer.imageByApplyingTransform(ci::AffineTransform::scale(kCanvasZoom, kCanvasZoom)),
                       view.data(), viewWidth * 4, ci::Rect(0, 0, viewWidth, viewHeight), ci::PixelFormat::BGRA8);
        return answer != image;
    };
    if (!previewStep()) {
        state.SkipWithError("the plug-in answered the layer unchanged");
        return;
    }
    Frame in, out;
    std::memcpy(in.pixels.get(), layer->bytes(), kFrameBytes);
    double bareTotal = 0;
    for (auto _ : state) {
        state.SetIterationTime(millisecondsOf([&] { benchmark::DoNotOptimize(previewStep()); }) / 1000);
        bareTotal += millisecondsOf([&] { bare.update(in.pixels.get(), out.pixels.get()); });
        benchmark::ClobberMemory();
    }
    state.counters["bare_ms"] = bareTotal / double(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    for (const char* effect : kEffects) {
        benchmark::RegisterBenchmark((std::string("Compositions/") + effect).c_str(),
                                     [effect](benchmark::State& s) { renderer(s, effect); })
            ->Unit(benchmark::kMillisecond)
            // Several pairs a repetition, also of IIRblur's updates of a third of a second.
            ->MinTime(1.5)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("CompositionsPlugIn/preview step", pluginPreviewStep)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nA %d x %d layer, %d threads (medians, ms): renderer, bare f0r_update, renderer / bare, added by "
                "the renderer (each render less the bare update after it), one memcpy of the frame, added / memcpy\n",
                kWidth, kHeight, kThreads);
    for (const char* effect : kEffects) {
        const std::string name = std::string("Compositions/") + effect;
        const double ours = reporter.medianOf(name);
        const double bare = reporter.counterOf(name, "bare_ms");
        const double added = reporter.counterOf(name, "added_ms");
        const double copy = reporter.counterOf(name, "memcpy_ms");
        if (ours > 0 && bare > 0 && copy > 0)
            std::printf("  %-10s %8.2f %8.2f  %.3fx  %8.2f %6.2f  %.2fx\n", effect, ours, bare, ours / bare, added,
                        copy, added / copy);
    }
    const double step = reporter.medianOf("CompositionsPlugIn/preview step");
    const double bare = reporter.counterOf("CompositionsPlugIn/preview step", "bare_ms");
    if (step > 0 && bare > 0)
        std::printf("\nThe plug-in's preview step with %s (medians, ms): step %.2f, bare f0r_update %.2f, added %.2f "
                    "(target: at most 33)\n",
                    kPreviewEffect, step, bare, step - bare);
    return 0;
}
