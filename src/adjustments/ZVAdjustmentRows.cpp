// The adjustments' rows, compiled once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "adjustments/ZVAdjustmentRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "adjustments/ZVAdjustmentRows.h"

#include <algorithm>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace adjustments {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// a × clamp((p/a − ½) c + ½ + b, 0, 1) = clamp(p c + a (½ − ½c + b), 0, a);
// the alpha lane takes c = 1 and no bias, so it stays a.
void BrightnessContrast(const float* in, float* out, int count, float brightness, float contrast)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float lanes[2][hn::MaxLanes(df)];
    for (std::size_t k = 0; k < N; ++k) {
        const bool alpha = (k & 3) == 3;
        lanes[0][k] = alpha ? 1.0f : contrast;
        lanes[1][k] = alpha ? 0.0f : 0.5f - 0.5f * contrast + brightness;
    }
    const auto gain = hn::Load(df, lanes[0]), bias = hn::Load(df, lanes[1]);
    const auto zero = hn::Zero(df);
    ci::HWY_NAMESPACE::ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        const auto v = hn::MulAdd(c, gain, hn::Mul(a, bias));
        return hn::Min(hn::Max(v, zero), hn::Max(a, zero));
    });
#else
    reference::brightnessContrastRow(in, out, count, brightness, contrast);
#endif
}

// The premultiplied luma against the threshold times alpha: (a, a, a, a)
// where it reaches it, (0, 0, 0, a) below.
void Threshold(const float* in, float* out, int count, float threshold)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float lanes[hn::MaxLanes(df)];
    for (std::size_t k = 0; k < N; ++k)
        lanes[k] = (k & 3) == 3 ? 1.0f : 0.0f;
    const auto alphaLane = hn::Load(df, lanes);
    const auto wr = hn::Set(df, kThresholdRed), wg = hn::Set(df, kThresholdGreen), wb = hn::Set(df, kThresholdBlue);
    const auto level = hn::Set(df, threshold - kThresholdSlack);
    ci::HWY_NAMESPACE::ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        auto y = hn::Mul(hn::Broadcast<0>(c), wr);
        y = hn::MulAdd(hn::Broadcast<1>(c), wg, y);
        y = hn::MulAdd(hn::Broadcast<2>(c), wb, y);
        return hn::IfThenElse(hn::Ge(y, hn::Mul(a, level)), a, hn::Mul(a, alphaLane));
    });
#else
    reference::thresholdRow(in, out, count, threshold);
#endif
}

} // namespace HWY_NAMESPACE
} // namespace adjustments
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace adjustments {

HWY_EXPORT(BrightnessContrast);
HWY_EXPORT(Threshold);

void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast)
{
    HWY_DYNAMIC_DISPATCH(BrightnessContrast)(in, out, count, brightness, contrast);
}

void thresholdRow(const float* in, float* out, int count, float threshold)
{
    HWY_DYNAMIC_DISPATCH(Threshold)(in, out, count, threshold);
}

namespace reference {

void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = std::max(c[3], 0.0f);
        for (int k = 0; k < 3; ++k)
            o[k] = std::clamp(c[k] * contrast + a * (0.5f - 0.5f * contrast + brightness), 0.0f, a);
        o[3] = c[3];
    }
}

void thresholdRow(const float* in, float* out, int count, float threshold)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        const float y = kThresholdRed * c[0] + kThresholdGreen * c[1] + kThresholdBlue * c[2];
        const float white = y >= a * (threshold - kThresholdSlack) ? a : 0.0f;
        o[0] = o[1] = o[2] = white;
        o[3] = a;
    }
}

} // namespace reference
} // namespace adjustments
#endif
