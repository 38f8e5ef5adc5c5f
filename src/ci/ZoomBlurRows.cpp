// Compiled once per SIMD target; the dispatchers at the end pick the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ZoomBlurRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ZoomBlurRows.h"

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

HWY_EXPORT(ColumnSamples);
HWY_EXPORT(IntegralStep);
HWY_EXPORT(IntegralBetween);
HWY_EXPORT(StreakMeans);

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
