// Converting a 4000 × 3000 layer's pixels from sRGB to a wide-gamut profile:
// the colour controller's row bands on 8 threads (a task arena of 8) beside
// lcms2 on the same 8 threads (bands of rows, one call each, the transform
// shared), with the transform made once and its creation timed apart. One
// lcms2 call over the whole buffer on one thread is the scaling figure. The
// ratios of the median times are printed after the runs.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "document/ZVColorProfile.h"
#include "document/ZVColorSyncPanelsController.h"

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstdio>
#include <random>

namespace {

constexpr std::uint32_t kWidth = 4000;
constexpr std::uint32_t kHeight = 3000;

// Builds the profile in memory, so no profile file is needed. Its primaries lie well outside
// sRGB's: green is at x 0.1152, y 0.8264, where sRGB has 0.30, 0.60.
QByteArray wideGamutProfile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // One curve serves all three channels, so it is freed once, and only after the profile has
    // been created from it.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    // Saved twice: with a null buffer lcms2 only reports the size needed, and the second call
    // fills an array of that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

IMBitmapLayer::CMBitmap layerBitmap()
{
    IMBitmapLayer::CMBitmap bitmap;
    bitmap.width = kWidth;
    bitmap.height = kHeight;
    // Rows are packed, 12000 bytes each and 36,000,000 in all. The benchmarks that call lcms2
    // directly rely on this, because they pass runs of many rows as one stretch of pixels.
    bitmap.rowBytes = kWidth * 3;
    bitmap.pixelSize = 24;
    bitmap.space = ZVColorSyncPanelsController::kRGB24Layout;
    bitmap.image.resize(std::size_t(bitmap.rowBytes) * kHeight);
    // The fixed seed gives the same pixels in every run, so timings can be compared between runs.
    std::mt19937 noise(7);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            std::uint8_t* pixel = bitmap.image.data() + std::size_t(y) * bitmap.rowBytes + x * 3;
            // The ramp ends at 254: x = 2000 gives 127 and x = 3999 gives 254. With the ramp down
            // the rows and the noise in the third byte, neighbouring pixels seldom match.
            pixel[0] = std::uint8_t(x * 255 / kWidth);
            pixel[1] = std::uint8_t(y * 255 / kHeight);
            pixel[2] = std::uint8_t(noise() & 0xFF);
        }
    return bitmap;
}

struct Fixture {
    ZVColorProfile::Pointer sRGB = ZVColorProfile::initWithSRGB();
    ZVColorProfile::Pointer wide = ZVColorProfile::initWithData(wideGamutProfile());
    IMBitmapLayer::CMBitmap source = layerBitmap();
    // Filled like the source only to have the same size and layout; the conversions overwrite it.
    // Writing to a separate bitmap leaves the source in sRGB, so each iteration converts the same
    // input.
    IMBitmapLayer::CMBitmap target = layerBitmap();

    // The caller owns the result and must pass it to cmsDeleteTransform. The flag turns off
    // lcms2's one-pixel cache, so threads using one transform at once share no cached pixel.
    cmsHTRANSFORM makeTransform() const
    {
        return cmsCreateTransform(sRGB->pReference(), TYPE_RGB_8, wide->pReference(), TYPE_RGB_8, INTENT_PERCEPTUAL,
                                  cmsFLAGS_NOCACHE);
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_TransformCreation(benchmark::State& state)
{
    for (auto _ : state) {
        cmsHTRANSFORM transform = fixture().makeTransform();
        benchmark::DoNotOptimize(transform);
        cmsDeleteTransform(transform);
    }
}

void BM_RowBandsOn8Threads(benchmark::State& state)
{
    // The fixture, transform and arena are all ready before the loop, which leaves only the
    // conversion in the time.
    Fixture& f = fixture();
    cmsHTRANSFORM transform = f.makeTransform();
    tbb::task_arena arena(8);
    for (auto _ : state)
        arena.execute([&] { ZVColorSyncPanelsController::transformBitmapRows(transform, f.source, f.target); });
    cmsDeleteTransform(transform);
    // Counts the source bytes only, 36,000,000 an iteration, not those written.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.source.image.size()));
}

void BM_SingleLittleCMSCall(benchmark::State& state)
{
    Fixture& f = fixture();
    cmsHTRANSFORM transform = f.makeTransform();
    // The last argument counts pixels, not bytes: 12,000,000 in one call on the calling thread.
    for (auto _ : state)
        cmsDoTransform(transform, f.source.image.data(), f.target.image.data(), kWidth * kHeight);
    cmsDeleteTransform(transform);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.source.image.size()));
}

// What a person would write with lcms2 alone on 8 threads: 8 bands of rows.
void BM_LittleCMSOn8Threads(benchmark::State& state)
{
    Fixture& f = fixture();
    cmsHTRANSFORM transform = f.makeTransform();
    tbb::task_arena arena(8);
    const std::size_t rowBytes = f.source.rowBytes;
    for (auto _ : state)
        arena.execute([&] {
            // The grain of 3000 / 8 = 375 rows stops the halving at 3000, 1500, 750, 375, so there
            // are at most 8 bands and none is smaller than 375 rows.
            tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, kHeight, kHeight / 8),
                              [&](const tbb::blocked_range<std::uint32_t>& rows) {
                                  // A band starting at row 375 begins at byte 4,500,000 and, if
                                  // 375 rows long, converts 1,500,000 pixels. Bands never overlap,
                                  // so the threads write to the shared target without a lock.
                                  cmsDoTransform(transform, f.source.image.data() + rows.begin() * rowBytes,
                                                 f.target.image.data() + rows.begin() * rowBytes,
                                                 cmsUInt32Number(rows.size() * kWidth));
                              });
        });
    cmsDeleteTransform(transform);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.source.image.size()));
}

BENCHMARK(BM_TransformCreation)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Wall time is used because the CPU time of the calling thread would leave out the other threads'
// work. The five repetitions supply the medians and deviations that main prints.
BENCHMARK(BM_RowBandsOn8Threads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LittleCMSOn8Threads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SingleLittleCMSCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up by the names BENCHMARK registers, which are the function names; renaming a
    // function means changing these strings too.
    const double banded = reporter.medianOf("BM_RowBandsOn8Threads");
    const double peer = reporter.medianOf("BM_LittleCMSOn8Threads");
    const double single = reporter.medianOf("BM_SingleLittleCMSCall");
    std::printf("\nMedian ms ± standard deviation: ours on 8 threads %s, lcms2 on 8 threads %s, one lcms2 call %s\n",
                reporter.describe("BM_RowBandsOn8Threads").c_str(), reporter.describe("BM_LittleCMSOn8Threads").c_str(),
                reporter.describe("BM_SingleLittleCMSCall").c_str());
    // Below 1 ours is the faster: 30 ms against 40 ms prints 0.750. The check also avoids dividing
    // by zero.
    if (banded > 0 && peer > 0)
        std::printf("Ours / lcms2, both on 8 threads: %.3f\n", banded / peer);
    // Divided the other way round from the ratio above, so larger is better: 200 ms for the single
    // call against 40 ms prints 5.00x, which meets the target.
    if (banded > 0 && single > 0)
        std::printf("Scaling figure: row bands on 8 threads are %.2fx as fast as one lcms2 call on one thread "
                    "(target: at least 4x).\n", single / banded);
    benchmark::Shutdown();
    return 0;
}
