// The transform filters on a generated 4000 x 3000 premultiplied photo-like
// layer, ours beside libvips in one process, both on 8 threads, libvips's
// cache off, every result written to memory. After the runs each pair's
// largest difference is printed beside its times: the two results are laid
// over each other by their top-left corners and compared where both are
// opaque, away from the edges.
//
// - preview, 30°, scale 0.8, zoom 1: vips_affine, same matrix, bilinear;
// - preview at zoom 0.5, drawn at the view's scale: vips_affine with the matrix scaled by 0.5;
// - final, 30°, scale 0.8: vips_resize (Lanczos 3) by 0.8, then vips_affine rotating 30°, bicubic;
// - final, quarter turn: vips_rot 90°, and an 8-thread memcpy of the bytes as the limit;
// - perspective keystone: vips_mapim, bilinear, over the inverse projective map built from vips_xyz.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/ProjectiveMap.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoLayer.h"
#include "support/VipsRun.h"
#include "transform/ZVTransformFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kThreads = 8;
constexpr std::ptrdiff_t kRowBytes = std::ptrdiff_t(kWidth) * 4;
constexpr double kAngle = 30, kScale = 0.8;
// The keystone: the top edge drawn in by 600 pixels on each side.
const ci::Point kKeystone[4] = {{0, 0}, {kWidth, 0}, {kWidth - 600, kHeight}, {600, kHeight}};

using Bytes = std::vector<std::uint8_t>;

struct Result {
    Bytes bytes;
    int width = 0, height = 0;
};

const Bytes& layerBytes()
{
    static const Bytes bytes = zvbench::photoLayer(kWidth, kHeight);
    return bytes;
}

ci::Image layer()
{
    return ci::Image::imageWithBitmap(layerBytes().data(), kRowBytes, kWidth, kHeight, ci::PixelFormat::RGBA8);
}

ci::Image transformAffine(double scale, double degrees, bool final, double ratio)
{
    return ci::Filter::filterWithName("ZV_CIF_TransformAffine",
                                      {{"inputImage", layer()},
                                       {"inputParams", ci::Vector(scale, scale, degrees, final ? 1 : 0)},
                                       {"inputRoundedCropRect", ci::Vector(0, 0, kWidth * scale, kHeight * scale)},
                                       {"inputOriginPoint", ci::Vector(0, 0)},
                                       {"inputDownsampleRatio", ratio}})
        ->outputImage();
}

// Pixel bounds (y up) of a layer of w × h at the origin under the transform.
ci::Rect tightBounds(const ci::AffineTransform& t, double w, double h)
{
    const ci::Rect e = t.apply(ci::Rect(0, 0, w, h));
    const double x0 = std::floor(e.origin.x + 1e-9), y0 = std::floor(e.origin.y + 1e-9);
    return {x0, y0, std::ceil(e.origin.x + e.size.width - 1e-9) - x0, std::ceil(e.origin.y + e.size.height - 1e-9) - y0};
}

// Scaled by s, then turned clockwise by `degrees` (y up).
ci::AffineTransform scaledAndTurned(double s, double degrees)
{
    return ci::AffineTransform::scale(s, s).concatenated(ci::AffineTransform::rotation(-degrees * std::numbers::pi / 180));
}

struct Case {
    std::string name;
    std::function<ci::Image()> ours;
    std::function<VipsImage*(zvbench::VipsChain& chain)> theirs;
    ci::Rect bounds; // what both sides produce
};

std::map<std::string, Result> lastOurs, lastTheirs;

void runOurs(benchmark::State& state, const Case& c)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    Result result;
    for (auto _ : state) {
        const ci::Image image = c.ours();
        const ci::Rect& bounds = c.bounds;
        result.width = int(bounds.size.width), result.height = int(bounds.size.height);
        result.bytes.resize(std::size_t(result.width) * 4 * std::size_t(result.height));
        arena.execute([&] {
            context.render(image, result.bytes.data(), std::ptrdiff_t(result.width) * 4, bounds, ci::PixelFormat::RGBA8);
        });
        benchmark::DoNotOptimize(result.bytes.data());
        benchmark::ClobberMemory();
    }
    lastOurs[c.name] = std::move(result);
}

void runTheirs(benchmark::State& state, const Case& c)
{
    zvbench::VipsResult last;
    zvbench::runVipsPipeline(state, c.theirs, last);
    lastTheirs[c.name] = {std::move(last.bytes), last.width, last.height};
}

using Chain = zvbench::VipsChain;

VipsImage* source(Chain& chain)
{
    return chain([](VipsImage** out) {
        *out = vips_image_new_from_memory(layerBytes().data(), layerBytes().size(), kWidth, kHeight, 4,
                                          VIPS_FORMAT_UCHAR);
        return *out ? 0 : -1;
    });
}

// The same sampling as ours: with pixel centres at +0.5 (ours, y up) and at
// whole numbers (libvips, rows down), the output pixels of `bounds` under
// the transform t of an image `height` rows high.
VipsImage* affine(Chain& chain, VipsImage* in, const ci::AffineTransform& t, double height, const ci::Rect& bounds,
                  const char* interpolator)
{
    const double odx = t.a * 0.5 + t.c * (height - 0.5) - bounds.origin.x - 0.5;
    const double ody = bounds.origin.y + bounds.size.height - t.b * 0.5 - t.d * (height - 0.5) - 0.5;
    VipsInterpolate* interpolate = vips_interpolate_new(interpolator);
    VipsArrayInt* area = vips_array_int_newv(4, 0, 0, int(bounds.size.width), int(bounds.size.height));
    VipsImage* out = chain([&](VipsImage** o) {
        return vips_affine(in, o, t.a, -t.c, -t.b, t.d, "interpolate", interpolate, "odx", odx, "ody", ody, "oarea",
                           area, nullptr);
    });
    vips_area_unref(VIPS_AREA(area));
    g_object_unref(interpolate);
    return out;
}

VipsImage* theirPreview(Chain& chain, double viewScale)
{
    const ci::AffineTransform t = scaledAndTurned(kScale * viewScale, kAngle);
    return affine(chain, source(chain), t, kHeight, tightBounds(t, kWidth, kHeight), "bilinear");
}

VipsImage* theirFinal(Chain& chain)
{
    VipsImage* in = source(chain);
    VipsImage* resized = chain([&](VipsImage** o) { return vips_resize(in, o, kScale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr); });
    const ci::AffineTransform t = scaledAndTurned(1, kAngle);
    return resized ? affine(chain, resized, t, kHeight * kScale, tightBounds(scaledAndTurned(kScale, kAngle), kWidth, kHeight),
                            "bicubic")
                   : nullptr;
}

VipsImage* theirQuarterTurn(Chain& chain)
{
    VipsImage* in = source(chain);
    return chain([&](VipsImage** o) { return vips_rot(in, o, VIPS_ANGLE_D90, nullptr); });
}

// Per output pixel (top-left rows) the source pixel the inverse map reads.
VipsImage* theirPerspective(Chain& chain)
{
    VipsImage* in = source(chain);
    ci::ProjectiveMap m = *ci::ProjectiveMap::fromUnitSquareTo(kKeystone)->inverted();
    if (m.w(kWidth / 2.0, kHeight / 2.0) < 0)
        for (double& v : m.m)
            v = -v;
    VipsImage* xyz = chain([](VipsImage** o) { return vips_xyz(o, kWidth, kHeight, nullptr); });
    VipsImage* column = chain([&](VipsImage** o) { return vips_extract_band(xyz, o, 0, nullptr); });
    VipsImage* row = chain([&](VipsImage** o) { return vips_extract_band(xyz, o, 1, nullptr); });
    // Output pixel centres in y-up space.
    VipsImage* X = chain([&](VipsImage** o) { return vips_linear1(column, o, 1.0, 0.5, nullptr); });
    VipsImage* Y = chain([&](VipsImage** o) { return vips_linear1(row, o, -1.0, kHeight - 0.5, nullptr); });
    auto plane = [&](double a, double b, double c) {
        VipsImage* ax = chain([&](VipsImage** o) { return vips_linear1(X, o, a, c, nullptr); });
        VipsImage* by = chain([&](VipsImage** o) { return vips_linear1(Y, o, b, 0.0, nullptr); });
        return chain([&](VipsImage** o) { return vips_add(ax, by, o, nullptr); });
    };
    VipsImage* w = plane(m.m[6], m.m[7], m.m[8]);
    VipsImage* u = chain([&](VipsImage** o) { return vips_divide(plane(m.m[0], m.m[1], m.m[2]), w, o, nullptr); });
    VipsImage* v = chain([&](VipsImage** o) { return vips_divide(plane(m.m[3], m.m[4], m.m[5]), w, o, nullptr); });
    // Source pixel coordinates, rows down, integers at pixel centres.
    VipsImage* sx = chain([&](VipsImage** o) { return vips_linear1(u, o, double(kWidth), -0.5, nullptr); });
    VipsImage* sy = chain([&](VipsImage** o) { return vips_linear1(v, o, -double(kHeight), kHeight - 0.5, nullptr); });
    VipsImage* index = chain([&](VipsImage** o) { return vips_bandjoin2(sx, sy, o, nullptr); });
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    VipsImage* out = chain([&](VipsImage** o) { return vips_mapim(in, o, index, "interpolate", bilinear, nullptr); });
    g_object_unref(bilinear);
    return out;
}

// The 8-thread copy of the layer's bytes.
void copyLimit(benchmark::State& state)
{
    tbb::task_arena arena(kThreads);
    Bytes out(layerBytes().size());
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(0, kHeight, [&](int y) {
                std::memcpy(out.data() + std::ptrdiff_t(y) * kRowBytes, layerBytes().data() + std::ptrdiff_t(y) * kRowBytes,
                            kRowBytes);
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// Over the two results' common top-left area, where both are opaque and 8 pixels from transparency.
int largestDifference(const Result& a, const Result& b)
{
    if (a.bytes.empty() || b.bytes.empty())
        return -1;
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    const auto opaqueAround = [](const Result& r, int x, int y) {
        for (const auto [dx, dy] : {std::pair{-8, 0}, {8, 0}, {0, -8}, {0, 8}, {0, 0}}) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= r.width || py >= r.height ||
                r.bytes[(std::size_t(py) * std::size_t(r.width) + std::size_t(px)) * 4 + 3] != 255)
                return false;
        }
        return true;
    };
    int largest = 0;
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            if (!opaqueAround(a, x, y) || !opaqueAround(b, x, y))
                continue;
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(int(a.bytes[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4 + std::size_t(c)]) -
                                                     int(b.bytes[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4 + std::size_t(c)])));
        }
    return largest;
}

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::startVips(argv[0], kThreads))
        return 1;
    registerTransformFilters();
    layerBytes(); // made once, before any timing

    static const std::vector<Case> cases = {
        {"preview_zoom1", [] { return transformAffine(kScale, kAngle, false, 1); },
         [](Chain& k) { return theirPreview(k, 1); }, tightBounds(scaledAndTurned(kScale, kAngle), kWidth, kHeight)},
        {"preview_zoom0.5",
         [] { return transformAffine(kScale, kAngle, false, 0.5).imageByApplyingTransform(ci::AffineTransform::scale(0.5, 0.5)); },
         [](Chain& k) { return theirPreview(k, 0.5); },
         tightBounds(scaledAndTurned(kScale * 0.5, kAngle), kWidth, kHeight)},
        {"final_30", [] { return transformAffine(kScale, kAngle, true, 1); }, theirFinal,
         tightBounds(scaledAndTurned(kScale, kAngle), kWidth, kHeight)},
        {"final_quarter_turn", [] { return transformAffine(1, 90, true, 1); }, theirQuarterTurn,
         tightBounds(scaledAndTurned(1, 90), kWidth, kHeight)},
        {"perspective_keystone",
         [] {
             return ci::Filter::filterWithName("ZV_CIF_TransformPerspective",
                                               {{"inputImage", layer()},
                                                {"inputBottomLeft", ci::Vector(kKeystone[0].x, kKeystone[0].y)},
                                                {"inputBottomRight", ci::Vector(kKeystone[1].x, kKeystone[1].y)},
                                                {"inputTopRight", ci::Vector(kKeystone[2].x, kKeystone[2].y)},
                                                {"inputTopLeft", ci::Vector(kKeystone[3].x, kKeystone[3].y)}})
                 ->outputImage();
         },
         theirPerspective, ci::Rect(0, 0, kWidth, kHeight)},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((c.name + "_ours").c_str(), [&c](benchmark::State& s) { runOurs(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((c.name + "_libvips").c_str(), [&c](benchmark::State& s) { runTheirs(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("memcpy_limit", copyLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;

    const auto time = [&](const std::string& name) {
        return reporter.medianOf(name);
    };
    std::printf("\nTransform filters on a 4000 x 3000 layer, 8 threads (median ms; ratio target <= 1.0):\n");
    for (const Case& c : cases) {
        const double ours = time(c.name + "_ours"), theirs = time(c.name + "_libvips");
        std::printf("  %-22s ours %8.2f  libvips %8.2f  ours/libvips %.3f  largest difference %d / 255 (%dx%d vs %dx%d)\n",
                    c.name.c_str(), ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                    largestDifference(lastOurs[c.name], lastTheirs[c.name]), lastOurs[c.name].width,
                    lastOurs[c.name].height, lastTheirs[c.name].width, lastTheirs[c.name].height);
    }
    std::printf("  memcpy of the layer's bytes: %.2f ms (the quarter turn's limit)\n", time("memcpy_limit"));
    vips_shutdown();
    return 0;
}
