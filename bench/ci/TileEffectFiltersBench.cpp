// Four tile effects beside libvips, in one process: a 4000 x 3000
// premultiplied RGBA8 picture tiled into an output of the same size, both
// on 8 threads and both made to write every result pixel to memory. libvips
// makes its coordinate map in the pipeline (vips_xyz and arithmetic by the
// same folding formula as ours) and samples it with vips_mapim (bilinear)
// over the picture grown by a repeated pixel at each edge, as our repeats
// read; the map alone, made beforehand, times its sampling by itself. Before
// libvips is timed, the two results are checked once to agree within 1/255.

#include "support/EngineBenchSupport.h"

#include "ci/TileMaps.h"

#include <algorithm>
#include <numbers>

namespace bench {
namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;
// The centre lies on a pixel centre, that of column 2000, so the offset from it is exactly 0
// there. The angle is in radians.
constexpr double kCx = 2000.5, kCy = 1500.5, kWidth = 400, kAngle = 0.3;
const ci::Rect kBounds(0, 0, kW, kH);

const std::vector<std::uint8_t>& pictureBytes()
{
    // Built once, on first use, and kept until the program ends. The libvips images made from
    // these bytes point into them without a copy, so the vector must not be changed or freed.
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kW) * kH * 4);
        tbb::parallel_for(0, kH, [&](int y) {
            // Each row has its own seed, so the picture doesn't depend on how the rows are shared
            // among threads. The seed can't be 0, where the xorshift below would stay: y * 40503
            // stays under 122 million for 3000 rows, far from the constant.
            std::uint32_t state = 2654435761u ^ std::uint32_t(y) * 40503u;
            for (int x = 0; x < kW; ++x) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                // Runs from -0.5 to 0.5; scaled by 0.08 below it moves a channel by at most about
                // 10 steps of 255.
                const float noise = float(state & 0xff) / 255.0f - 0.5f;
                const float u = float(x) / kW, v = float(y) / kH;
                const float rgb[3] = {0.2f + 0.6f * u, 0.3f + 0.5f * v * (1 - u), 0.8f - 0.5f * u * v};
                std::uint8_t* p = b.data() + (std::size_t(y) * kW + std::size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(std::lround(std::clamp(rgb[c] + 0.08f * noise, 0.0f, 1.0f) * 255));
                // Opaque throughout, so premultiplied and plain colour are the same bytes.
                p[3] = 255;
            }
        });
        return b;
    }();
    return bytes;
}

ci::Image ourPicture()
{
    return ci::Image::imageWithBitmap(pictureBytes().data(), kW * 4, kW, kH, ci::PixelFormat::RGBA8);
}

// ---- libvips arithmetic, one image per step, all kept by the chain ----

struct Expr;
using Chain = zvbench::VipsChain;

// A libvips image written as a value in a formula, so the folding reads like arithmetic. Each
// operator adds one operation to the pipeline; pixels are computed when the final image is written
// out.
struct Expr {
    Chain* chain = nullptr;
    VipsImage* image = nullptr;

    template <class Call>
    Expr then(Call call) const
    {
        // A null image marks a failed step. A step that starts from one makes no libvips call and
        // yields null again, so the failure travels on to the end of the formula.
        return {chain, image ? (*chain)(call) : nullptr};
    }
};

Expr linear(const Expr& x, double a, double b)
{
    // The result is floating point even for integer input, so the unsigned coordinates of vips_xyz
    // can go negative after this step.
    return x.then([&](VipsImage** out) { return vips_linear1(x.image, out, a, b, nullptr); });
}
Expr operator+(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_add(x.image, y.image, out, nullptr); }); }
Expr operator-(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_subtract(x.image, y.image, out, nullptr); }); }
Expr operator*(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_multiply(x.image, y.image, out, nullptr); }); }
Expr operator/(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_divide(x.image, y.image, out, nullptr); }); }
Expr operator*(const Expr& x, double a) { return linear(x, a, 0); }
Expr operator+(const Expr& x, double b) { return linear(x, 1, b); }
Expr floorOf(const Expr& x) { return x.then([&](VipsImage** out) { return vips_floor(x.image, out, nullptr); }); }
Expr absOf(const Expr& x) { return x.then([&](VipsImage** out) { return vips_abs(x.image, out, nullptr); }); }
Expr band(const Expr& x, int b) { return x.then([&](VipsImage** out) { return vips_extract_band(x.image, out, b, nullptr); }); }
Expr join(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_bandjoin2(x.image, y.image, out, nullptr); }); }
// Comparisons give 255 for true and 0 for false, the form vips_ifthenelse takes as its condition.
Expr less(const Expr& x, const Expr& y) { return x.then([&](VipsImage** out) { return vips_less(x.image, y.image, out, nullptr); }); }
Expr lessThan(const Expr& x, double a) { return x.then([&](VipsImage** out) { return vips_less_const1(x.image, out, a, nullptr); }); }
Expr choose(const Expr& when, const Expr& yes, const Expr& no)
{
    return when.then([&](VipsImage** out) { return vips_ifthenelse(when.image, yes.image, no.image, out, nullptr); });
}
Expr zeroLike(const Expr& x) { return x * 0.0; }
Expr maxOf(const Expr& x, const Expr& y) { return choose(less(x, y), y, x); }
Expr minOf(const Expr& x, const Expr& y) { return choose(less(x, y), x, y); }

// tri(t) = |t − 2 floor(t / 2 + 1 / 2)|.
Expr mirrorFold(const Expr& t)
{
    // Folds the line into 0 to 1 with period 2, turning back at each whole number: 1.3 gives |1.3
    // - 2| = 0.7, 2.2 gives 0.2 and -0.4 gives 0.4.
    return absOf(t - floorOf(linear(t, 0.5, 0.5)) * 2.0);
}

struct Point2 {
    Expr u, v;
};

// The mirror by the line in direction (dx, dy) of the points on its positive side.
Point2 mirrorBeyond(const Point2& p, double dx, double dy)
{
    // The signed distance from the line through the origin, which holds only if (dx, dy) has
    // length 1. Clamping it at 0 leaves points on the negative side alone; the others move by
    // twice the distance. With direction (1, 0), the point (3, 2) goes to (3, -2).
    const Expr cross = p.v * dx - p.u * dy;
    const Expr side = maxOf(cross, zeroLike(cross));
    return {p.u + side * (2 * dy), p.v - side * (2 * dx)};
}

// The point less its nearest point of the hexagonal lattice.
Point2 hexagonReduce(const Point2& p)
{
    const double sqrt3 = std::numbers::sqrt3;
    // Lattice coordinates for the steps (1.5, sqrt3 / 2) and (0, sqrt3), both of length sqrt3 and
    // 60 degrees apart.
    const Expr i = p.u * (1 / 1.5), j = p.v * (1 / sqrt3) - i * 0.5;
    const Expr i0 = floorOf(i), j0 = floorOf(j);
    // The short diagonal splits a lattice cell into two equilateral triangles, and the nearest
    // lattice point is a corner of the one that holds the point. This picks the corner that
    // belongs to one triangle only; the loop tries the two they share.
    const Expr lowerTriangle = lessThan((i - i0) + (j - j0), 1.0);
    const auto offset = [&](const Expr& li, const Expr& lj) {
        return Point2{p.u - li * 1.5, p.v - (lj + li * 0.5) * sqrt3};
    };
    const Point2 first = [&] {
        const Point2 lower = offset(i0, j0), high = offset(i0 + 1.0, j0 + 1.0);
        return Point2{choose(lowerTriangle, lower.u, high.u), choose(lowerTriangle, lower.v, high.v)};
    }();
    Point2 best = first;
    Expr bestDistance = first.u * first.u + first.v * first.v;
    // For (1.6, 0.9), i0 = 1 and j0 = -1, and the fractions add up to about 1.05, so the first
    // candidate is the high corner, at squared distance 2.65. The corner (i0, j0 + 1) then wins
    // with the remainder (0.1, 0.034).
    for (const auto& [di, dj] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}}) {
        const Point2 c = offset(i0 + di, j0 + dj);
        const Expr d = c.u * c.u + c.v * c.v;
        const Expr nearer = less(d, bestDistance);
        best = {choose(nearer, c.u, best.u), choose(nearer, c.v, best.v)};
        bestDistance = minOf(d, bestDistance);
    }
    return best;
}

enum class Kind { Triangle, Eightfold, SixfoldReflected, Perspective };

const ci::Point kCorners[4] = {{1000, 750}, {3000, 750}, {2800, 2250}, {1200, 2250}}; // BL, BR, TR, TL

// The picture's index image for vips_mapim: for each output pixel (rows top
// first) the coordinate the tiling reads, in the picture grown by a pixel.
Expr coordinateMap(Chain& chain, Kind kind)
{
    const Expr xyz{&chain, chain([](VipsImage** out) { return vips_xyz(out, kW, kH, nullptr); })};
    // Samples at pixel centres and turns y upward: row 0 becomes 2999.5 and row 2999 becomes 0.5.
    const Expr x = band(xyz, 0) + 0.5, y = linear(band(xyz, 1), -1, kH - 0.5); // Core Image space
    Expr sx, sy;
    if (kind == Kind::Perspective) {
        // Dereferenced without a test, so kCorners must stay a quadrilateral that can be mapped to
        // the unit square.
        const ci::ProjectiveMap m = *ci::ProjectiveMap::toUnitSquareFrom(kCorners);
        const Expr w = x * m.m[6] + y * m.m[7] + m.m[8];
        const Expr u = (x * m.m[0] + y * m.m[1] + m.m[2]) / w, v = (x * m.m[3] + y * m.m[4] + m.m[5]) / w;
        // The fraction repeats the unit square over the plane: u = 1.25 reads at 0.25, which is x
        // = 1000.
        sx = (u - floorOf(u)) * double(kW);
        sy = (v - floorOf(v)) * double(kH);
    } else {
        const double c = std::cos(kAngle), s = std::sin(kAngle);
        const Expr dx = x + (-kCx), dy = y + (-kCy);
        // Turns by the negative angle and divides by the width, so the folds work in units of one
        // tile width around the origin. The lines that set sx and sy below undo exactly this.
        Point2 p{(dx * c + dy * s) * (1 / kWidth), (dy * c - dx * s) * (1 / kWidth)};
        const double sqrt3 = std::numbers::sqrt3;
        if (kind == Kind::Eightfold) {
            const Expr a = mirrorFold(p.u), b = mirrorFold(p.v);
            // Ordering the two folded coordinates mirrors across the diagonal: (1.3, -0.4) folds
            // to (0.7, 0.4), and so would (-0.4, 1.3).
            p = {maxOf(a, b), minOf(a, b)};
        } else {
            p = hexagonReduce(p);
            if (kind == Kind::Triangle) {
                p.v = absOf(p.v);
                // After the absolute value the direction lies between 0 and 180 degrees. The inner
                // mirror, at 120 degrees, brings it to at most 120, and the outer one, at 60, to
                // at most 60. Swapped, a point at 150 degrees would end at -30, outside the
                // triangle.
                p = mirrorBeyond(mirrorBeyond(p, -0.5, sqrt3 / 2), 0.5, sqrt3 / 2);
            } else {
                p.u = absOf(p.u);
                // Starts from -90 to 90 degrees; the mirrors at 30 and 150 degrees leave -30 to
                // 30. The point (0, -1), for example, ends at (0.866, 0.5).
                p = mirrorBeyond(mirrorBeyond(p, sqrt3 / 2, 0.5), -sqrt3 / 2, 0.5);
            }
        }
        sx = (p.u * (kWidth * c) - p.v * (kWidth * s)) + kCx;
        sy = (p.u * (kWidth * s) + p.v * (kWidth * c)) + kCy;
    }
    // Pixel centres at whole numbers, rows from the top, one pixel of margin.
    const Expr index = join(sx + 0.5, linear(sy, -1, kH + 0.5));
    return index.then([&](VipsImage** out) { return vips_cast(index.image, out, VIPS_FORMAT_FLOAT, nullptr); });
}

VipsImage* theirPicture(Chain& chain)
{
    VipsImage* raw = chain([](VipsImage** out) {
        *out = vips_image_new_from_memory(pictureBytes().data(), pictureBytes().size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
        // The constructor returns a pointer, while the chain's steps report 0 for success, so the
        // result is translated.
        return *out ? 0 : -1;
    });
    return chain([raw](VipsImage** out) {
        // The margin wraps round: the left one holds the picture's last column. A read just past
        // an edge therefore blends with the opposite edge, as neighbouring repeats do.
        return vips_embed(raw, out, 1, 1, kW + 2, kH + 2, "extend", VIPS_EXTEND_REPEAT, nullptr);
    });
}

VipsImage* sampled(Chain& chain, VipsImage* index)
{
    VipsImage* in = theirPicture(chain);
    if (!in || !index)
        return nullptr;
    return chain([&](VipsImage** out) {
        return vips_mapim(in, out, index, "interpolate", vips_interpolate_bilinear_static(), "premultiplied", TRUE,
                          nullptr);
    });
}

VipsImage* theirs(Chain& chain, Kind kind)
{
    return sampled(chain, coordinateMap(chain, kind).image);
}

ci::Image ours(Kind kind)
{
    ci::ValueMap inputs{{"inputImage", ourPicture()}};
    const char* name = "CIPerspectiveTile";
    if (kind == Kind::Perspective) {
        inputs["inputBottomLeft"] = ci::Vector(kCorners[0].x, kCorners[0].y);
        inputs["inputBottomRight"] = ci::Vector(kCorners[1].x, kCorners[1].y);
        inputs["inputTopRight"] = ci::Vector(kCorners[2].x, kCorners[2].y);
        inputs["inputTopLeft"] = ci::Vector(kCorners[3].x, kCorners[3].y);
    } else {
        name = kind == Kind::Triangle ? "CITriangleTile"
             : kind == Kind::Eightfold ? "CIEightfoldReflectedTile"
                                       : "CISixfoldReflectedTile";
        inputs["inputCenter"] = ci::Vector(kCx, kCy);
        inputs["inputWidth"] = kWidth;
        inputs["inputAngle"] = kAngle;
    }
    return applyFilter(name, inputs);
}

// The largest difference in 255ths; negative when libvips failed.
int worstDifference(Kind kind)
{
    // Renders our result on the same number of threads as the benchmark, then hands it with the
    // libvips image to the comparison. None of this falls in a timed loop.
    std::vector<std::uint8_t> a(std::size_t(kW) * kH * 4);
    tbb::task_arena arena(kThreads);
    arena.execute([&] { ci::Context().render(ours(kind), a.data(), kW * 4, kBounds, ci::PixelFormat::RGBA8); });
    Chain chain;
    VipsImage* out = theirs(chain, kind);
    return zvbench::largestDifference(a, out);
}

const std::pair<const char*, Kind> kKinds[] = {{"Triangle", Kind::Triangle},
                                               {"Eightfold", Kind::Eightfold},
                                               {"SixfoldReflected", Kind::SixfoldReflected},
                                               {"Perspective", Kind::Perspective}};

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (const auto& [name, kind] : kKinds) {
        // A copy for the lambdas to capture by value, since they run after this loop has ended.
        const Kind k = kind;
        list.push_back({name, [k](benchmark::State& s) { renderOurs(s, [k] { return ours(k); }, kBounds); },
                        [k](benchmark::State& s) {
                            const int worst = worstDifference(k);
                            // A difference of 1 is let through as rounding; a failed pipeline or a
                            // larger difference ends the case with an error before libvips is
                            // timed.
                            if (worst < 0 || worst > 1) {
                                s.SkipWithError(("ours and libvips differ by " + std::to_string(worst) + "/255").c_str());
                                return;
                            }
                            zvbench::VipsResult last;
                            zvbench::runVipsPipeline(s, [k](Chain& chain) { return theirs(chain, k); }, last);
                            s.counters["MP/s"] = megapixelRate(double(kW) * kH);
                        }});
    }
    return list;
}

// libvips's sampling alone: vips_mapim over the map made and kept beforehand.
std::vector<std::pair<std::string, BenchmarkRun>> samplingOnly()
{
    std::vector<std::pair<std::string, BenchmarkRun>> runs;
    for (const auto& [name, kind] : kKinds) {
        const Kind k = kind;
        runs.emplace_back("MapimOnly/" + std::string(name), [k](benchmark::State& s) {
            std::vector<float> index;
            {
                // The inner scope ends the chain that made the map before timing starts, so only
                // the plain floats in index remain.
                Chain chain;
                const Expr map = coordinateMap(chain, k);
                std::size_t length = 0;
                void* memory = map.image ? vips_image_write_to_memory(map.image, &length) : nullptr;
                if (!memory) {
                    s.SkipWithError(vips_error_buffer());
                    return;
                }
                // Reading the bytes as floats relies on the cast at the end of coordinateMap. The
                // map holds 4000 * 3000 * 2 = 24 million floats, x and y interleaved.
                index.assign(static_cast<float*>(memory), static_cast<float*>(memory) + length / sizeof(float));
                // libvips allocated this buffer with GLib, so it goes back through g_free once
                // copied.
                g_free(memory);
            }
            zvbench::VipsResult last;
            zvbench::runVipsPipeline(s, [&index](Chain& chain) {
                // The image points into index without copying it, so the vector has to outlive the
                // pipeline run; it does, as a local of the enclosing lambda.
                VipsImage* map = chain([&](VipsImage** out) {
                    *out = vips_image_new_from_memory(index.data(), index.size() * sizeof(float), kW, kH, 2,
                                                      VIPS_FORMAT_FLOAT);
                    return *out ? 0 : -1;
                });
                return sampled(chain, map);
            }, last);
            s.counters["MP/s"] = megapixelRate(double(kW) * kH);
        });
    }
    return runs;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), bench::samplingOnly());
}
