// A 4000 × 3000 layer through the compositions renderer with Debian's
// invert0r and IIRblur, each beside the same effect's bare f0r_update on
// ready frames in this process (the effect loaded here directly), and one
// memcpy of a frame. The renderer's run holds handing it the layer image,
// the render in the helper process and the frame it answers: what it adds to
// the bare update is the conversions (unpremultiply, byte order, padding,
// premultiply) and the shared-memory frames, printed beside the memcpy.

// oneTBB before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <tbb/global_control.h>

#include "model/ZVImageBuffer.h"
#include "plugins/compositions/QCCompositionRepository.h"
#include "plugins/compositions/ZVFrei0rHostConnection.h"
#include "plugins/compositions/ZVQCRenderer.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoBuffer.h"

#include <benchmark/benchmark.h>
#include <frei0r.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kThreads = 4;
const char* const kEffects[] = {"invert0r", "IIRblur"};

QString effectPath(const char* effect)
{
    return QStringLiteral("/usr/lib/frei0r-1/%1.so").arg(QLatin1String(effect));
}

ZVImageBuffer::Pointer& layer()
{
    static ZVImageBuffer::Pointer buffer = zvbench::photoBuffer(kWidth, kHeight);
    return buffer;
}

struct Frame {
    std::unique_ptr<std::uint32_t, decltype(&std::free)> pixels{nullptr, &std::free};
    Frame()
        : pixels(static_cast<std::uint32_t*>(std::aligned_alloc(64, std::size_t(kWidth) * kHeight * 4)), &std::free)
    {
    }
};

void throughRenderer(benchmark::State& state, const char* effect)
{
    auto host = std::make_shared<ZVFrei0rHostConnection>(QStringLiteral(ZV_FREI0R_HOST));
    std::optional<frei0r::EffectInfo> info = host->describeEffect(effectPath(effect));
    auto renderer = info ? ZVQCRenderer::initWithComposition(QCComposition::compositionWithEffect(*info), kWidth,
                                                            kHeight, 4096, ci::ColorSpace::sRGB(), host)
                         : nullptr;
    if (!renderer) {
        state.SkipWithError("the effect is not installed");
        return;
    }
    const ZVImageBuffer::Pointer& buffer = layer();
    const ci::Image image = ci::Image::imageWithBitmap(buffer->bytes(), std::ptrdiff_t(buffer->rowBytes()), kWidth,
                                                       kHeight, ci::PixelFormat::BGRA8, buffer);
    for (auto _ : state) {
        // A new layer image each time, as a final render hands it over.
        renderer->setValue(image, QCCompositionInputImageKey);
        if (!renderer->renderAtTime(0.5, {})) {
            state.SkipWithError("the render failed");
            return;
        }
        benchmark::DoNotOptimize(renderer->valueForOutputKey(QCCompositionOutputImageKey, "CIImage"));
    }
}

void bareUpdate(benchmark::State& state, const char* effect)
{
    void* library = ::dlopen(effectPath(effect).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError("the effect is not installed");
        return;
    }
    auto init = reinterpret_cast<int (*)()>(::dlsym(library, "f0r_init"));
    auto construct = reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(::dlsym(library, "f0r_construct"));
    auto destruct = reinterpret_cast<void (*)(f0r_instance_t)>(::dlsym(library, "f0r_destruct"));
    auto update = reinterpret_cast<void (*)(f0r_instance_t, double, const uint32_t*, uint32_t*)>(
        ::dlsym(library, "f0r_update"));
    init();
    f0r_instance_t instance = construct(kWidth, kHeight);
    Frame in, out;
    std::memcpy(in.pixels.get(), layer()->bytes(), std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        update(instance, 0.5, in.pixels.get(), out.pixels.get());
        benchmark::DoNotOptimize(out.pixels.get());
    }
    destruct(instance);
}

void frameCopy(benchmark::State& state)
{
    Frame in, out;
    std::memset(in.pixels.get(), 7, std::size_t(kWidth) * kHeight * 4);
    std::memset(out.pixels.get(), 0, std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        std::memcpy(out.pixels.get(), in.pixels.get(), std::size_t(kWidth) * kHeight * 4);
        benchmark::DoNotOptimize(out.pixels.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
        return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const char* effect : kEffects) {
        add(std::string("Compositions/") + effect + "/renderer",
            [effect](benchmark::State& s) { throughRenderer(s, effect); });
        add(std::string("Compositions/") + effect + "/bare", [effect](benchmark::State& s) { bareUpdate(s, effect); });
    }
    add("Compositions/memcpy_frame", frameCopy);

    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double copy = reporter.medianOf("Compositions/memcpy_frame");
    std::printf("\nA %d x %d layer, %d threads (median ms): renderer, bare f0r_update, renderer / bare, added, "
                "added / one memcpy of the frame (%.2f ms)\n",
                kWidth, kHeight, kThreads, copy);
    for (const char* effect : kEffects) {
        const double ours = reporter.medianOf(std::string("Compositions/") + effect + "/renderer");
        const double bare = reporter.medianOf(std::string("Compositions/") + effect + "/bare");
        if (ours > 0 && bare > 0 && copy > 0)
            std::printf("  %-10s %8.2f %8.2f  %.3fx  %8.2f  %.2fx\n", effect, ours, bare, ours / bare, ours - bare,
                        (ours - bare) / copy);
    }
    return 0;
}
