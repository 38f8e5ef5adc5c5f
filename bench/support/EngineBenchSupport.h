#pragma once

// What the engine benchmarks share: the 4096 x 4096 premultiplied RGBA8
// picture, rendering it through our engine and through libvips on 8 threads
// with every result pixel written to memory, and the summary of time ratios
// ours / libvips printed after the runs (medians of the repetitions). A case
// without a libvips peer prints its throughput, and its time against a
// memset of its bytes where it runs one after each render.

#include "ci/Context.h"
#include "ci/Filter.h"
#include "MedianTimesReporter.h"
#include "VipsRun.h"

// oneTBB and GLib before Qt's keyword macros: the programs define QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace bench {

inline constexpr int kSide = 4096;
inline constexpr int kThreads = 8;
inline constexpr std::ptrdiff_t kRowBytes = std::ptrdiff_t(kSide) * 4;

// A photo-like premultiplied RGBA8 picture: smooth gradients and broad
// shapes, a little noise, alpha that varies over part of it.
inline std::vector<std::uint8_t> makePicture(std::uint32_t seed, bool variedAlpha)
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

inline const std::vector<std::uint8_t>& picture()
{
    static const std::vector<std::uint8_t> bytes = makePicture(1, false);
    return bytes;
}

inline const std::vector<std::uint8_t>& overlayPicture()
{
    static const std::vector<std::uint8_t> bytes = makePicture(2, true);
    return bytes;
}

// Megapixels made per second of real time.
inline benchmark::Counter megapixelRate(double pixelsPerIteration)
{
    return benchmark::Counter(pixelsPerIteration / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- Our side ----

inline ci::Image ourImage(const std::vector<std::uint8_t>& bytes)
{
    return ci::Image::imageWithBitmap(bytes.data(), kRowBytes, kSide, kSide, ci::PixelFormat::RGBA8);
}

inline ci::Image applyFilter(const char* name, const ci::ValueMap& inputs)
{
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

// Sets every byte of `out` over the arena's threads, in 64 bands.
inline void memsetInBands(tbb::task_arena& arena, std::vector<std::uint8_t>& out)
{
    constexpr int kBands = 64;
    arena.execute([&] {
        tbb::parallel_for(0, kBands, [&](int band) {
            const std::size_t begin = out.size() * std::size_t(band) / kBands;
            const std::size_t end = out.size() * std::size_t(band + 1) / kBands;
            std::memset(out.data() + begin, band & 0xff, end - begin);
        });
    });
}

// Renders `bounds` of the image into a BGRA8 buffer on an arena of 8 threads.
// With `besideMemset`, each render is followed, outside its time, by a
// memset of the same output bytes on the same warm arena, its mean time the
// counter memset_ms: the pair shares the machine's load of the moment.
inline void renderOurs(benchmark::State& state, const std::function<ci::Image()>& make, const ci::Rect& bounds,
                       bool besideMemset = false)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    const int width = int(bounds.size.width), height = int(bounds.size.height);
    std::vector<std::uint8_t> out(std::size_t(width) * 4 * std::size_t(height));
    double memsetTotal = 0;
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
        if (besideMemset) {
            state.PauseTiming();
            const auto started = std::chrono::steady_clock::now();
            memsetInBands(arena, out);
            benchmark::ClobberMemory();
            memsetTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
#if defined(__x86_64__) || defined(__i386__)
            // Written back and out of the caches, as the render's streamed
            // stores leave them: the next render pays for no line the memset made.
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, out.size(), std::size_t(1) << 20),
                                  [&](const tbb::blocked_range<std::size_t>& bytes) {
                                      for (std::size_t at = bytes.begin(); at < bytes.end(); at += 64)
                                          _mm_clflush(out.data() + at);
                                  });
            });
            _mm_mfence();
#endif
            state.ResumeTiming();
        }
    }
    state.counters["MP/s"] = megapixelRate(double(width) * height);
    if (besideMemset)
        state.counters["memset_ms"] = memsetTotal / double(state.iterations());
}

inline const ci::Rect kWhole(0, 0, kSide, kSide);

// A filter of the picture and the values given, rendered whole.
inline void filterOurs(benchmark::State& state, const char* name, const ci::ValueMap& values)
{
    renderOurs(state, [name, values] {
        ci::ValueMap inputs = values;
        inputs["inputImage"] = ourImage(picture());
        return applyFilter(name, inputs);
    }, kWhole);
}

// ---- Their side ----

inline VipsImage* theirImage(const std::vector<std::uint8_t>& bytes)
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

inline void renderTheirs(benchmark::State& state, const VipsPipeline& make)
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
inline VipsImage* asUchar(VipsChain& chain, VipsImage* image)
{
    if (!image || vips_image_get_format(image) == VIPS_FORMAT_UCHAR)
        return image;
    VipsImage* cast = nullptr;
    if (vips_cast(image, &cast, VIPS_FORMAT_UCHAR, nullptr))
        return nullptr;
    return chain.keep(cast);
}

// The bandwidth a one-pass colour kernel cannot beat: the same bytes copied.
inline void memcpyOf(benchmark::State& state, const std::vector<std::uint8_t>& in, double pixels)
{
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
    state.counters["MP/s"] = megapixelRate(pixels);
}

inline void memcpyBaseline(benchmark::State& state)
{
    memcpyOf(state, picture(), double(kSide) * kSide);
}

// ---- Registration and the summary ----

struct Case {
    std::string name;
    std::function<void(benchmark::State&)> ours;
    std::function<void(benchmark::State&)> theirs;
    // What `theirs` runs, for its name and the summary: libvips, or
    // "plain-loop", a plain loop of the same formula where libvips has no peer.
    std::string peer = "libvips";
};

// ---- Checking a pair before timing it ----

inline std::vector<std::uint8_t> renderedBytes(const ci::Image& image)
{
    std::vector<std::uint8_t> out(std::size_t(kRowBytes) * kSide);
    tbb::task_arena arena(kThreads);
    arena.execute([&] { ci::Context().render(image, out.data(), kRowBytes, kWhole, ci::PixelFormat::RGBA8); });
    return out;
}

// The largest difference in 255ths, `border` pixels or more from the
// edges; a negative number when libvips failed.
inline int worstDifference(const ci::Image& ours, const VipsPipeline& theirs, int border)
{
    const std::vector<std::uint8_t> a = renderedBytes(ours);
    VipsChain chain;
    VipsImage* out = theirs(chain);
    if (!out)
        return -1;
    std::size_t length = 0;
    auto* b = static_cast<std::uint8_t*>(vips_image_write_to_memory(out, &length));
    int worst = length == a.size() ? 0 : 256;
    for (std::size_t i = 0; i < a.size() && i < length; ++i) {
        const int x = int(i / 4 % kSide), y = int(i / 4 / kSide);
        if (std::min({x, y, kSide - 1 - x, kSide - 1 - y}) >= border)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    g_free(b);
    return worst;
}

inline void checkThenRender(benchmark::State& state, const std::function<ci::Image()>& make, const VipsPipeline& theirs,
                     int border)
{
    const int worst = worstDifference(make(), theirs, border);
    if (worst < 0 || worst > 1) {
        state.SkipWithError(("ours and libvips differ by " + std::to_string(worst) + "/255").c_str());
        return;
    }
    renderOurs(state, make, kWhole);
}

inline VipsPipeline onPicture(const std::function<VipsImage*(VipsChain&, VipsImage*)>& make)
{
    return [make](VipsChain& chain) { return make(chain, chain.keep(theirImage(picture()))); };
}

// `border`: where a blur reads past the edges, libvips repeats the edge
// pixels and we weigh the blurred luma by coverage, so the first pixels differ.
inline Case pair(const std::string& name, const std::function<ci::Image()>& ours, const VipsPipeline& theirs, int border = 0)
{
    return {name, [ours, theirs, border](benchmark::State& s) { checkThenRender(s, ours, theirs, border); },
            [theirs](benchmark::State& s) { renderTheirs(s, theirs); }};
}

// Prints as usual, tabular, and keeps each case's median time and MP/s.
class SummaryReporter : public zvbench::MedianTimesReporter {
public:
    SummaryReporter() : MedianTimesReporter(OO_Tabular) {}
};

// The summary: medians over the repetitions (the one time of a single run),
// each with its standard deviation; every case reports ms.
inline void printSummary(const SummaryReporter& reporter, const std::vector<Case>& list)
{
    std::printf("\n%-24s %17s %17s %13s %12s\n", "case", "ours (ms)", "libvips (ms)", "ours/libvips", "ours (MP/s)");
    // A generator's bound is the bandwidth of setting its output bytes.
    const double fill = reporter.counterOf("Memset", "MP/s");
    // A filter's, that of copying its input's bytes.
    const double copy = reporter.counterOf("Memcpy", "MP/s");
    for (const Case& c : list) {
        const std::string ours = c.name + "/ours";
        const double a = reporter.medianOf(ours);
        if (a <= 0)
            continue;
        const double megapixels = reporter.counterOf(ours, "MP/s");
        const std::string theirs = c.name + "/" + c.peer;
        const double b = c.theirs ? reporter.medianOf(theirs) : 0.0;
        if (b <= 0) {
            std::printf("%-24s %17s %17s %13s %12.0f", c.name.c_str(), reporter.describe(ours).c_str(), "-", "-",
                        megapixels);
            const double pairedFill = reporter.counterOf(ours, "memset_ms");
            if (pairedFill > 0)
                std::printf("  ours/memset %.2fx (the memset after each render)", a / pairedFill);
            else if (fill > 0 && megapixels > 0)
                std::printf("  memset/ours %.1fx", fill / megapixels);
            else if (copy > 0 && megapixels > 0)
                std::printf("  memcpy/ours %.1fx", copy / megapixels);
            std::printf("\n");
            continue;
        }
        std::printf("%-24s %17s %17s %13.2f %12.0f%s%s\n", c.name.c_str(), reporter.describe(ours).c_str(),
                    reporter.describe(theirs).c_str(), a / b, megapixels, a / b <= 1.0 ? "" : "  slower",
                    c.peer == "libvips" ? "" : ("  (vs " + c.peer + ")").c_str());
    }
    if (copy > 0)
        std::printf("8-thread memcpy of the same 4096 x 4096 RGBA8 bytes: %.0f MP/s\n", copy);
    if (fill > 0)
        std::printf("8-thread memset of the same 4096 x 4096 RGBA8 bytes: %.0f MP/s\n", fill);
}

using BenchmarkRun = std::function<void(benchmark::State&)>;

inline void registerRun(const std::string& name, const BenchmarkRun& run)
{
    benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A program's main: libvips on 8 threads with its cache off, each case's two
// sides registered (and the extra runs), the runs, then the summary.
inline int runEngineBenchmarks(int argc, char** argv, const std::vector<Case>& list,
    const std::vector<std::pair<std::string, BenchmarkRun>>& extra = {})
{
    if (!zvbench::startVips(argv[0], kThreads))
        vips_error_exit("cannot start libvips");
    for (const Case& c : list) {
        registerRun(c.name + "/ours", c.ours);
        if (c.theirs)
            registerRun(c.name + "/" + c.peer, c.theirs);
    }
    for (const auto& [name, run] : extra)
        registerRun(name, run);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, list);
    benchmark::Shutdown();
    vips_shutdown();
    return 0;
}

} // namespace bench
