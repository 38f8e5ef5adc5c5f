// Our image engine beside libvips, in one process, on the same 4096 x 4096
// premultiplied RGBA8 picture, both on 8 threads and both made to write
// every result pixel to memory: blurs, downscales, two-image blends and a
// chain of colour kernels. Prints each time ratio ours / libvips at the end,
// and our throughput beside a plain 8-thread memcpy of the same bytes.

#include <cmath>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ImageEngineBench.cpp"
#include <hwy/foreach_target.h>

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

// ---- The benchmark's own gamma kernel, once per SIMD target ----

HWY_BEFORE_NAMESPACE();
namespace bench::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Unpremultiplied colour raised to `exponent`; alpha kept.
void GammaSpan(const float* in, float* out, int count, float exponent)
{
    const std::size_t floats = std::size_t(count) * 4;
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const std::size_t n = hn::Lanes(d);
    const auto isAlpha = hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    const auto e = hn::Set(d, exponent);
    const auto zero = hn::Zero(d);
    for (; i + n <= floats; i += n) {
        const auto v = hn::LoadU(d, in + i);
        const auto alpha = hn::Broadcast<3>(v);
        const auto positive = hn::Gt(v, zero);
        const auto colour = hn::Div(v, hn::IfThenElse(hn::Gt(alpha, zero), alpha, hn::Set(d, 1.0f)));
        const auto safe = hn::IfThenElse(positive, colour, hn::Set(d, 1.0f));
        const auto raised = hn::IfThenElseZero(positive, hn::Exp(d, hn::Mul(e, hn::Log(d, safe))));
        hn::StoreU(hn::IfThenElse(isAlpha, v, hn::Mul(raised, alpha)), d, out + i);
    }
#endif
    for (; i < floats; i += 4) {
        const float a = in[i + 3];
        for (int c = 0; c < 3; ++c)
            out[i + c] = a > 0 && in[i + c] > 0 ? std::pow(in[i + c] / a, exponent) * a : 0.0f;
        out[i + 3] = a;
    }
}

} // namespace bench::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

HWY_EXPORT(GammaSpan);

namespace {

constexpr int kSide = 4096;
constexpr int kThreads = 8;
constexpr std::ptrdiff_t kRowBytes = std::ptrdiff_t(kSide) * 4;

// A photo-like premultiplied RGBA8 picture: smooth gradients and broad
// shapes, a little noise, alpha that varies over part of it.
std::vector<std::uint8_t> makePicture(std::uint32_t seed, bool variedAlpha)
{
    std::vector<std::uint8_t> bytes(std::size_t(kRowBytes) * kSide);
    tbb::parallel_for(0, kSide, [&](int y) {
        std::uint32_t state = seed * 2654435761u ^ std::uint32_t(y) * 40503u;
        std::uint8_t* row = bytes.data() + std::ptrdiff_t(y) * kRowBytes;
        for (int x = 0; x < kSide; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const float noise = float(state & 0xff) / 255.0f - 0.5f;
            const float u = float(x) / kSide, v = float(y) / kSide;
            const float bump = std::exp(-8.0f * ((u - 0.4f) * (u - 0.4f) + (v - 0.6f) * (v - 0.6f)));
            float rgb[3] = {0.2f + 0.6f * u + 0.2f * bump, 0.3f + 0.5f * v * (1 - u), 0.8f - 0.5f * bump};
            const float alpha = variedAlpha ? 0.25f + 0.75f * std::fabs(std::sin(3.0f * u + 2.0f * v)) : 1.0f;
            for (int c = 0; c < 3; ++c) {
                const float value = std::fmin(std::fmax(rgb[c] + 0.08f * noise, 0.0f), 1.0f) * alpha;
                row[4 * x + c] = std::uint8_t(std::lround(value * 255));
            }
            row[4 * x + 3] = std::uint8_t(std::lround(alpha * 255));
        }
    });
    return bytes;
}

const std::vector<std::uint8_t>& picture()
{
    static const std::vector<std::uint8_t> bytes = makePicture(1, false);
    return bytes;
}

const std::vector<std::uint8_t>& overlayPicture()
{
    static const std::vector<std::uint8_t> bytes = makePicture(2, true);
    return bytes;
}

// Megapixels made per second of real time.
benchmark::Counter megapixelRate(double pixelsPerIteration)
{
    return benchmark::Counter(pixelsPerIteration / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- Our side ----

ci::Image ourImage(const std::vector<std::uint8_t>& bytes)
{
    return ci::Image::imageWithBitmap(bytes.data(), kRowBytes, kSide, kSide, ci::PixelFormat::RGBA8);
}

ci::Image applyFilter(const char* name, const ci::ValueMap& inputs)
{
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

// Renders `bounds` of the image into a BGRA8 buffer on an arena of 8 threads.
void renderOurs(benchmark::State& state, const std::function<ci::Image()>& make, const ci::Rect& bounds)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    const int width = int(bounds.size.width), height = int(bounds.size.height);
    std::vector<std::uint8_t> out(std::size_t(width) * 4 * std::size_t(height));
    for (auto _ : state) {
        const ci::Image image = make();
        if (image.isNull()) {
            state.SkipWithError("our filter chain answered no image");
            return;
        }
        arena.execute([&] {
            context.render(image, out.data(), std::ptrdiff_t(width) * 4, bounds, ci::PixelFormat::BGRA8);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(width) * height);
}

const ci::Rect kWhole(0, 0, kSide, kSide);

ci::Image gammaKernelImage(const ci::Image& input, float exponent)
{
    const ci::ColorKernel kernel("BenchmarkGamma", 1, [exponent](const ci::ColorKernelSpan& span) {
        HWY_DYNAMIC_DISPATCH(GammaSpan)(span.inputs[0], span.output, span.count, exponent);
    });
    return kernel.apply(input.extent(), {input});
}

// The colour matrix of the chain, also handed to libvips.
constexpr double kMatrix[4][4] = {
    {0.80, 0.15, 0.05, 0}, {0.10, 0.85, 0.05, 0}, {0.05, 0.10, 0.85, 0}, {0, 0, 0, 1}};
constexpr double kGamma = 2.2;

ci::Image ourColourChain()
{
    const ci::Image matrixed = applyFilter("CIColorMatrix",
        {{"inputImage", ourImage(picture())},
         {"inputRVector", ci::Vector(kMatrix[0][0], kMatrix[0][1], kMatrix[0][2], kMatrix[0][3])},
         {"inputGVector", ci::Vector(kMatrix[1][0], kMatrix[1][1], kMatrix[1][2], kMatrix[1][3])},
         {"inputBVector", ci::Vector(kMatrix[2][0], kMatrix[2][1], kMatrix[2][2], kMatrix[2][3])},
         {"inputAVector", ci::Vector(0, 0, 0, 1)}});
    const ci::Image inverted = applyFilter("CIColorInvert", {{"inputImage", matrixed}});
    if (ci::isFilterRegistered("CIGammaAdjust"))
        return applyFilter("CIGammaAdjust", {{"inputImage", inverted}, {"inputPower", 1 / kGamma}});
    return gammaKernelImage(inverted, float(1 / kGamma));
}

// ---- Their side ----

VipsImage* theirImage(const std::vector<std::uint8_t>& bytes)
{
    VipsImage* raw = vips_image_new_from_memory(bytes.data(), bytes.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
    VipsImage* image = nullptr;
    vips_copy(raw, &image, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(raw);
    return image;
}

// Owns the images of one libvips pipeline.
struct VipsChain {
    std::vector<VipsImage*> images;
    ~VipsChain()
    {
        for (auto it = images.rbegin(); it != images.rend(); ++it)
            g_object_unref(*it);
    }
    VipsImage* keep(VipsImage* image)
    {
        images.push_back(image);
        return image;
    }
};

using VipsPipeline = std::function<VipsImage*(VipsChain& chain)>;

void renderTheirs(benchmark::State& state, const VipsPipeline& make)
{
    for (auto _ : state) {
        VipsChain chain;
        VipsImage* out = make(chain);
        if (!out) {
            state.SkipWithError(vips_error_buffer());
            vips_error_clear();
            return;
        }
        std::size_t length = 0;
        void* memory = vips_image_write_to_memory(out, &length);
        benchmark::DoNotOptimize(memory);
        g_free(memory);
        state.counters["MP/s"] = megapixelRate(double(out->Xsize) * out->Ysize);
    }
}

// Casts back to 8 bits when an operation answered floats.
VipsImage* asUchar(VipsChain& chain, VipsImage* image)
{
    if (!image || vips_image_get_format(image) == VIPS_FORMAT_UCHAR)
        return image;
    VipsImage* cast = nullptr;
    if (vips_cast(image, &cast, VIPS_FORMAT_UCHAR, nullptr))
        return nullptr;
    return chain.keep(cast);
}

// ---- The cases ----

void gaussianOurs(benchmark::State& state, double sigma)
{
    renderOurs(state, [sigma] {
        return applyFilter("CIGaussianBlur", {{"inputImage", ourImage(picture())}, {"inputRadius", sigma}});
    }, kWhole);
}

void gaussianTheirs(benchmark::State& state, double sigma)
{
    renderTheirs(state, [sigma](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        if (vips_gaussblur(in, &out, sigma, "min_ampl", 0.011, nullptr))
            return nullptr;
        return chain.keep(out);
    });
}

void downscaleOurs(benchmark::State& state, double scale)
{
    const double side = std::floor(kSide * scale + 0.5);
    renderOurs(state, [scale] {
        return applyFilter("CILanczosScaleTransform", {{"inputImage", ourImage(picture())}, {"inputScale", scale}});
    }, ci::Rect(0, 0, side, side));
}

void downscaleTheirs(benchmark::State& state, double scale)
{
    renderTheirs(state, [scale](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        if (vips_resize(in, &out, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr))
            return nullptr;
        return chain.keep(out);
    });
}

void blendOurs(benchmark::State& state, const char* filter)
{
    renderOurs(state, [filter] {
        return applyFilter(filter, {{"inputImage", ourImage(overlayPicture())},
                                    {"inputBackgroundImage", ourImage(picture())}});
    }, kWhole);
}

void blendTheirs(benchmark::State& state, VipsBlendMode mode)
{
    renderTheirs(state, [mode](VipsChain& chain) -> VipsImage* {
        VipsImage* base = chain.keep(theirImage(picture()));
        VipsImage* overlay = chain.keep(theirImage(overlayPicture()));
        VipsImage* out = nullptr;
        if (vips_composite2(base, overlay, &out, mode, "premultiplied", TRUE, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(out));
    });
}

void colourChainOurs(benchmark::State& state)
{
    renderOurs(state, ourColourChain, kWhole);
}

void colourChainTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(4, 4, &kMatrix[0][0], 16));
        VipsImage *recombined = nullptr, *inverted = nullptr, *raised = nullptr;
        if (vips_recomb(in, &recombined, matrix, nullptr))
            return nullptr;
        VipsImage* bytes = asUchar(chain, chain.keep(recombined));
        if (!bytes || vips_invert(bytes, &inverted, nullptr))
            return nullptr;
        if (vips_gamma(chain.keep(inverted), &raised, "exponent", kGamma, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(raised));
    });
}

// The bandwidth a one-pass colour kernel cannot beat: the same bytes copied.
void memcpyBaseline(benchmark::State& state)
{
    const std::vector<std::uint8_t>& in = picture();
    std::vector<std::uint8_t> out(in.size());
    tbb::task_arena arena(kThreads);
    constexpr int kBands = 64;
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(0, kBands, [&](int band) {
                const std::size_t begin = in.size() * std::size_t(band) / kBands;
                const std::size_t end = in.size() * std::size_t(band + 1) / kBands;
                std::memcpy(out.data() + begin, in.data() + begin, end - begin);
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

// ---- Registration and the summary ----

struct Case {
    std::string name;
    std::function<void(benchmark::State&)> ours;
    std::function<void(benchmark::State&)> theirs;
};

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (double sigma : {2.0, 10.0, 50.0}) {
        list.push_back({"GaussianBlur/sigma:" + std::to_string(int(sigma)),
                        [sigma](benchmark::State& s) { gaussianOurs(s, sigma); },
                        [sigma](benchmark::State& s) { gaussianTheirs(s, sigma); }});
    }
    for (double scale : {0.5, 0.3}) {
        const std::string label = scale == 0.5 ? "0.5" : "0.3";
        list.push_back({"Downscale/scale:" + label, [scale](benchmark::State& s) { downscaleOurs(s, scale); },
                        [scale](benchmark::State& s) { downscaleTheirs(s, scale); }});
    }
    list.push_back({"SourceOver", [](benchmark::State& s) { blendOurs(s, "CISourceOverCompositing"); },
                    [](benchmark::State& s) { blendTheirs(s, VIPS_BLEND_MODE_OVER); }});
    list.push_back({"Multiply", [](benchmark::State& s) { blendOurs(s, "CIMultiplyBlendMode"); },
                    [](benchmark::State& s) { blendTheirs(s, VIPS_BLEND_MODE_MULTIPLY); }});
    list.push_back({"ColourChain", colourChainOurs, colourChainTheirs});
    return list;
}

// Keeps each run's time per iteration while printing as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime(); // every case reports ms
            const auto rate = run.counters.find("MP/s");
            if (rate != run.counters.end())
                megapixelsPerSecond[run.benchmark_name()] = rate->second.value;
        }
    }
    std::map<std::string, double> milliseconds;
    std::map<std::string, double> megapixelsPerSecond;
};

std::string findRun(const std::map<std::string, double>& runs, const std::string& prefix)
{
    for (const auto& [name, value] : runs)
        if (name.rfind(prefix, 0) == 0)
            return name;
    return {};
}

void printSummary(const SummaryReporter& reporter, const std::vector<Case>& list)
{
    std::printf("\n%-24s %11s %13s %13s %12s\n", "case", "ours (ms)", "libvips (ms)", "ours/libvips", "ours (MP/s)");
    for (const Case& c : list) {
        const std::string ours = findRun(reporter.milliseconds, c.name + "/ours");
        const std::string theirs = findRun(reporter.milliseconds, c.name + "/libvips");
        if (ours.empty() || theirs.empty())
            continue;
        const double a = reporter.milliseconds.at(ours), b = reporter.milliseconds.at(theirs);
        const auto rate = reporter.megapixelsPerSecond.find(ours);
        std::printf("%-24s %11.2f %13.2f %13.2f %12.0f%s\n", c.name.c_str(), a, b, a / b,
                    rate == reporter.megapixelsPerSecond.end() ? 0.0 : rate->second, a / b <= 1.0 ? "" : "  slower");
    }
    const auto copy = reporter.megapixelsPerSecond.find(findRun(reporter.megapixelsPerSecond, "Memcpy"));
    if (copy != reporter.megapixelsPerSecond.end())
        std::printf("8-thread memcpy of the same 4096 x 4096 RGBA8 bytes: %.0f MP/s\n", copy->second);
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vips_error_exit("cannot start libvips");
    vips_concurrency_set(bench::kThreads);
    vips_cache_set_max(0);

    const std::vector<bench::Case> list = bench::cases();
    auto add = [](const std::string& name, const std::function<void(benchmark::State&)>& run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const bench::Case& c : list) {
        add(c.name + "/ours", c.ours);
        add(c.name + "/libvips", c.theirs);
    }
    add("Memcpy", bench::memcpyBaseline);

    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::printSummary(reporter, list);
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}

#endif // HWY_ONCE
