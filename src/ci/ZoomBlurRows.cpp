// Compiled once per SIMD target; the dispatchers at the end pick the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ZoomBlurRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ZoomBlurRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One pixel's four channels: a single vector but on a target narrower than
// four floats, where the loops over `c` take more.
using PixelTag = hn::CappedTag<float, 4>;

void ColumnSamples(const float* column, std::ptrdiff_t down, std::ptrdiff_t across, double position, double step,
    int first, int end, float* out)
{
    const PixelTag d;
    const auto half = hn::Set(d, 0.5f);
    int n = first;
#if HWY_TARGET != HWY_SCALAR
    const hn::CappedTag<float, 8> pair;
    if constexpr (hn::MaxLanes(pair) == 8) {
        // Two rays a vector, each lane computed as the loop below does.
        const hn::Half<decltype(pair)> one;
        const auto halves = hn::Set(pair, 0.5f);
        const auto both = [&](const float* p0, const float* p1) {
            return hn::Combine(pair, hn::LoadU(one, p1), hn::LoadU(one, p0));
        };
        // Two rays' samples, each lane computed as the loop below does.
        const auto samplePair = [&](int m, int r0, int r1, float fy0, float fy1) {
            const auto fy = hn::Combine(pair, hn::Set(one, fy1), hn::Set(one, fy0));
            const float* p0 = column + std::ptrdiff_t(r0) * down;
            const float* p1 = column + std::ptrdiff_t(r1) * down;
            auto top = both(p0, p1), bottom = both(p0 + down, p1 + down);
            if (across != 0) {
                top = hn::Mul(halves, hn::Add(top, both(p0 + across, p1 + across)));
                bottom = hn::Mul(halves, hn::Add(bottom, both(p0 + down + across, p1 + down + across)));
            }
            hn::StoreU(hn::MulAdd(fy, hn::Sub(bottom, top), top), pair, out + std::ptrdiff_t(m) * 4);
        };
        // The positions four rays at a time: position + n step, its whole
        // rows (all positive) and their fractions, as in scalars.
        const hn::CappedTag<double, 4> wide;
        if constexpr (hn::MaxLanes(wide) == 4) {
            const hn::Rebind<std::int32_t, decltype(wide)> whole;
            const hn::Rebind<float, decltype(wide)> fraction;
            const auto steps = hn::Set(wide, step), start = hn::Set(wide, position);
            alignas(32) std::int32_t rows[4];
            alignas(32) float fys[4];
            for (; n + 3 < end; n += 4) {
                const auto at = hn::MulAdd(hn::Iota(wide, double(n)), steps, start);
                const auto r = hn::DemoteTo(whole, at);
                hn::Store(r, whole, rows);
                hn::Store(hn::DemoteTo(fraction, hn::Sub(at, hn::PromoteTo(wide, r))), fraction, fys);
                samplePair(n, rows[0], rows[1], fys[0], fys[1]);
                samplePair(n + 2, rows[2], rows[3], fys[2], fys[3]);
            }
        }
        for (; n + 1 < end; n += 2) {
            const double at0 = position + n * step, at1 = position + (n + 1) * step;
            const int r0 = int(at0), r1 = int(at1);
            samplePair(n, r0, r1, float(at0 - r0), float(at1 - r1));
        }
    }
#endif
    for (; n < end; ++n) {
        const double at = position + n * step;
        const int r = int(at);
        const auto fy = hn::Set(d, float(at - r));
        for (std::size_t c = 0; c < 4; c += hn::Lanes(d)) {
            const float* p = column + std::ptrdiff_t(r) * down + c;
            auto top = hn::LoadU(d, p), bottom = hn::LoadU(d, p + down);
            if (across != 0) {
                top = hn::Mul(half, hn::Add(top, hn::LoadU(d, p + across)));
                bottom = hn::Mul(half, hn::Add(bottom, hn::LoadU(d, p + down + across)));
            }
            hn::StoreU(hn::MulAdd(fy, hn::Sub(bottom, top), top), d, out + std::ptrdiff_t(n) * 4 + c);
        }
    }
}

// A run of pixels of one row that take the same number of samples: sample n
// of every one lies on the same source row, at n's fraction f of the way,
// and one pixel on moves it by f along the row.
struct ZoomRun {
    static constexpr int kMostSamples = 40;
    int samples = 0;
    double along[kMostSamples]; // sample n's column position less the source's first, at the run's first pixel
    double step[kMostSamples];  // f, by which it moves a pixel on
    const float* rows[kMostSamples];
    float down[kMostSamples]; // the fraction of the way to the next row
};

// The columns at p lerped fy of the way to the row below.
template <class D>
hn::Vec<D> columnsDown(D d, const float* p, std::ptrdiff_t stride, hn::Vec<D> fy)
{
    const auto upper = hn::LoadU(d, p), lower = hn::LoadU(d, p + stride);
    return hn::MulAdd(fy, hn::Sub(lower, upper), upper);
}

// The run's samples for pixel `m` of it, each read from the two columns and
// rows about it; every pixel read lies inside.
void sampleRunPixel(const ZoomRun& run, std::ptrdiff_t stride, int m, float* out)
{
    const float mean = 1.0f / float(run.samples);
#if HWY_TARGET != HWY_SCALAR
    const hn::CappedTag<float, 8> pair;
    if constexpr (hn::MaxLanes(pair) == 8) {
        // Two pixels a vector: a column's left and right neighbours at once.
        alignas(32) static constexpr float kLeft[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        alignas(32) static constexpr float kTowardsRight[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
        const auto left = hn::Load(pair, kLeft), towardsRight = hn::Load(pair, kTowardsRight);
        auto sum = hn::Zero(pair);
        for (int n = 0; n < run.samples; ++n) {
            const double at = run.along[n] + m * run.step[n];
            const int i = int(at);
            const float* p = run.rows[n] + std::ptrdiff_t(i) * 4;
            const auto column = columnsDown(pair, p, stride, hn::Set(pair, run.down[n]));
            const auto across = hn::MulAdd(hn::Set(pair, float(at - i)), towardsRight, left);
            sum = hn::MulAdd(across, column, sum);
        }
        const hn::Half<decltype(pair)> pixel;
        const auto both = hn::Add(hn::LowerHalf(pixel, sum), hn::UpperHalf(pixel, sum));
        hn::StoreU(hn::Mul(both, hn::Set(pixel, mean)), pixel, out);
        return;
    }
#endif
    {
        const PixelTag d;
        constexpr std::size_t kVectors = 4 / hn::MaxLanes(d);
        hn::Vec<PixelTag> sum[kVectors];
        for (auto& part : sum)
            part = hn::Zero(d);
        for (int n = 0; n < run.samples; ++n) {
            const double at = run.along[n] + m * run.step[n];
            const int i = int(at);
            const float* p = run.rows[n] + std::ptrdiff_t(i) * 4;
            const auto fy = hn::Set(d, run.down[n]);
            const float fx = float(at - i);
            for (std::size_t v = 0; v < kVectors; ++v) {
                const std::size_t c = v * hn::MaxLanes(d);
                const auto column0 = columnsDown(d, p + c, stride, fy);
                const auto column1 = columnsDown(d, p + 4 + c, stride, fy);
                sum[v] = hn::MulAdd(hn::Set(d, 1 - fx), column0, hn::MulAdd(hn::Set(d, fx), column1, sum[v]));
            }
        }
        for (std::size_t v = 0; v < kVectors; ++v)
            hn::StoreU(hn::Mul(sum[v], hn::Set(d, mean)), d, out + v * hn::MaxLanes(d));
    }
}

// Adds to `out` the samples at fraction fx between the columns lerped down,
// `at` and `next` the ones one on. A pixel's first sample is stored, not
// added; its last scales the sum by `mean`.
template <bool kFirst, bool kLast, class D>
void addSamples(D d, hn::Vec<D> at, hn::Vec<D> next, hn::Vec<D> fx, float mean, float* out)
{
    auto sum = hn::MulAdd(fx, hn::Sub(next, at), at);
    if constexpr (!kFirst)
        sum = hn::Add(hn::LoadU(d, out), sum);
    if constexpr (kLast)
        sum = hn::Mul(sum, hn::Set(d, mean));
    hn::StoreU(sum, d, out);
}

// The samples at fraction fx between the columns at p and one on: one
// pixel's or, on a target of eight lanes, two pixels' (the second's columns
// one on from the first's).
template <bool kFirst, bool kLast, class D>
void addColumnSamples(D d, const float* p, std::ptrdiff_t stride, hn::Vec<D> fy, hn::Vec<D> fx, float mean, float* out)
{
    addSamples<kFirst, kLast>(d, columnsDown(d, p, stride, fy), columnsDown(d, p + 4, stride, fy), fx, mean, out);
}

#if HWY_TARGET != HWY_SCALAR
// Sample n of a whole run inside the source, over all its pixels. A pixel
// on, the sample reads one column on at a fraction 1 - f less, until the
// fraction would fall below 0: along such spans neighbouring pixels share
// their loads' columns and need no positions of their own.
template <bool kFirst, bool kLast, class D>
void sampleSpans(D d, const ZoomRun& run, int n, std::ptrdiff_t stride, int count, float* out)
{
    constexpr int kPixels = int(hn::MaxLanes(d) / 4);
    alignas(32) static constexpr float kPixelIndex[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const auto pixelIndex = hn::Load(d, kPixelIndex), pixelsStep = hn::Set(d, float(kPixels));
    const float mean = 1.0f / float(run.samples);
    const auto fy = hn::Set(d, run.down[n]);
    const double f = run.step[n], shrink = 1 - f;
    const auto shrinks = hn::Set(d, float(shrink));
    for (int m = 0; m < count;) {
        const double at = run.along[n] + m * f;
        const int i = int(at);
        const double fx = at - i;
        const double span = fx / shrink;
        const int length = span < count - m - 1 ? int(span) + 1 : count - m;
        const float* p = run.rows[n] + std::ptrdiff_t(i) * 4;
        float* o = out + std::ptrdiff_t(m) * 4;
        // Fractions from the span's first, each product rounded once; the
        // pixels' indices count on in whole floats.
        const auto fxFirst = hn::Set(d, float(fx));
        auto index = pixelIndex;
        // Each column lerped down once: the next pixels' columns start where
        // these end, while they lie within the span's.
        int j = 0;
        if (2 * kPixels - 1 <= length) {
            auto columns = columnsDown(d, p, stride, fy);
            for (; j + 2 * kPixels - 1 <= length; j += kPixels, index = hn::Add(index, pixelsStep)) {
                const auto further = columnsDown(d, p + (j + kPixels) * 4, stride, fy);
                hn::Vec<D> next = further;
                if constexpr (kPixels > 1)
                    next = hn::ConcatLowerUpper(d, further, columns);
                addSamples<kFirst, kLast>(d, columns, next, hn::NegMulAdd(index, shrinks, fxFirst), mean, o + j * 4);
                columns = further;
            }
        }
        for (; j + kPixels <= length; j += kPixels, index = hn::Add(index, pixelsStep))
            addColumnSamples<kFirst, kLast>(d, p + j * 4, stride, fy, hn::NegMulAdd(index, shrinks, fxFirst), mean,
                o + j * 4);
        if constexpr (kPixels > 1) {
            if (j < length) {
                const PixelTag one;
                addColumnSamples<kFirst, kLast>(one, p + j * 4, stride, hn::Set(one, run.down[n]),
                    hn::Set(one, float(fx - j * shrink)), mean, o + j * 4);
            }
        }
        m += length;
    }
}

template <class D>
void sampleRunInSpans(D d, const ZoomRun& run, std::ptrdiff_t stride, int count, float* out)
{
    for (int n = 0; n < run.samples; ++n) {
        const bool first = n == 0, last = n == run.samples - 1;
        if (first && last)
            sampleSpans<true, true>(d, run, n, stride, count, out);
        else if (first)
            sampleSpans<true, false>(d, run, n, stride, count, out);
        else if (last)
            sampleSpans<false, true>(d, run, n, stride, count, out);
        else
            sampleSpans<false, false>(d, run, n, stride, count, out);
    }
}

#endif

int DirectRow(const ConstFloatPixelRegion& s, int y, int x0, int x1, double cx, double cy, double k, float* out,
    int* outside)
{
    int missed = 0;
    const double vy = y + 0.5 - cy;
    // As the reference has it: the sample count must not round otherwise.
    const auto samplesOf = [&](int x) {
        const double vx = x + 0.5 - cx;
        const double streak = k * std::sqrt(vx * vx + vy * vy);
        return std::max(1, int(std::ceil(4 * streak)));
    };
    // The samples lie evenly along the streak, from its outer end in. The
    // first and last bound it (widened by more than the loop's rounding);
    // each reads the pixel below and the one after it on both axes, so the
    // streak is inside when those lie within the source's whole columns and
    // rows (bounds compared without flooring, as they are whole).
    constexpr double kRounding = 1e-3;
    const double left = s.x + kRounding, right = s.x + s.width - 1 - kRounding;
    const double top = s.y + kRounding, bottom = s.y + s.height - 1 - kRounding;
    const auto inside = [&](int x, int samples) {
        const double vx = x + 0.5 - cx;
        const double fFirst = 1 - k * 0.5 / samples;
        const double du = -vx * k / samples, dv = -vy * k / samples;
        const double u0 = cx + vx * fFirst - 0.5, u1 = u0 + (samples - 1) * du;
        const double v0 = cy + vy * fFirst - 0.5, v1 = v0 + (samples - 1) * dv;
        return std::min(u0, u1) >= left && std::max(u0, u1) < right && std::min(v0, v1) >= top &&
            std::max(v0, v1) < bottom;
    };
    // The count grows with the distance from the centre's column, so on
    // either side of it a run ends where the count first differs: found by
    // steps doubling, then halving.
    const double centre = std::ceil(cx - 0.5);
    int middle = !(centre > x0) ? x0 : !(centre < x1) ? x1 : int(centre);
    while (middle > x0 && middle - 1 + 0.5 - cx >= 0)
        --middle;
    while (middle < x1 && middle + 0.5 - cx < 0)
        ++middle;
    const auto runEnd = [&](int first, int samples) {
        const int limit = first < middle ? middle : x1;
        int same = first, differs = limit;
        for (int step = 1; same + step < limit; step *= 2) {
            if (samplesOf(same + step) != samples) {
                differs = same + step;
                break;
            }
            same += step;
        }
        while (differs - same > 1) {
            const int half = same + (differs - same) / 2;
            (samplesOf(half) == samples ? same : differs) = half;
        }
        return differs;
    };
    ZoomRun run;
    for (int first = x0; first < x1;) {
        const int samples = samplesOf(first);
        const int end = runEnd(first, samples);
        if (samples > ZoomRun::kMostSamples) {
            for (int x = first; x < end; ++x)
                outside[missed++] = x;
            first = end;
            continue;
        }
        // Positions as the reference computes them, the column's stepped on
        // from the run's first pixel (truncation floors it: it lies past
        // the source's first column).
        run.samples = samples;
        const double vx = first + 0.5 - cx;
        for (int n = 0; n < samples; ++n) {
            const double f = 1 - k * (n + 0.5) / samples;
            const double v = cy + vy * f - 0.5;
            const double row = std::floor(v);
            run.along[n] = cx + vx * f - 0.5 - s.x;
            run.step[n] = f;
            run.rows[n] = s.pixelAt(s.x, int(row));
            run.down[n] = float(v - row);
        }
        // A sample's position grows with the pixel's along the row, so the
        // run lies inside when both its ends do.
        const bool whole = inside(first, samples) && inside(end - 1, samples);
        // Spans of a sample's pixels are about 1 / k long: worth taking
        // where they and the run are long.
        constexpr int kSpanRun = 8;
        const hn::CappedTag<float, 8> pixels;
        if (whole && end - first >= kSpanRun && k * kSpanRun <= 1 && hn::MaxLanes(pixels) >= 4) {
#if HWY_TARGET != HWY_SCALAR
            sampleRunInSpans(pixels, run, s.rowStride, end - first, out + std::ptrdiff_t(first - x0) * 4);
            first = end;
            continue;
#endif
        }
        for (int x = first; x < end; ++x) {
            if (!whole && !inside(x, samples)) {
                outside[missed++] = x;
                continue;
            }
            sampleRunPixel(run, s.rowStride, x - first, out + std::ptrdiff_t(x - x0) * 4);
        }
        first = end;
    }
    return missed;
}

// Rows are whole pixels, so a tail shorter than a full vector is done a pixel
// at a time.
template <class Op>
void eachVector(std::size_t count, const Op& op)
{
    const hn::ScalableTag<float> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        op(d, i);
    for (; i < count; i += hn::Lanes(PixelTag()))
        op(PixelTag(), i);
}

void IntegralStep(float* sum, const float* g, const float* next, float halfStep, std::size_t count)
{
    eachVector(count, [&](auto d, std::size_t i) {
        const auto s = hn::Add(hn::LoadU(d, g + i), hn::LoadU(d, next + i));
        hn::StoreU(hn::MulAdd(hn::Set(d, halfStep), s, hn::LoadU(d, sum + i)), d, sum + i);
    });
}

void IntegralBetween(float* at, const float* sum, const float* g, const float* next, float ht, float half,
    std::size_t count)
{
    eachVector(count, [&](auto d, std::size_t i) {
        const auto a = hn::LoadU(d, g + i);
        const auto lerp = hn::MulAdd(hn::Set(d, half), hn::Sub(hn::LoadU(d, next + i), a), a);
        hn::StoreU(hn::MulAdd(hn::Set(d, ht), lerp, hn::LoadU(d, sum + i)), d, at + i);
    });
}

void ColumnMeans(const float* far, const float* near, const ZoomFanColumn& column, float* out)
{
    const PixelTag d;
    const int last = column.rays - 2;
    const auto perLength = hn::Set(d, column.perLength);
    for (int b = column.first; b < column.end; ++b) {
        // Its ray's slope and its place between the fan's rays, as the
        // pixel's offsets give them.
        const double m = (b + 0.5 - column.minorCentre) / column.u;
        const double across = m / column.rayStep - column.firstRay;
        const int j = std::clamp(int(std::floor(across)), 0, last);
        const float w = float(across - j);
        float* o = out + std::ptrdiff_t(b - column.first) * column.outStride;
        for (std::size_t c = 0; c < 4; c += hn::Lanes(d)) {
            const std::ptrdiff_t at = std::ptrdiff_t(j) * 4 + std::ptrdiff_t(c);
            const auto a = hn::Sub(hn::LoadU(d, far + at), hn::LoadU(d, near + at));
            const auto next = hn::Sub(hn::LoadU(d, far + at + 4), hn::LoadU(d, near + at + 4));
            const auto mixed = hn::MulAdd(hn::Set(d, w), next, hn::Mul(hn::Set(d, 1 - w), a));
            hn::StoreU(hn::Mul(perLength, mixed), d, o + c);
        }
    }
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(DirectRow);
HWY_EXPORT(ColumnSamples);
HWY_EXPORT(IntegralStep);
HWY_EXPORT(IntegralBetween);
HWY_EXPORT(ColumnMeans);

int zoomDirectRow(const ConstFloatPixelRegion& s, int y, int x0, int x1, double cx, double cy, double k, float* out,
    int* outside)
{
    return HWY_DYNAMIC_DISPATCH(DirectRow)(s, y, x0, x1, cx, cy, k, out, outside);
}

void zoomColumnSamples(const float* column, std::ptrdiff_t down, std::ptrdiff_t across, double position,
    double step, int first, int end, float* out)
{
    HWY_DYNAMIC_DISPATCH(ColumnSamples)(column, down, across, position, step, first, end, out);
}

void zoomIntegralStep(float* sum, const float* g, const float* next, float halfStep, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(IntegralStep)(sum, g, next, halfStep, count);
}

void zoomIntegralBetween(float* at, const float* sum, const float* g, const float* next, float ht, float half,
    std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(IntegralBetween)(at, sum, g, next, ht, half, count);
}

void zoomColumnMeans(const float* far, const float* near, const ZoomFanColumn& column, float* out)
{
    HWY_DYNAMIC_DISPATCH(ColumnMeans)(far, near, column, out);
}

} // namespace ci
#endif
