// Tiled correlation by fast Fourier transforms (overlap-save). Each tile of
// nx x ny source pixels gives (nx - 2 reach) x (ny - 2 reach) output pixels.
// The four channels go as two complex images (red + i green, blue + i
// alpha): the kernel is real, so each half of a product's inverse is its own
// channel's result. Tile sides are multiples of kStrip whose other factors
// are 2, 3 and 5, so that a tile fits the region closely; transforms go by
// stages of radix 4, 2, 3 and 5 and run a strip of kStrip columns (or rows)
// at once, one lane a column, so every butterfly is whole vectors and a
// strip stays in cache through all its stages.
//
// Compiled once per SIMD target; correlateByFFT picks the best one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ConvolutionFFT.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

// oneTBB first: Qt's keyword macros, which the engine's headers bring in,
// clash with its headers.
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "ci/ConvolutionFFT.h"
#include "ci/ConvolutionSupport.h"
#include "ci/ImageNode.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ranges>

#ifndef ZV_CI_CONVOLUTION_FFT_SHARED
#define ZV_CI_CONVOLUTION_FFT_SHARED
namespace ci::convolution::fft {
namespace {

// Columns (or rows) one strip transforms at once: one cache line a row.
constexpr int kStrip = 16;
// Planes are padded past their width, which at a power-of-two stride would
// put a strip's rows into few cache sets.
constexpr int kPad = 16;
// Tiles no longer than this along a side and no larger than this in all:
// a tile's planes take 16 nx ny bytes.
constexpr int kLongestSide = 4096;
constexpr std::size_t kLargestTile = std::size_t(2048) * 2048;
// Floats of planes a batch of tiles in flight may take.
constexpr std::size_t kBatchFloats = std::size_t(1) << 23;

// The stages of a transform of length n, outermost first: radix 4 while
// it divides, then 2, 3 and 5.
std::vector<int> radicesOf(int n)
{
    std::vector<int> radices;
    for (const int r : {4, 2, 3, 5})
        while (n % r == 0 && n > 1) {
            radices.push_back(r);
            n /= r;
        }
    return n == 1 ? radices : std::vector<int>{};
}

// What a stage costs a point, in the units of a radix-2 stage: its
// multiply-adds, roughly.
double stageCost(int radix) { return radix == 2 ? 1.0 : radix == 4 ? 2.0 : radix == 3 ? 1.9 : 2.8; }

double transformCost(int n)
{
    double cost = 0;
    for (const int r : radicesOf(n))
        cost += stageCost(r);
    return cost;
}

struct Plan {
    int n = 0;
    std::vector<int> radices;
    std::vector<float> twiddleRe; // exp(-2 pi i k / n), k < n
    std::vector<float> twiddleIm;

    explicit Plan(int size)
        : n(size), radices(radicesOf(size)), twiddleRe(std::size_t(size)), twiddleIm(std::size_t(size))
    {
        for (int k = 0; k < n; ++k) {
            const double angle = -2 * std::numbers::pi * k / n;
            twiddleRe[std::size_t(k)] = float(std::cos(angle));
            twiddleIm[std::size_t(k)] = float(std::sin(angle));
        }
    }
};

struct Tiling {
    int nx = 0; // the tile's width and height, in transform points
    int ny = 0;
    int validX = 0; // output pixels a tile gives along each axis
    int validY = 0;
    int tilesX = 0;
    int tilesY = 0;
    double cost = HUGE_VAL; // in multiply-adds, roughly
};

// Multiples of kStrip from 32 whose other factors are 2, 3 and 5, with what
// a transform of each costs a point.
struct FastLength {
    int n;
    double cost;
};

const std::vector<FastLength>& fastLengths()
{
    static const std::vector<FastLength> lengths = [] {
        std::vector<FastLength> made;
        for (int n = 2 * kStrip; n <= kLongestSide; n += kStrip)
            if (!radicesOf(n).empty())
                made.push_back({n, transformCost(n)});
        return made;
    }();
    return lengths;
}

Tiling tilingFor(int width, int height, int reach)
{
    Tiling best;
    for (const FastLength& x : fastLengths()) {
        const int validX = x.n - 2 * reach;
        if (validX < kStrip)
            continue;
        const int tilesX = (width + validX - 1) / validX;
        for (const FastLength& y : fastLengths()) {
            const int validY = y.n - 2 * reach;
            if (validY < kStrip)
                continue;
            if (std::size_t(x.n) * std::size_t(y.n) > kLargestTile)
                break;
            const int tilesY = (height + validY - 1) / validY;
            // Four transforms of a tile's points (two complex images there
            // and back), each 2.5 multiply-adds a point a radix-2 stage,
            // plus the copies.
            const double cost = double(tilesX) * tilesY * double(x.n) * y.n * (10.0 * (x.cost + y.cost) + 24);
            if (cost < best.cost)
                best = {x.n, y.n, validX, validY, tilesX, tilesY, cost};
        }
    }
    return best;
}

std::size_t planeStride(int n) { return std::size_t(n + kPad); }

} // namespace
} // namespace ci::convolution::fft
#endif

HWY_BEFORE_NAMESPACE();
namespace ci::convolution::fft::HWY_NAMESPACE {
namespace {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::CappedTag<float, kStrip>;

// Transforms over a strip: n rows of kStrip independent points. Forward by
// decimation in frequency (natural order in, digit-reversed out), inverse
// (unscaled) by decimation in time with the stages the other way round
// (digit-reversed in, natural out), so that neither ever reorders: the
// spectrum is used in digit-reversed order, the kernel's made the same way.
using V = hn::Vec<D>;

// Times -i going forward, +i going back.
template <bool Inverse>
HWY_INLINE void timesJ(V& re, V& im)
{
    const V r = re;
    if constexpr (Inverse) {
        re = hn::Neg(im);
        im = r;
    } else {
        re = im;
        im = hn::Neg(r);
    }
}

// x[p] = a + b and x[q] = a - b.
HWY_INLINE void sumAndDifference(V* xr, V* xi, int p, int q, V ar, V ai, V br, V bi)
{
    xr[p] = hn::Add(ar, br);
    xi[p] = hn::Add(ai, bi);
    xr[q] = hn::Sub(ar, br);
    xi[q] = hn::Sub(ai, bi);
}

// The R-point transform of x[0 .. R) in place, forward or (unscaled) back.
template <int R, bool Inverse>
HWY_INLINE void butterfly(V* xr, V* xi)
{
    const D d;
    if constexpr (R == 2) {
        sumAndDifference(xr, xi, 0, 1, xr[0], xi[0], xr[1], xi[1]);
    } else if constexpr (R == 4) {
        const V a0r = hn::Add(xr[0], xr[2]), a0i = hn::Add(xi[0], xi[2]);
        const V a1r = hn::Sub(xr[0], xr[2]), a1i = hn::Sub(xi[0], xi[2]);
        const V b0r = hn::Add(xr[1], xr[3]), b0i = hn::Add(xi[1], xi[3]);
        V b1r = hn::Sub(xr[1], xr[3]), b1i = hn::Sub(xi[1], xi[3]);
        timesJ<Inverse>(b1r, b1i);
        sumAndDifference(xr, xi, 0, 2, a0r, a0i, b0r, b0i);
        sumAndDifference(xr, xi, 1, 3, a1r, a1i, b1r, b1i);
    } else if constexpr (R == 3) {
        const V c = hn::Set(d, -0.5f), sn = hn::Set(d, float(std::numbers::sqrt3 / 2));
        const V sr = hn::Add(xr[1], xr[2]), si = hn::Add(xi[1], xi[2]);
        V dr = hn::Mul(hn::Sub(xr[1], xr[2]), sn), di = hn::Mul(hn::Sub(xi[1], xi[2]), sn);
        timesJ<Inverse>(dr, di);
        const V br = hn::MulAdd(sr, c, xr[0]), bi = hn::MulAdd(si, c, xi[0]);
        xr[0] = hn::Add(xr[0], sr);
        xi[0] = hn::Add(xi[0], si);
        sumAndDifference(xr, xi, 1, 2, br, bi, dr, di);
    } else {
        static_assert(R == 5);
        const V c1 = hn::Set(d, float(std::cos(2 * std::numbers::pi / 5)));
        const V c2 = hn::Set(d, float(std::cos(4 * std::numbers::pi / 5)));
        const V s1 = hn::Set(d, float(std::sin(2 * std::numbers::pi / 5)));
        const V s2 = hn::Set(d, float(std::sin(4 * std::numbers::pi / 5)));
        const V p1r = hn::Add(xr[1], xr[4]), p1i = hn::Add(xi[1], xi[4]);
        const V m1r = hn::Sub(xr[1], xr[4]), m1i = hn::Sub(xi[1], xi[4]);
        const V p2r = hn::Add(xr[2], xr[3]), p2i = hn::Add(xi[2], xi[3]);
        const V m2r = hn::Sub(xr[2], xr[3]), m2i = hn::Sub(xi[2], xi[3]);
        const V a1r = hn::MulAdd(p2r, c2, hn::MulAdd(p1r, c1, xr[0]));
        const V a1i = hn::MulAdd(p2i, c2, hn::MulAdd(p1i, c1, xi[0]));
        const V a2r = hn::MulAdd(p2r, c1, hn::MulAdd(p1r, c2, xr[0]));
        const V a2i = hn::MulAdd(p2i, c1, hn::MulAdd(p1i, c2, xi[0]));
        V b1r = hn::MulAdd(m2r, s2, hn::Mul(m1r, s1)), b1i = hn::MulAdd(m2i, s2, hn::Mul(m1i, s1));
        V b2r = hn::NegMulAdd(m2r, s1, hn::Mul(m1r, s2)), b2i = hn::NegMulAdd(m2i, s1, hn::Mul(m1i, s2));
        timesJ<Inverse>(b1r, b1i);
        timesJ<Inverse>(b2r, b2i);
        xr[0] = hn::Add(xr[0], hn::Add(p1r, p2r));
        xi[0] = hn::Add(xi[0], hn::Add(p1i, p2i));
        sumAndDifference(xr, xi, 1, 4, a1r, a1i, b1r, b1i);
        sumAndDifference(xr, xi, 2, 3, a2r, a2i, b2r, b2i);
    }
}

// One stage over blocks of `length` points: going forward, each group of R
// points a stride of length / R apart is transformed, then turned by its
// twiddles; going back, turned back first, then transformed.
template <int R, bool Inverse>
void stage(float* HWY_RESTRICT re, float* HWY_RESTRICT im, const Plan& plan, int length)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const int m = length / R;
    const int step = plan.n / length;
    for (int i = 0; i < plan.n; i += length)
        for (int k = 0; k < m; ++k) {
            V wr[R], wi[R];
            for (int p = 1; p < R; ++p) {
                const std::size_t t = std::size_t(p * k * step);
                wr[p] = hn::Set(d, plan.twiddleRe[t]);
                wi[p] = hn::Set(d, Inverse ? -plan.twiddleIm[t] : plan.twiddleIm[t]);
            }
            float* ar = re + std::size_t(i + k) * kStrip;
            float* ai = im + std::size_t(i + k) * kStrip;
            const std::size_t apart = std::size_t(m) * kStrip;
            for (std::size_t c = 0; c < kStrip; c += lanes) {
                V xr[R], xi[R];
                for (int p = 0; p < R; ++p) {
                    xr[p] = hn::Load(d, ar + std::size_t(p) * apart + c);
                    xi[p] = hn::Load(d, ai + std::size_t(p) * apart + c);
                }
                const auto turn = [&] {
                    for (int p = 1; p < R; ++p) {
                        const V r = xr[p];
                        xr[p] = hn::MulSub(r, wr[p], hn::Mul(xi[p], wi[p]));
                        xi[p] = hn::MulAdd(r, wi[p], hn::Mul(xi[p], wr[p]));
                    }
                };
                if constexpr (Inverse)
                    turn();
                butterfly<R, Inverse>(xr, xi);
                if constexpr (!Inverse)
                    turn();
                for (int p = 0; p < R; ++p) {
                    hn::Store(xr[p], d, ar + std::size_t(p) * apart + c);
                    hn::Store(xi[p], d, ai + std::size_t(p) * apart + c);
                }
            }
        }
}

template <bool Inverse>
void runStage(float* re, float* im, const Plan& plan, int radix, int length)
{
    switch (radix) {
    case 2: stage<2, Inverse>(re, im, plan, length); break;
    case 3: stage<3, Inverse>(re, im, plan, length); break;
    case 4: stage<4, Inverse>(re, im, plan, length); break;
    default: stage<5, Inverse>(re, im, plan, length); break;
    }
}

void forwardStrip(float* HWY_RESTRICT re, float* HWY_RESTRICT im, const Plan& plan)
{
    int length = plan.n;
    for (const int radix : plan.radices) {
        runStage<false>(re, im, plan, radix, length);
        length /= radix;
    }
}

void inverseStrip(float* HWY_RESTRICT re, float* HWY_RESTRICT im, const Plan& plan)
{
    int length = 1;
    for (const int radix : plan.radices | std::views::reverse) {
        length *= radix;
        runStage<true>(re, im, plan, radix, length);
    }
}

// 8 x 8 blocks of floats turned over in registers where vectors hold 8.
using D8 = hn::CappedTag<float, 8>;

template <class D8T>
void transpose8(D8T d, const float* const from[8], float* const to[8])
{
#if HWY_TARGET != HWY_SCALAR
    if constexpr (hn::MaxLanes(D8T()) == 8) {
        const hn::Repartition<double, D8T> dd;
        hn::Vec<D8T> r[8];
        for (int i = 0; i < 8; ++i)
            r[i] = hn::LoadU(d, from[i]);
        hn::Vec<D8T> t[8];
        for (int i = 0; i < 4; ++i) {
            t[2 * i] = hn::InterleaveLower(d, r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = hn::InterleaveUpper(d, r[2 * i], r[2 * i + 1]);
        }
        const auto lower64 = [&](hn::Vec<D8T> a, hn::Vec<D8T> b) {
            return hn::BitCast(d, hn::InterleaveLower(dd, hn::BitCast(dd, a), hn::BitCast(dd, b)));
        };
        const auto upper64 = [&](hn::Vec<D8T> a, hn::Vec<D8T> b) {
            return hn::BitCast(d, hn::InterleaveUpper(dd, hn::BitCast(dd, a), hn::BitCast(dd, b)));
        };
        hn::Vec<D8T> u[8];
        for (int h = 0; h < 2; ++h) {
            u[4 * h + 0] = lower64(t[4 * h + 0], t[4 * h + 2]);
            u[4 * h + 1] = upper64(t[4 * h + 0], t[4 * h + 2]);
            u[4 * h + 2] = lower64(t[4 * h + 1], t[4 * h + 3]);
            u[4 * h + 3] = upper64(t[4 * h + 1], t[4 * h + 3]);
        }
        for (int j = 0; j < 4; ++j) {
            hn::StoreU(hn::ConcatLowerLower(d, u[4 + j], u[j]), d, to[j]);
            hn::StoreU(hn::ConcatUpperUpper(d, u[4 + j], u[j]), d, to[4 + j]);
        }
        return;
    }
#endif
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            to[j][i] = from[i][j];
}

// Rows y0 .. y0 + kStrip of a plane, columns [x0, x1) (multiples of 8), into
// a strip's rows x, and back.
void planeToStrip(const float* plane, std::size_t stride, int y0, int x0, int x1, float* strip)
{
    const D8 d;
    for (int x = x0; x < x1; x += 8)
        for (int w = 0; w < kStrip; w += 8) {
            const float* from[8];
            float* to[8];
            for (int i = 0; i < 8; ++i) {
                from[i] = plane + std::size_t(y0 + w + i) * stride + std::size_t(x);
                to[i] = strip + std::size_t(x + i) * kStrip + std::size_t(w);
            }
            transpose8(d, from, to);
        }
}

void stripToPlane(const float* strip, float* plane, std::size_t stride, int y0, int x0, int x1)
{
    const D8 d;
    for (int x = x0; x < x1; x += 8)
        for (int w = 0; w < kStrip; w += 8) {
            const float* from[8];
            float* to[8];
            for (int i = 0; i < 8; ++i) {
                from[i] = strip + std::size_t(x + i) * kStrip + std::size_t(w);
                to[i] = plane + std::size_t(y0 + w + i) * stride + std::size_t(x);
            }
            transpose8(d, from, to);
        }
}

// A strip's working copy: four channels (two complex images) of n x kStrip.
struct StripBuffers {
    ScratchBuffer storage;
    float* channel[4];

    explicit StripBuffers(int n) : storage(std::size_t(4) * std::size_t(n) * kStrip)
    {
        for (int p = 0; p < 4; ++p)
            channel[p] = storage.data() + std::size_t(p) * std::size_t(n) * kStrip;
    }
};

// The planes of one tile: red, green, blue and alpha as two complex
// images, ny rows of planeStride(nx) floats each.
struct TilePlanes {
    float* channel[4];
};

struct Job {
    ConstFloatPixelRegion source;
    FloatPixelRegion destination;
    const Plan* planX = nullptr; // along the tile's rows
    const Plan* planY = nullptr; // down its columns
    int reach = 0;
    Tiling tiling;
    std::size_t stride = 0;
    const float* spectrum = nullptr; // nx rows of ny, digit-reversed, scaled by 1 / (nx ny)
};

// Down the tile's columns x0 .. x0 + kStrip: the source transformed, into
// the planes (rows in digit-reversed order).
void forwardColumns(const Job& job, const TilePlanes& planes, int tile, int x0)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const Plan& plan = *job.planY;
    const int n = plan.n;
    const ConstFloatPixelRegion& s = job.source;
    const int tx = tile % job.tiling.tilesX, ty = tile / job.tiling.tilesX;
    const int sx0 = job.destination.x + tx * job.tiling.validX - job.reach + x0;
    const int sy0 = job.destination.y + ty * job.tiling.validY - job.reach;
    if (isEmpty(s) || sx0 >= s.x + s.width || sx0 + kStrip <= s.x || sy0 >= s.y + s.height || sy0 + n <= s.y) {
        for (int y = 0; y < n; ++y)
            for (int p = 0; p < 4; ++p)
                std::memset(planes.channel[p] + std::size_t(y) * job.stride + std::size_t(x0), 0, kStrip * sizeof(float));
        return;
    }
    const bool wholeRow = sx0 >= s.x && sx0 + kStrip <= s.x + s.width;
    StripBuffers strip(n);
    for (int y = 0; y < n; ++y) {
        const int sy = sy0 + y;
        const std::size_t at = std::size_t(y) * kStrip;
        if (sy < s.y || sy >= s.y + s.height) {
            for (int p = 0; p < 4; ++p)
                std::memset(strip.channel[p] + at, 0, kStrip * sizeof(float));
            continue;
        }
        if (wholeRow) {
            const float* from = s.pixelAt(sx0, sy);
            for (std::size_t c = 0; c < kStrip; c += lanes) {
                hn::Vec<D> r, g, b, a;
                hn::LoadInterleaved4(d, from + 4 * c, r, g, b, a);
                hn::Store(r, d, strip.channel[0] + at + c);
                hn::Store(g, d, strip.channel[1] + at + c);
                hn::Store(b, d, strip.channel[2] + at + c);
                hn::Store(a, d, strip.channel[3] + at + c);
            }
            continue;
        }
        for (int c = 0; c < kStrip; ++c) {
            const int sx = sx0 + c;
            const bool inside = sx >= s.x && sx < s.x + s.width;
            const float* from = inside ? s.pixelAt(sx, sy) : nullptr;
            for (int p = 0; p < 4; ++p)
                strip.channel[p][at + std::size_t(c)] = inside ? from[p] : 0.0f;
        }
    }
    forwardStrip(strip.channel[0], strip.channel[1], plan);
    forwardStrip(strip.channel[2], strip.channel[3], plan);
    for (int y = 0; y < n; ++y)
        for (int p = 0; p < 4; ++p) {
            const float* from = strip.channel[p] + std::size_t(y) * kStrip;
            float* to = planes.channel[p] + std::size_t(y) * job.stride + std::size_t(x0);
            for (std::size_t c = 0; c < kStrip; c += lanes)
                hn::Store(hn::Load(d, from + c), d, to + c);
        }
}

// Along the tile's rows y0 .. y0 + kStrip: transformed, multiplied by the
// kernel's spectrum and transformed back; the columns the output needs go
// back into the planes.
void filterRows(const Job& job, const TilePlanes& planes, int y0)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const Plan& plan = *job.planX;
    const int n = plan.n;
    StripBuffers strip(n);
    for (int p = 0; p < 4; ++p)
        planeToStrip(planes.channel[p], job.stride, y0, 0, n, strip.channel[p]);
    forwardStrip(strip.channel[0], strip.channel[1], plan);
    forwardStrip(strip.channel[2], strip.channel[3], plan);
    const std::size_t columnLength = std::size_t(job.planY->n);
    for (int x = 0; x < n; ++x) {
        const float* h = job.spectrum + std::size_t(x) * columnLength + std::size_t(y0);
        for (int p = 0; p < 4; ++p) {
            float* v = strip.channel[p] + std::size_t(x) * kStrip;
            for (std::size_t c = 0; c < kStrip; c += lanes)
                hn::Store(hn::Mul(hn::Load(d, v + c), hn::LoadU(d, h + c)), d, v + c);
        }
    }
    inverseStrip(strip.channel[0], strip.channel[1], plan);
    inverseStrip(strip.channel[2], strip.channel[3], plan);
    const int first = job.reach / 8 * 8;
    const int end = std::min(n, (job.reach + job.tiling.validX + 7) / 8 * 8);
    for (int p = 0; p < 4; ++p)
        stripToPlane(strip.channel[p], planes.channel[p], job.stride, y0, first, end);
}

// Down the output columns x0 .. x0 + kStrip of the tile: transformed back,
// the valid rows written to the destination.
void inverseColumns(const Job& job, const TilePlanes& planes, int tile, int x0)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const Plan& plan = *job.planY;
    const int n = plan.n;
    const FloatPixelRegion& out = job.destination;
    const int tx = tile % job.tiling.tilesX, ty = tile / job.tiling.tilesX;
    const int ox = out.x + tx * job.tiling.validX + (x0 - job.reach);
    const int columns = std::min({kStrip, out.x + out.width - ox, job.reach + job.tiling.validX - x0});
    if (columns <= 0)
        return;
    StripBuffers strip(n);
    for (int y = 0; y < n; ++y)
        for (int p = 0; p < 4; ++p) {
            const float* from = planes.channel[p] + std::size_t(y) * job.stride + std::size_t(x0);
            float* to = strip.channel[p] + std::size_t(y) * kStrip;
            for (std::size_t c = 0; c < kStrip; c += lanes)
                hn::Store(hn::LoadU(d, from + c), d, to + c);
        }
    inverseStrip(strip.channel[0], strip.channel[1], plan);
    inverseStrip(strip.channel[2], strip.channel[3], plan);
    for (int y = job.reach; y < job.reach + job.tiling.validY; ++y) {
        const int oy = out.y + ty * job.tiling.validY + (y - job.reach);
        if (oy >= out.y + out.height)
            break;
        const std::size_t at = std::size_t(y) * kStrip;
        float* to = out.pixelAt(ox, oy);
        if (columns == kStrip) {
            for (std::size_t c = 0; c < kStrip; c += lanes)
                hn::StoreInterleaved4(hn::Load(d, strip.channel[0] + at + c), hn::Load(d, strip.channel[1] + at + c),
                    hn::Load(d, strip.channel[2] + at + c), hn::Load(d, strip.channel[3] + at + c), d, to + 4 * c);
            continue;
        }
        for (int c = 0; c < columns; ++c)
            for (int p = 0; p < 4; ++p)
                to[4 * c + p] = strip.channel[p][at + std::size_t(c)];
    }
}

// The kernel's spectrum as filterRows reads it: transposed, in the
// transforms' digit-reversed order and scaled by 1 / (nx ny). Real, as the
// kernel is symmetric about its centre.
ScratchBuffer kernelSpectrum(const Plan& planX, const Plan& planY, const float* kernel, int reach)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const int nx = planX.n, ny = planY.n;
    const std::size_t stride = planeStride(nx);
    const int side = 2 * reach + 1;
    ScratchBuffer re(std::size_t(ny) * stride), im(std::size_t(ny) * stride);
    ScratchBuffer spectrum(std::size_t(nx) * std::size_t(ny));
    // The tap at offset i sits at i mod n.
    const auto offset = [](int index, int n) { return index < n / 2 ? index : index - n; };
    tbb::parallel_for(tbb::blocked_range<int>(0, nx / kStrip), [&](const tbb::blocked_range<int>& strips) {
        StripBuffers strip(ny);
        for (int s = strips.begin(); s < strips.end(); ++s) {
            const int x0 = s * kStrip;
            // Most columns miss the kernel: their transform is zero.
            bool any = false;
            for (int c = 0; c < kStrip; ++c)
                any = any || std::abs(offset(x0 + c, nx)) <= reach;
            if (!any) {
                for (int y = 0; y < ny; ++y) {
                    std::memset(re.data() + std::size_t(y) * stride + std::size_t(x0), 0, kStrip * sizeof(float));
                    std::memset(im.data() + std::size_t(y) * stride + std::size_t(x0), 0, kStrip * sizeof(float));
                }
                continue;
            }
            for (int y = 0; y < ny; ++y) {
                const int j = offset(y, ny);
                for (int c = 0; c < kStrip; ++c) {
                    const int i = offset(x0 + c, nx);
                    const bool inside = std::abs(i) <= reach && std::abs(j) <= reach;
                    strip.channel[0][std::size_t(y) * kStrip + std::size_t(c)] =
                        inside ? kernel[std::size_t(j + reach) * std::size_t(side) + std::size_t(i + reach)] : 0.0f;
                    strip.channel[1][std::size_t(y) * kStrip + std::size_t(c)] = 0.0f;
                }
            }
            forwardStrip(strip.channel[0], strip.channel[1], planY);
            for (int y = 0; y < ny; ++y)
                for (int p = 0; p < 2; ++p) {
                    float* to = (p == 0 ? re : im).data() + std::size_t(y) * stride + std::size_t(x0);
                    for (std::size_t c = 0; c < kStrip; c += lanes)
                        hn::Store(hn::Load(d, strip.channel[p] + std::size_t(y) * kStrip + c), d, to + c);
                }
        }
    });
    const float scale = 1.0f / (float(nx) * float(ny));
    tbb::parallel_for(tbb::blocked_range<int>(0, ny / kStrip), [&](const tbb::blocked_range<int>& strips) {
        StripBuffers strip(nx);
        for (int s = strips.begin(); s < strips.end(); ++s) {
            const int y0 = s * kStrip;
            planeToStrip(re.data(), stride, y0, 0, nx, strip.channel[0]);
            planeToStrip(im.data(), stride, y0, 0, nx, strip.channel[1]);
            forwardStrip(strip.channel[0], strip.channel[1], planX);
            for (int x = 0; x < nx; ++x)
                for (int w = 0; w < kStrip; ++w)
                    spectrum.data()[std::size_t(x) * std::size_t(ny) + std::size_t(y0 + w)] =
                        strip.channel[0][std::size_t(x) * kStrip + std::size_t(w)] * scale;
        }
    });
    return spectrum;
}

} // namespace

void CorrelateByFFT(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, const float* kernel,
    int reach)
{
    Job job;
    job.source = source;
    job.destination = destination;
    job.reach = reach;
    job.tiling = tilingFor(destination.width, destination.height, reach);
    const Plan planX(job.tiling.nx), planY(job.tiling.ny);
    job.planX = &planX;
    job.planY = &planY;
    const int nx = planX.n, ny = planY.n;
    job.stride = planeStride(nx);
    const ScratchBuffer spectrum = kernelSpectrum(planX, planY, kernel, reach);
    job.spectrum = spectrum.data();

    const int tiles = job.tiling.tilesX * job.tiling.tilesY;
    const std::size_t planeFloats = std::size_t(ny) * job.stride;
    const std::size_t tileFloats = 4 * planeFloats;
    const int batch = int(std::clamp<std::size_t>(kBatchFloats / tileFloats, 1, std::size_t(tiles)));
    ScratchBuffer storage(tileFloats * std::size_t(batch));
    std::vector<TilePlanes> planes(static_cast<std::size_t>(batch));
    for (int b = 0; b < batch; ++b)
        for (int p = 0; p < 4; ++p) {
            float* plane = storage.data() + std::size_t(b) * tileFloats + std::size_t(p) * planeFloats;
            planes[std::size_t(b)].channel[p] = plane;
            // The padding is read by the last output strip, never used.
            for (int y = 0; y < ny; ++y)
                std::memset(plane + std::size_t(y) * job.stride + std::size_t(nx), 0, kPad * sizeof(float));
        }
    const int columnStrips = nx / kStrip, rowStrips = ny / kStrip;
    const int outputStrips = (job.tiling.validX + kStrip - 1) / kStrip;
    for (int first = 0; first < tiles; first += batch) {
        const int count = std::min(batch, tiles - first);
        tbb::parallel_for(tbb::blocked_range<int>(0, count * columnStrips), [&](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k < r.end(); ++k)
                forwardColumns(job, planes[std::size_t(k / columnStrips)], first + k / columnStrips,
                    (k % columnStrips) * kStrip);
        });
        tbb::parallel_for(tbb::blocked_range<int>(0, count * rowStrips), [&](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k < r.end(); ++k)
                filterRows(job, planes[std::size_t(k / rowStrips)], (k % rowStrips) * kStrip);
        });
        tbb::parallel_for(tbb::blocked_range<int>(0, count * outputStrips), [&](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k < r.end(); ++k)
                inverseColumns(job, planes[std::size_t(k / outputStrips)], first + k / outputStrips,
                    job.reach + (k % outputStrips) * kStrip);
        });
    }
}

} // namespace ci::convolution::fft::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci::convolution {
namespace fft {
HWY_EXPORT(CorrelateByFFT);
} // namespace fft

void correlateByFFT(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination,
    const std::vector<float>& kernel, int reach)
{
    if (destination.width <= 0 || destination.height <= 0 || !destination.pixels)
        return;
    ZV_ASSERT(kernel.size() == std::size_t(2 * reach + 1) * std::size_t(2 * reach + 1), "Kernel of the wrong size");
    HWY_DYNAMIC_DISPATCH(fft::CorrelateByFFT)(source, destination, kernel.data(), reach);
}

bool fftIsCheaper(int width, int height, int reach, std::size_t taps)
{
    // No tile costs a pixel less than one of the shortest transforms.
    const fft::FastLength& shortest = fft::fastLengths().front();
    if (double(taps) * 1.6 < 10.0 * 2 * shortest.cost + 24)
        return false;
    const fft::Tiling tiling = fft::tilingFor(width, height, reach);
    if (tiling.nx == 0)
        return false;
    // The kernel's spectrum costs about a quarter of a tile. A tap is a multiply-add
    // on four floats at a time, in runs that vectorise better than the
    // transforms: measured, one costs what 1.6 of the transforms' units do.
    const double spectrum = 0.25 * tiling.cost / (double(tiling.tilesX) * tiling.tilesY);
    return tiling.cost + spectrum < double(width) * height * double(taps) * 1.6;
}

FFTTile fftTileFor(int width, int height, int reach)
{
    const fft::Tiling tiling = fft::tilingFor(width, height, reach);
    return {tiling.nx, tiling.ny};
}

} // namespace ci::convolution
#endif
