// Tiled correlation by fast Fourier transforms (overlap-save). Each tile of
// n x n source pixels gives (n - 2 reach)^2 output pixels. The four channels
// go as two complex images (red + i green, blue + i alpha): the kernel is
// real, so each half of a product's inverse is its own channel's result.
// Transforms are radix 2 and run a strip of kStrip columns (or rows) at
// once, one lane a column, so every butterfly is whole vectors and a strip
// stays in cache through all its stages.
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

#ifndef ZV_CI_CONVOLUTION_FFT_SHARED
#define ZV_CI_CONVOLUTION_FFT_SHARED
namespace ci::convolution::fft {
namespace {

// Columns (or rows) one strip transforms at once: one cache line a row.
constexpr int kStrip = 16;
// Planes are padded past a power-of-two stride, which would put a strip's
// rows into few cache sets.
constexpr int kPad = 16;
// Tiles no larger than this: a tile's planes take 16 n^2 bytes.
constexpr int kLargestTile = 2048;
// Floats of planes a batch of tiles in flight may take.
constexpr std::size_t kBatchFloats = std::size_t(1) << 23;

struct Plan {
    int n = 0;
    std::vector<float> twiddleRe;  // exp(-2 pi i k / n), k < n / 2
    std::vector<float> twiddleIm;

    explicit Plan(int size) : n(size), twiddleRe(std::size_t(size / 2)), twiddleIm(std::size_t(size / 2))
    {
        for (int k = 0; k < n / 2; ++k) {
            const double angle = -2 * std::numbers::pi * k / n;
            twiddleRe[std::size_t(k)] = float(std::cos(angle));
            twiddleIm[std::size_t(k)] = float(std::sin(angle));
        }
    }
};

struct Tiling {
    int n = 0;
    int valid = 0; // output pixels a tile gives along each axis
    int tilesX = 0;
    int tilesY = 0;
    double cost = HUGE_VAL; // in multiply-adds, roughly
};

Tiling tilingFor(int width, int height, int reach)
{
    Tiling best;
    for (int n = 32; n <= kLargestTile; n *= 2) {
        const int valid = n - 2 * reach;
        if (valid < kStrip)
            continue;
        Tiling t{n, valid, (width + valid - 1) / valid, (height + valid - 1) / valid};
        int log2n = 0;
        while ((1 << log2n) < n)
            ++log2n;
        // Four transforms of n^2 points a tile (two complex images there
        // and back), each 2.5 n^2 log2(n^2) multiply-adds, plus the copies.
        t.cost = double(t.tilesX) * t.tilesY * double(n) * n * (20.0 * log2n + 24);
        if (t.cost < best.cost)
            best = t;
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

// Radix-2 transforms over a strip: n rows of kStrip independent points.
// Forward by decimation in frequency (natural order in, bit-reversed out),
// inverse (unscaled) by decimation in time (bit-reversed in, natural out),
// so that neither ever reorders: the spectrum is used in bit-reversed
// order, the kernel's made the same way.
void forwardStrip(float* HWY_RESTRICT re, float* HWY_RESTRICT im, const Plan& plan)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const int n = plan.n;
    for (int half = n / 2, step = 1; half >= 1; half /= 2, step *= 2) {
        for (int i = 0; i < n; i += 2 * half)
            for (int k = 0; k < half; ++k) {
                const auto wr = hn::Set(d, plan.twiddleRe[std::size_t(k * step)]);
                const auto wi = hn::Set(d, plan.twiddleIm[std::size_t(k * step)]);
                float* ar = re + std::size_t(i + k) * kStrip;
                float* ai = im + std::size_t(i + k) * kStrip;
                float* br = ar + std::size_t(half) * kStrip;
                float* bi = ai + std::size_t(half) * kStrip;
                for (std::size_t c = 0; c < kStrip; c += lanes) {
                    const auto yr = hn::Load(d, ar + c), yi = hn::Load(d, ai + c);
                    const auto xr = hn::Load(d, br + c), xi = hn::Load(d, bi + c);
                    hn::Store(hn::Add(yr, xr), d, ar + c);
                    hn::Store(hn::Add(yi, xi), d, ai + c);
                    const auto dr = hn::Sub(yr, xr), di = hn::Sub(yi, xi);
                    hn::Store(hn::MulSub(dr, wr, hn::Mul(di, wi)), d, br + c);
                    hn::Store(hn::MulAdd(dr, wi, hn::Mul(di, wr)), d, bi + c);
                }
            }
    }
}

void inverseStrip(float* HWY_RESTRICT re, float* HWY_RESTRICT im, const Plan& plan)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const int n = plan.n;
    for (int half = 1, step = n / 2; half < n; half *= 2, step /= 2) {
        for (int i = 0; i < n; i += 2 * half)
            for (int k = 0; k < half; ++k) {
                const auto wr = hn::Set(d, plan.twiddleRe[std::size_t(k * step)]);
                const auto wi = hn::Set(d, -plan.twiddleIm[std::size_t(k * step)]);
                float* ar = re + std::size_t(i + k) * kStrip;
                float* ai = im + std::size_t(i + k) * kStrip;
                float* br = ar + std::size_t(half) * kStrip;
                float* bi = ai + std::size_t(half) * kStrip;
                for (std::size_t c = 0; c < kStrip; c += lanes) {
                    const auto xr = hn::Load(d, br + c), xi = hn::Load(d, bi + c);
                    const auto tr = hn::MulSub(xr, wr, hn::Mul(xi, wi));
                    const auto ti = hn::MulAdd(xr, wi, hn::Mul(xi, wr));
                    const auto yr = hn::Load(d, ar + c), yi = hn::Load(d, ai + c);
                    hn::Store(hn::Add(yr, tr), d, ar + c);
                    hn::Store(hn::Add(yi, ti), d, ai + c);
                    hn::Store(hn::Sub(yr, tr), d, br + c);
                    hn::Store(hn::Sub(yi, ti), d, bi + c);
                }
            }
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
// images, n rows of planeStride(n) floats each.
struct TilePlanes {
    float* channel[4];
};

struct Job {
    ConstFloatPixelRegion source;
    FloatPixelRegion destination;
    const Plan* plan = nullptr;
    int reach = 0;
    Tiling tiling;
    std::size_t stride = 0;
    const float* spectrum = nullptr; // n x n, transposed, bit-reversed, scaled by 1 / n^2
};

// Down the tile's columns x0 .. x0 + kStrip: the source transformed, into
// the planes (rows in bit-reversed order).
void forwardColumns(const Job& job, const TilePlanes& planes, int tile, int x0)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const Plan& plan = *job.plan;
    const int n = plan.n;
    const ConstFloatPixelRegion& s = job.source;
    const int tx = tile % job.tiling.tilesX, ty = tile / job.tiling.tilesX;
    const int sx0 = job.destination.x + tx * job.tiling.valid - job.reach + x0;
    const int sy0 = job.destination.y + ty * job.tiling.valid - job.reach;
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
    const Plan& plan = *job.plan;
    const int n = plan.n;
    StripBuffers strip(n);
    for (int p = 0; p < 4; ++p)
        planeToStrip(planes.channel[p], job.stride, y0, 0, n, strip.channel[p]);
    forwardStrip(strip.channel[0], strip.channel[1], plan);
    forwardStrip(strip.channel[2], strip.channel[3], plan);
    for (int x = 0; x < n; ++x) {
        const float* h = job.spectrum + std::size_t(x) * std::size_t(n) + std::size_t(y0);
        for (int p = 0; p < 4; ++p) {
            float* v = strip.channel[p] + std::size_t(x) * kStrip;
            for (std::size_t c = 0; c < kStrip; c += lanes)
                hn::Store(hn::Mul(hn::Load(d, v + c), hn::LoadU(d, h + c)), d, v + c);
        }
    }
    inverseStrip(strip.channel[0], strip.channel[1], plan);
    inverseStrip(strip.channel[2], strip.channel[3], plan);
    const int first = job.reach / 8 * 8;
    const int end = std::min(n, (job.reach + job.tiling.valid + 7) / 8 * 8);
    for (int p = 0; p < 4; ++p)
        stripToPlane(strip.channel[p], planes.channel[p], job.stride, y0, first, end);
}

// Down the output columns x0 .. x0 + kStrip of the tile: transformed back,
// the valid rows written to the destination.
void inverseColumns(const Job& job, const TilePlanes& planes, int tile, int x0)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const Plan& plan = *job.plan;
    const int n = plan.n;
    const FloatPixelRegion& out = job.destination;
    const int tx = tile % job.tiling.tilesX, ty = tile / job.tiling.tilesX;
    const int ox = out.x + tx * job.tiling.valid + (x0 - job.reach);
    const int columns = std::min({kStrip, out.x + out.width - ox, job.reach + job.tiling.valid - x0});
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
    for (int y = job.reach; y < job.reach + job.tiling.valid; ++y) {
        const int oy = out.y + ty * job.tiling.valid + (y - job.reach);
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
// transforms' bit-reversed order and scaled by 1 / n^2. Real, as the kernel
// is symmetric about its centre.
ScratchBuffer kernelSpectrum(const Plan& plan, const float* kernel, int reach)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const int n = plan.n;
    const std::size_t stride = planeStride(n);
    const int side = 2 * reach + 1;
    ScratchBuffer re(std::size_t(n) * stride), im(std::size_t(n) * stride);
    ScratchBuffer spectrum(std::size_t(n) * std::size_t(n));
    // The tap at offset i sits at i mod n.
    const auto offset = [n](int index) { return index < n / 2 ? index : index - n; };
    tbb::parallel_for(tbb::blocked_range<int>(0, n / kStrip), [&](const tbb::blocked_range<int>& strips) {
        StripBuffers strip(n);
        for (int s = strips.begin(); s < strips.end(); ++s) {
            const int x0 = s * kStrip;
            for (int y = 0; y < n; ++y) {
                const int j = offset(y);
                for (int c = 0; c < kStrip; ++c) {
                    const int i = offset(x0 + c);
                    const bool inside = std::abs(i) <= reach && std::abs(j) <= reach;
                    strip.channel[0][std::size_t(y) * kStrip + std::size_t(c)] =
                        inside ? kernel[std::size_t(j + reach) * std::size_t(side) + std::size_t(i + reach)] : 0.0f;
                    strip.channel[1][std::size_t(y) * kStrip + std::size_t(c)] = 0.0f;
                }
            }
            forwardStrip(strip.channel[0], strip.channel[1], plan);
            for (int y = 0; y < n; ++y)
                for (int p = 0; p < 2; ++p) {
                    float* to = (p == 0 ? re : im).data() + std::size_t(y) * stride + std::size_t(x0);
                    for (std::size_t c = 0; c < kStrip; c += lanes)
                        hn::Store(hn::Load(d, strip.channel[p] + std::size_t(y) * kStrip + c), d, to + c);
                }
        }
    });
    const float scale = 1.0f / (float(n) * float(n));
    tbb::parallel_for(tbb::blocked_range<int>(0, n / kStrip), [&](const tbb::blocked_range<int>& strips) {
        StripBuffers strip(n);
        for (int s = strips.begin(); s < strips.end(); ++s) {
            const int y0 = s * kStrip;
            planeToStrip(re.data(), stride, y0, 0, n, strip.channel[0]);
            planeToStrip(im.data(), stride, y0, 0, n, strip.channel[1]);
            forwardStrip(strip.channel[0], strip.channel[1], plan);
            for (int x = 0; x < n; ++x)
                for (int w = 0; w < kStrip; ++w)
                    spectrum.data()[std::size_t(x) * std::size_t(n) + std::size_t(y0 + w)] =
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
    const Plan plan(job.tiling.n);
    job.plan = &plan;
    const int n = plan.n;
    job.stride = planeStride(n);
    const ScratchBuffer spectrum = kernelSpectrum(plan, kernel, reach);
    job.spectrum = spectrum.data();

    const int tiles = job.tiling.tilesX * job.tiling.tilesY;
    const std::size_t tileFloats = 4 * std::size_t(n) * job.stride;
    const int batch = int(std::clamp<std::size_t>(kBatchFloats / tileFloats, 1, std::size_t(tiles)));
    ScratchBuffer storage(tileFloats * std::size_t(batch));
    std::vector<TilePlanes> planes(static_cast<std::size_t>(batch));
    for (int b = 0; b < batch; ++b)
        for (int p = 0; p < 4; ++p) {
            float* plane = storage.data() + std::size_t(b) * tileFloats + std::size_t(p) * std::size_t(n) * job.stride;
            planes[std::size_t(b)].channel[p] = plane;
            // The padding is read by the last output strip, never used.
            for (int y = 0; y < n; ++y)
                std::memset(plane + std::size_t(y) * job.stride + std::size_t(n), 0, kPad * sizeof(float));
        }
    const int strips = n / kStrip;
    const int outputStrips = (job.tiling.valid + kStrip - 1) / kStrip;
    for (int first = 0; first < tiles; first += batch) {
        const int count = std::min(batch, tiles - first);
        tbb::parallel_for(tbb::blocked_range<int>(0, count * strips), [&](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k < r.end(); ++k)
                forwardColumns(job, planes[std::size_t(k / strips)], first + k / strips, (k % strips) * kStrip);
        });
        tbb::parallel_for(tbb::blocked_range<int>(0, count * strips), [&](const tbb::blocked_range<int>& r) {
            for (int k = r.begin(); k < r.end(); ++k)
                filterRows(job, planes[std::size_t(k / strips)], (k % strips) * kStrip);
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
    const fft::Tiling tiling = fft::tilingFor(width, height, reach);
    if (tiling.n == 0)
        return false;
    // The kernel's spectrum costs about half a tile. A tap is a multiply-add
    // on four floats at a time, in runs that vectorise better than the
    // transforms: measured, one costs what 1.6 of the transforms' units do.
    const double spectrum = 0.5 * tiling.cost / (double(tiling.tilesX) * tiling.tilesY);
    return tiling.cost + spectrum < double(width) * height * double(taps) * 1.6;
}

} // namespace ci::convolution
#endif
