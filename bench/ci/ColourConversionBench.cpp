// The conversion from the working space to the display's in a render, beside
// lcms2's float transform of the same pixels: a 4096 x 2048 premultiplied
// RGBA8 picture with varied alpha, rendered into BGRA8 on 8 threads. lcms2's
// side unpremultiplies each row, converts it with a float transform and
// premultiplies again, as a render into float output does. "Unconverted" is
// our render without a conversion, the floor of the other two.

#include "ci/ColorSpace.h"
#include "ci/PixelRows.h"
#include "support/EngineBenchSupport.h"

#include <lcms2.h>

namespace bench {
namespace {

constexpr int kHeight = 2048;
const ci::Rect kBounds(0, 0, kSide, kHeight);

struct Pair {
    const char* name;
    ci::ColorSpace working, output;
};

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
    return ci::Image::imageWithBitmap(overlayPicture().data(), kRowBytes, kSide, kHeight, ci::PixelFormat::RGBA8);
}

void ours(benchmark::State& state, const Pair& pair)
{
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
    ours(state, {"", ci::ColorSpace::sRGB(), ci::ColorSpace::sRGB()});
}

cmsHTRANSFORM floatTransform(const Pair& pair)
{
    const QByteArray a = pair.working.iccProfile(), b = pair.output.iccProfile();
    cmsHPROFILE source = cmsOpenProfileFromMem(a.constData(), cmsUInt32Number(a.size()));
    cmsHPROFILE destination = cmsOpenProfileFromMem(b.constData(), cmsUInt32Number(b.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGBA_FLT, destination, TYPE_RGBA_FLT, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    return transform;
}

void lcms2Float(benchmark::State& state, const Pair& pair)
{
    const cmsHTRANSFORM transform = floatTransform(pair);
    if (!transform) {
        state.SkipWithError("lcms2 made no transform");
        return;
    }
    const std::uint8_t* in = overlayPicture().data();
    tbb::task_arena arena(kThreads);
    std::vector<std::uint8_t> out(std::size_t(kRowBytes) * kHeight);
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16), [&](const tbb::blocked_range<int>& rows) {
                std::vector<float> row(std::size_t(kSide) * 4);
                for (int y = rows.begin(); y < rows.end(); ++y) {
                    ci::convertRowToFloat(reinterpret_cast<const std::byte*>(in + y * kRowBytes),
                                          ci::PixelFormat::RGBA8, row.data(), kSide);
                    for (int x = 0; x < kSide; ++x) {
                        float* p = row.data() + 4 * x;
                        if (p[3] > 0)
                            p[0] /= p[3], p[1] /= p[3], p[2] /= p[3];
                    }
                    cmsDoTransform(transform, row.data(), row.data(), kSide);
                    for (int x = 0; x < kSide; ++x) {
                        float* p = row.data() + 4 * x;
                        p[0] *= p[3], p[1] *= p[3], p[2] *= p[3];
                    }
                    ci::convertRowFromFloat(row.data(), ci::PixelFormat::BGRA8,
                                            reinterpret_cast<std::byte*>(out.data() + y * kRowBytes), kSide);
                }
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    cmsDeleteTransform(transform);
    state.counters["MP/s"] = megapixelRate(double(kSide) * kHeight);
}

// Keeps each case's median time (its only time when run once).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !medians.count(name))
                latest[name] = run.GetAdjustedRealTime();
        }
    }

    double milliseconds(const std::string& prefix) const
    {
        for (const auto* runs : {&medians, &latest})
            for (const auto& [name, value] : *runs)
                if (name.rfind(prefix, 0) == 0)
                    return value;
        return 0;
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, double> latest;
};

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    using namespace bench;
    for (const Pair& pair : pairs()) {
        registerRun(std::string("ColourConversion/") + pair.name + "/ours",
                    [&pair](benchmark::State& s) { ours(s, pair); });
        registerRun(std::string("ColourConversion/") + pair.name + "/lcms2_float",
                    [&pair](benchmark::State& s) { lcms2Float(s, pair); });
    }
    registerRun("ColourConversion/Unconverted/ours", unconverted);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-16s %11s %17s %11s\n", "pair", "ours (ms)", "lcms2 float (ms)", "ours/lcms2");
    for (const Pair& pair : pairs()) {
        const std::string prefix = std::string("ColourConversion/") + pair.name;
        const double ms = reporter.milliseconds(prefix + "/ours");
        const double peer = reporter.milliseconds(prefix + "/lcms2_float");
        if (ms > 0 && peer > 0)
            std::printf("%-16s %11.2f %17.2f %11.3f\n", pair.name, ms, peer, ms / peer);
    }
    if (const double floor = reporter.milliseconds("ColourConversion/Unconverted/ours"); floor > 0)
        std::printf("Our render without a conversion: %.2f ms\n", floor);
    benchmark::Shutdown();
    return 0;
}
