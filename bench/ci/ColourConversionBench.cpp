// The conversion from the working space to the display's in a render, beside
// lcms2 converting the same pixels the way an 8-bit conversion takes them: a
// 4096 x 2048 premultiplied RGBA8 picture with varied alpha into BGRA8, on 8
// threads each. lcms2's side is its 8-bit premultiplied transform (RGBA8 in,
// BGRA8 out, alpha copied) over bands of rows in a task arena of 8, one
// transform shared. "Unconverted" is our render without a conversion, the
// floor of the other two.

#include "ci/ColorSpace.h"
#include "support/EngineBenchSupport.h"

#include <lcms2.h>

namespace bench {
namespace {

// Half of kSide, so the picture, the output buffers and the megapixel counts cover 4096 x 2048 =
// 8,388,608 pixels.
constexpr int kHeight = 2048;
const ci::Rect kBounds(0, 0, kSide, kHeight);

struct Pair {
    const char* name;
    ci::ColorSpace working, output;
};

// The list is static because main registers lambdas that hold references to its elements. They run
// after the registering loop has ended, so the elements must keep their addresses.
const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> list = {
        {"GenericToSRGB", ci::ColorSpace::genericRGB(), ci::ColorSpace::sRGB()},
        {"SRGBToGeneric", ci::ColorSpace::sRGB(), ci::ColorSpace::genericRGB()},
        {"LinearToSRGB", ci::ColorSpace::linearRGB(), ci::ColorSpace::sRGB()},
    };
    return list;
}

ci::Image halfPicture()
{
    // Takes the first kHeight rows of the overlay picture in memory. lcms2EightBit starts at the
    // same byte, so both sides convert the same pixels.
    return ci::Image::imageWithBitmap(overlayPicture().data(), kRowBytes, kSide, kHeight, ci::PixelFormat::RGBA8);
}

void ours(benchmark::State& state, const Pair& pair)
{
    // The context, image and output buffer are made before the loop, so an iteration times a
    // render into memory already allocated.
    const ci::Context context({pair.working, pair.output});
    const ci::Image image = halfPicture();
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(kRowBytes) * kHeight);
    for (auto _ : state) {
        arena.execute([&] { context.render(image, out.data(), kRowBytes, kBounds, ci::PixelFormat::BGRA8); });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(kSide) * kHeight);
}

void unconverted(benchmark::State& state)
{
    // Equal spaces on both ends leave nothing to convert. The temporary Pair lives until ours
    // returns, so the reference stays valid through the loop.
    ours(state, {"", ci::ColorSpace::sRGB(), ci::ColorSpace::sRGB()});
}

// Returns a transform the caller must delete, or null when lcms2 cannot build one. The
// premultiplied formats make lcms2 divide colour by alpha before converting and multiply it back
// afterwards.
cmsHTRANSFORM eightBitTransform(const Pair& pair)
{
    const QByteArray a = pair.working.iccProfile(), b = pair.output.iccProfile();
    cmsHPROFILE source = cmsOpenProfileFromMem(a.constData(), cmsUInt32Number(a.size()));
    cmsHPROFILE destination = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
    // No one-pixel cache: the threads share the transform.
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGBA_8_PREMUL, destination, TYPE_BGRA_8_PREMUL,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
    // A finished transform no longer needs its profiles, so both are closed before it is returned.
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    return transform;
}

void lcms2EightBit(benchmark::State& state, const Pair& pair)
{
    const cmsHTRANSFORM transform = eightBitTransform(pair);
    if (!transform) {
        state.SkipWithError("lcms2 made no transform");
        return;
    }
    const std::uint8_t* in = overlayPicture().data();
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(kRowBytes) * kHeight);
    for (auto _ : state) {
        arena.execute([&] {
            // The grain of 16 rows stops the splitting: 2048 halves evenly down to 16, so no band
            // is smaller. Bands share no rows, and each finds its place from its first row, e.g.
            // row 1024 starts 1024 * kRowBytes into both buffers.
            tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16), [&](const tbb::blocked_range<int>& rows) {
                cmsDoTransformLineStride(transform, in + rows.begin() * kRowBytes,
                                         out.data() + rows.begin() * kRowBytes, kSide, cmsUInt32Number(rows.size()),
                                         cmsUInt32Number(kRowBytes), cmsUInt32Number(kRowBytes), 0, 0);
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Each arena.execute waits for its bands, so no thread still uses the transform here.
    cmsDeleteTransform(transform);
    state.counters["MP/s"] = megapixelRate(double(kSide) * kHeight);
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    using namespace bench;
    for (const Pair& pair : pairs()) {
        // The results are looked up by these exact names after the run, so a change here must be
        // repeated where the table is printed.
        registerRun(std::string("ColourConversion/") + pair.name + "/ours",
                    [&pair](benchmark::State& s) { ours(s, pair); });
        registerRun(std::string("ColourConversion/") + pair.name + "/lcms2_8bit",
                    [&pair](benchmark::State& s) { lcms2EightBit(s, pair); });
    }
    registerRun("ColourConversion/Unconverted/ours", unconverted);
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-16s %17s %17s %11s  (medians ± standard deviations)\n", "pair", "ours (ms)", "lcms2 8-bit (ms)",
                "ours/lcms2");
    for (const Pair& pair : pairs()) {
        const std::string prefix = std::string("ColourConversion/") + pair.name;
        const double ms = reporter.medianOf(prefix + "/ours");
        const double peer = reporter.medianOf(prefix + "/lcms2_8bit");
        // A row needs both medians above zero, which also keeps the division valid. A ratio below
        // 1 means our render is faster: 10 ms against 20 ms prints 0.500.
        if (ms > 0 && peer > 0)
            std::printf("%-16s %17s %17s %11.3f\n", pair.name, reporter.describe(prefix + "/ours").c_str(),
                        reporter.describe(prefix + "/lcms2_8bit").c_str(), ms / peer);
    }
    if (reporter.medianOf("ColourConversion/Unconverted/ours") > 0)
        std::printf("Our render without a conversion: %s ms\n",
                    reporter.describe("ColourConversion/Unconverted/ours").c_str());
    benchmark::Shutdown();
    return 0;
}
