// Compiled once per SIMD target; the dispatchers at the end pick the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ZoomBlurRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ZoomBlurRows.h"

#include <algorithm>
#include <cmath>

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
    for (int n = first; n < end; ++n) {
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

// One streak of `samples` samples, from position (u0, v0) (the pixel below
// and left of the first sample's, in source pixels) on by (du, dv) a sample,
// all read inside. Positions are stepped in float from the pixel below the
// first sample, offset so that they stay positive and truncation floors
// them; a call to floor per sample costs more than the sample. A streak
// shorter than the offset stays within it. Samples in one cell of four
// pixels only add up their weights; the pixels are read once per cell the
// streak crosses.
void sampleStreak(const ConstFloatPixelRegion& s, double u0, double v0, double du, double dv, int samples, float* out)
{
    constexpr int kOffset = 16;
    const double baseU = std::floor(u0), baseV = std::floor(v0);
    const int i0 = int(baseU) - kOffset, j0 = int(baseV) - kOffset;
    const float fu0 = float(u0 - baseU) + kOffset, fv0 = float(v0 - baseV) + kOffset;
    const float fdu = float(du), fdv = float(dv);
    const PixelTag d;
    constexpr std::size_t kVectors = 4 / hn::MaxLanes(d);
    hn::Vec<PixelTag> sum[kVectors];
    for (auto& part : sum)
        part = hn::Zero(d);
    int cellI = 0, cellJ = 0;
    float count = 0, sumX = 0, sumY = 0, sumXY = 0;
    const auto addCell = [&] {
        const float* p = s.pixelAt(i0 + cellI, j0 + cellJ);
        const float* q = p + s.rowStride;
        const auto w11 = hn::Set(d, sumXY), w10 = hn::Set(d, sumX - sumXY), w01 = hn::Set(d, sumY - sumXY);
        const auto w00 = hn::Set(d, count - sumX - sumY + sumXY);
        for (std::size_t v = 0; v < kVectors; ++v) {
            const std::size_t c = v * hn::MaxLanes(d);
            sum[v] = hn::MulAdd(w00, hn::LoadU(d, p + c), sum[v]);
            sum[v] = hn::MulAdd(w10, hn::LoadU(d, p + 4 + c), sum[v]);
            sum[v] = hn::MulAdd(w01, hn::LoadU(d, q + c), sum[v]);
            sum[v] = hn::MulAdd(w11, hn::LoadU(d, q + 4 + c), sum[v]);
        }
    };
    for (int n = 0; n < samples; ++n) {
        const float u = fu0 + float(n) * fdu, v = fv0 + float(n) * fdv;
        const int i = int(u), j = int(v);
        const float fx = u - float(i), fy = v - float(j);
        if (n == 0 || i != cellI || j != cellJ) {
            if (n > 0)
                addCell();
            cellI = i, cellJ = j;
            count = sumX = sumY = sumXY = 0;
        }
        count += 1;
        sumX += fx;
        sumY += fy;
        sumXY += fx * fy;
    }
    addCell();
    for (std::size_t v = 0; v < kVectors; ++v)
        hn::StoreU(hn::Div(sum[v], hn::Set(d, float(samples))), d, out + v * hn::MaxLanes(d));
}

int DirectRow(const ConstFloatPixelRegion& s, int y, int x0, int x1, double cx, double cy, double k,
    double directStreak, float* out, int* outside)
{
    int missed = 0;
    const double vy = y + 0.5 - cy, limit = directStreak * directStreak;
    // The samples lie evenly along the streak, from its outer end in. The
    // first and last bound it (widened by more than the loop's rounding);
    // each reads the pixel below and the one after it on both axes, so the
    // streak is inside when those lie within the source's whole columns and
    // rows (bounds compared without flooring, as they are whole).
    constexpr double kRounding = 1e-3;
    const double left = s.x + kRounding, right = s.x + s.width - 1 - kRounding;
    const double top = s.y + kRounding, bottom = s.y + s.height - 1 - kRounding;
    for (int x = x0; x < x1; ++x) {
        const double vx = x + 0.5 - cx;
        const double squared = k * k * (vx * vx + vy * vy);
        // Squared lengths, as the caller's split of the pixels has them.
        if (!(squared < limit))
            continue;
        // As the reference has it: the sample count must not round otherwise.
        const double streak = k * std::sqrt(vx * vx + vy * vy);
        const int samples = std::max(1, int(std::ceil(4 * streak)));
        const double fFirst = 1 - k * 0.5 / samples;
        const double du = -vx * k / samples, dv = -vy * k / samples;
        const double u0 = cx + vx * fFirst - 0.5, u1 = u0 + (samples - 1) * du;
        const double v0 = cy + vy * fFirst - 0.5, v1 = v0 + (samples - 1) * dv;
        if (!(std::min(u0, u1) >= left && std::max(u0, u1) < right && std::min(v0, v1) >= top &&
                std::max(v0, v1) < bottom)) {
            outside[missed++] = x;
            continue;
        }
        sampleStreak(s, u0, v0, du, dv, samples, out + std::ptrdiff_t(x - x0) * 4);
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

void StreakMeans(const float* far, const float* near, const int* rays, const float* weights, float* const* outs,
    float perLength, std::size_t count)
{
    const PixelTag d;
    for (std::size_t n = 0; n < count; ++n) {
        const float w = weights[n];
        for (std::size_t c = 0; c < 4; c += hn::Lanes(d)) {
            const std::ptrdiff_t j = std::ptrdiff_t(rays[n]) * 4 + std::ptrdiff_t(c);
            const auto a = hn::Sub(hn::LoadU(d, far + j), hn::LoadU(d, near + j));
            const auto b = hn::Sub(hn::LoadU(d, far + j + 4), hn::LoadU(d, near + j + 4));
            const auto mixed = hn::MulAdd(hn::Set(d, w), b, hn::Mul(hn::Set(d, 1 - w), a));
            hn::StoreU(hn::Mul(hn::Set(d, perLength), mixed), d, outs[n] + c);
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
HWY_EXPORT(StreakMeans);

int zoomDirectRow(const ConstFloatPixelRegion& s, int y, int x0, int x1, double cx, double cy, double k,
    double directStreak, float* out, int* outside)
{
    return HWY_DYNAMIC_DISPATCH(DirectRow)(s, y, x0, x1, cx, cy, k, directStreak, out, outside);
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

void zoomStreakMeans(const float* far, const float* near, const int* rays, const float* weights, float* const* outs,
    float perLength, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(StreakMeans)(far, near, rays, weights, outs, perLength, count);
}

} // namespace ci
#endif
