// The colour-range weight rows, compiled once per SIMD target (Highway's
// foreach_target): eight or sixteen pixels at a time, deinterleaved, with
// Highway's sine and cosine in place of the C library's; the tail goes
// through the per-pixel function.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "adjustments/ZVSmartColorDistanceRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "adjustments/ZVSmartColorDistance.h"

#include <cstddef>
#include <numbers>

HWY_BEFORE_NAMESPACE();
namespace colordistance {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void WeightRow(const float* in, float* out, int count, const ColorPoint& target, float range)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const int N = int(hn::Lanes(d));
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    const auto tx = hn::Set(d, target.x), ty = hn::Set(d, target.y), tv = hn::Set(d, target.v);
    const auto turn = hn::Set(d, float(std::numbers::pi / 3));
    const auto inverseRootFive = hn::Set(d, 0.4472135955f);
    const float wD = range / 3.0f, mark = wD / 2.0f;
    const auto full = hn::Set(d, mark), none = hn::Set(d, wD);
    // Range 0 has no ramp: every weight is then 0 or 1, chosen below.
    const auto slope = hn::Set(d, wD > mark ? 1.0f / (wD - mark) : 0.0f);
    for (; i + N <= count; i += N) {
        hn::Vec<decltype(d)> r, g, b, a;
        hn::LoadInterleaved4(d, in + 4 * i, r, g, b, a);
        const auto opaque = hn::Gt(a, zero);
        const auto k = hn::IfThenElseZero(opaque, hn::Div(one, hn::IfThenElse(opaque, a, one)));
        r = hn::Mul(r, k), g = hn::Mul(g, k), b = hn::Mul(b, k);
        const auto x = hn::Min(hn::Min(r, g), b), v = hn::Max(hn::Max(r, g), b);
        const auto span = hn::Sub(v, x);
        const auto grey = hn::Eq(span, zero);
        const auto redLeast = hn::Eq(r, x), greenLeast = hn::Eq(g, x);
        const auto f = hn::IfThenElse(redLeast, hn::Sub(g, b), hn::IfThenElse(greenLeast, hn::Sub(b, r), hn::Sub(r, g)));
        const auto sector = hn::IfThenElse(redLeast, hn::Set(d, 3.0f), hn::IfThenElse(greenLeast, hn::Set(d, 5.0f), one));
        const auto safeSpan = hn::IfThenElse(grey, one, span);
        const auto h = hn::IfThenElseZero(hn::Not(grey), hn::Sub(sector, hn::Div(f, safeSpan)));
        const auto s = hn::IfThenElseZero(hn::Not(grey), hn::Div(span, hn::IfThenElse(grey, one, v)));
        const auto theta = hn::Mul(h, turn);
        const auto dx = hn::Sub(hn::Mul(s, hn::Cos(d, theta)), tx);
        const auto dy = hn::Sub(hn::Mul(s, hn::Sin(d, theta)), ty);
        const auto dv = hn::Sub(v, tv);
        const auto w = hn::Mul(inverseRootFive, hn::Sqrt(hn::MulAdd(dv, dv, hn::MulAdd(dx, dx, hn::Mul(dy, dy)))));
        const auto ramp = hn::NegMulAdd(hn::Sub(w, full), slope, one);
        auto q = hn::IfThenElse(hn::Le(w, full), one, hn::IfThenElseZero(hn::Le(w, none), ramp));
        q = hn::IfThenElseZero(opaque, q);
        hn::StoreInterleaved4(q, q, q, one, d, out + 4 * i);
    }
#endif
    reference::weightRow(in + 4 * i, out + 4 * i, count - i, target, range);
}

} // namespace HWY_NAMESPACE
} // namespace colordistance
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace colordistance {

HWY_EXPORT(WeightRow);

void weightRow(const float* in, float* out, int count, const ColorPoint& target, float range)
{
    // Range 0 keeps the exact colour alone: the vector sine and cosine
    // would put an equal colour a rounding error away from the target.
    if (!(range > 0)) {
        reference::weightRow(in, out, count, target, range);
        return;
    }
    HWY_DYNAMIC_DISPATCH(WeightRow)(in, out, count, target, range);
}

} // namespace colordistance
#endif
