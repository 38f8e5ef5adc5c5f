// The Colorize row, compiled once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
// The foreach_target header includes the file named here again for each further target, so this
// path must follow the file if it is moved or renamed.
#define HWY_TARGET_INCLUDE "adjustments/ZVSmartColorizeRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "adjustments/ZVSmartColorizeFilter.h"

#include <algorithm>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace adjustments {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void SmartColorize(const float* in, float* out, int count, const ColorizeValues& v)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    using VF = hn::Vec<decltype(df)>;
    const int N = int(hn::Lanes(df));
    const VF zero = hn::Zero(df), one = hn::Set(df, 1.0f), half = hn::Set(df, 0.5f), two = hn::Set(df, 2.0f);
    const VF gain = hn::Set(df, v.gain), offset = hn::Set(df, v.offset), s = hn::Set(df, v.saturation);
    const VF k[3] = {hn::Set(df, v.weights[0]), hn::Set(df, v.weights[1]), hn::Set(df, v.weights[2])};
    // Whole vectors only, since each load and store covers 4 × N floats: with N = 8 and count = 19
    // this loop takes 16 pixels and leaves 3. A vector is loaded in full before it is stored, so
    // in and out may be the same row.
    for (; i + N <= count; i += N) {
        VF c[3], a;
        hn::LoadInterleaved4(df, in + 4 * i, c[0], c[1], c[2], a);
        const auto some = hn::Gt(a, zero);
        // Lanes whose alpha is not above zero divide by 1 instead, then get a factor of 0, so no
        // infinity enters the arithmetic below.
        const VF unpremultiply = hn::IfThenElseZero(some, hn::Div(one, hn::IfThenElse(some, a, one)));
        for (VF& x : c)
            x = hn::MulAdd(hn::Mul(x, unpremultiply), gain, offset);
        const VF l = hn::Mul(hn::Add(hn::Max(hn::Max(c[0], c[1]), c[2]), hn::Min(hn::Min(c[0], c[1]), c[2])), half);
        // The upper and lower channel bounds of HSL: l = 0.25 and s = 0.5 give q = 0.375 and p =
        // 0.125, and a weight k of 0.5 lands on 0.25.
        const VF q = hn::IfThenElse(hn::Lt(l, half), hn::Mul(l, hn::Add(one, s)), hn::Sub(hn::Add(l, s), hn::Mul(l, s)));
        const VF p = hn::Sub(hn::Mul(two, l), q);
        const VF alpha = hn::Min(hn::Max(a, zero), one);
        VF o[3];
        for (int j = 0; j < 3; ++j)
            o[j] = hn::Mul(hn::Min(hn::Max(hn::MulAdd(hn::Sub(q, p), k[j], p), zero), one), alpha);
        // A transparent pixel: nothing, whatever its colour said.
        hn::StoreInterleaved4(hn::IfThenElseZero(some, o[0]), hn::IfThenElseZero(some, o[1]),
                              hn::IfThenElseZero(some, o[2]), hn::IfThenElseZero(some, alpha), df, out + 4 * i);
    }
#endif
    // The pixels short of a full vector, or the whole row on the scalar target, where i is still
    // 0. Both paths must keep the same formula, or the end of a row would differ from the rest.
    reference::smartColorizeRow(in + 4 * i, out + 4 * i, count - i, v);
}

} // namespace HWY_NAMESPACE
} // namespace adjustments
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace adjustments {

HWY_EXPORT(SmartColorize);

void smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& values)
{
    HWY_DYNAMIC_DISPATCH(SmartColorize)(in, out, count, values);
}

void reference::smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& v)
{
    for (int p = 0; p < count; ++p, in += 4, out += 4) {
        const float a = in[3];
        // Written as a negation so that a NaN alpha also gives a transparent pixel, as the vector
        // comparison does.
        if (!(a > 0.0f)) {
            std::fill(out, out + 4, 0.0f);
            continue;
        }
        float c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = in[k] * (1.0f / a) * v.gain + v.offset;
        const float l = (std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]})) * 0.5f;
        const float q = l < 0.5f ? l * (1.0f + v.saturation) : l + v.saturation - l * v.saturation;
        const float lower = 2.0f * l - q;
        // Only the output alpha is capped: the colour above was divided by the alpha as given.
        const float alpha = std::min(a, 1.0f);
        for (int k = 0; k < 3; ++k)
            out[k] = std::clamp((q - lower) * v.weights[std::size_t(k)] + lower, 0.0f, 1.0f) * alpha;
        out[3] = alpha;
    }
}

} // namespace adjustments
#endif
