// Adjustment rows. The clamp (which the filter chain runs after every
// filter), the posterize and the histogram's buckets are compiled once per
// SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
// The target header includes the file named here again for each SIMD target, so the code below is
// compiled several times. Hence the guard around the plain helpers and HWY_ONCE around the public
// functions, which would otherwise be defined twice.
#define HWY_TARGET_INCLUDE "ci/AdjustmentRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "ci/AdjustmentRows.h"

#include "ci/ColorEffectRows.h"

#include <algorithm>
#include <cmath>

#ifndef ZV_CI_ADJUSTMENT_ROWS_ONCE
#define ZV_CI_ADJUSTMENT_ROWS_ONCE
namespace ci::plain {

// For the one-lane target.
inline void clampColors(const float* in, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        // Alpha 2 with colour 1 gives k = 0.5, so colour 0.5 and alpha 1. Up to alpha 1, k is 1
        // and only `top` limits: colour 0.8 at alpha 0.5 becomes 0.5. A negative alpha makes `top`
        // 0 and clears the pixel.
        const float k = 1.0f / std::max(c[3], 1.0f);
        const float top = std::min(std::max(c[3], 0.0f), 1.0f);
        for (int j = 0; j < 4; ++j)
            o[j] = std::min(std::max(c[j] * k, 0.0f), top);
    }
}

inline void posterize(const float* in, float* out, int count, float levels)
{
    const float step = 1.0f / (levels - 1);
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        const float k = a > 0 ? 1.0f / a : 0.0f;
        // With 4 levels, 0.6 gives floor(2.4) = 2, then 2 / 3. A full 1 gives 4 / 3, which is why
        // the minimum with 1 is needed before alpha is multiplied back in.
        for (int j = 0; j < 3; ++j)
            o[j] = std::min(1.0f, std::floor(c[j] * k * levels) * step) * a;
        o[3] = a;
    }
}

inline void histogramBuckets(const float* in, int count, float scale, float start, int last, int* buckets)
{
    for (int i = 0; i < 4 * count; i += 4) {
        const float a = in[i + 3];
        for (int c = 0; c < 3; ++c) {
            const float position = (a > 0 ? in[i + c] / a : 0.0f) * scale - start;
            // The comparison is false for NaN, which lands in bucket 0. The limit is applied
            // before the conversion, since a float too large for int must not be converted. Scale
            // 10 and start 2 put 0.55 at 3.5, so in bucket 3.
            buckets[i + c] = position > 0 ? int(std::min(position, float(last))) : 0;
        }
        buckets[i + 3] = 0;
    }
}

} // namespace ci::plain
#endif

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Premultiplied: up to alpha 1 the clamp is one to 0 ... alpha. A row
// with alpha above 1 somewhere is done again the exact way: the colour
// divided by alpha clamped to 0 ... 1, alpha made 1.
void ClampColors(const float* in, float* out, int count)
{
#if HWY_TARGET == HWY_SCALAR
    // One lane cannot hold a whole pixel, and the vector path takes alpha from lane 3 of each
    // group of four.
    plain::clampColors(in, out, count);
#else
    const hn::ScalableTag<float> d;
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    // Starts as an all-false mask; the first pass ORs in each lane whose alpha is above 1.
    auto over = hn::Lt(one, one);
    ForEachVector(d, in, out, count, [&](auto v) {
        const auto a = hn::Broadcast<3>(v);
        over = hn::Or(over, hn::Gt(a, one));
        return hn::Min(hn::Max(v, zero), hn::Max(a, zero));
    });
    if (hn::AllFalse(d, over))
        return;
    // Still right if `out` is the same row as `in`: the first pass leaves an alpha above 1 as it
    // was and only limits colour to 0 ... alpha, which divided by alpha is the same 0 ... 1 clamp.
    ForEachVector(d, in, out, count, [&](auto v) {
        const auto a = hn::Broadcast<3>(v);
        const auto scaled = hn::Mul(v, hn::Div(one, hn::Max(a, one)));
        return hn::Min(hn::Max(scaled, zero), hn::Min(hn::Max(a, zero), one));
    });
#endif
}

void Posterize(const float* in, float* out, int count, float levels)
{
#if HWY_TARGET == HWY_SCALAR
    plain::posterize(in, out, count, levels);
#else
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    // Lane numbers ANDed with 3 equal 3 at lanes 3, 7, 11 and so on, the alpha of each pixel.
    const auto isAlpha = hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto n = hn::Set(d, levels);
    const auto step = hn::Set(d, 1.0f / (levels - 1));
    ForEachVector(d, in, out, count, [&](auto v) {
        const auto a = hn::Broadcast<3>(v);
        // The division runs in every lane, so an alpha of 0 or less is swapped for 1 first; the
        // outer select then makes the inverse 0, as in the plain loop.
        const auto inverse = hn::IfThenElseZero(hn::Gt(a, zero), hn::Div(one, hn::IfThenElse(hn::Gt(a, zero), a, one)));
        const auto level = hn::Min(hn::Mul(hn::Floor(hn::Mul(hn::Mul(v, inverse), n)), step), one);
        // Alpha lanes take the input value, as alpha must not be quantized with the colour.
        return hn::IfThenElse(isAlpha, v, hn::Mul(level, a));
    });
#endif
}

void HistogramBuckets(const float* in, int count, float scale, float start, int last, int* buckets)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const int n = int(hn::Lanes(d));
    const auto isAlpha = hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    const auto zero = hn::Zero(d);
    const auto one = hn::Set(d, 1.0f);
    const auto s = hn::Set(d, scale);
    const auto first = hn::Set(d, start);
    const auto top = hn::Set(d, float(last));
    // `i` counts floats here, and only full vectors are taken, so nothing is read or written past
    // the row's end.
    for (; i + n <= 4 * count; i += n) {
        const auto v = hn::LoadU(d, in + i);
        const auto a = hn::Broadcast<3>(v);
        const auto positive = hn::Gt(a, zero);
        // The unpremultiplied value first, then the scale, as the plain loop rounds.
        const auto value = hn::AllTrue(d, hn::Eq(a, one))
            ? v
            : hn::IfThenElseZero(positive, hn::Div(v, hn::IfThenElse(positive, a, one)));
        // Max with the position first: a NaN gives 0.
        auto position = hn::Min(hn::Max(hn::Sub(hn::Mul(value, s), first), zero), top);
        // Alpha went through the same arithmetic as the colours; its bucket is set to 0 to match
        // the plain loop.
        position = hn::IfThenZeroElse(isAlpha, position);
        // The conversion truncates, which equals floor because positions are already 0 or more.
        hn::StoreU(hn::ConvertTo(di, position), di, buckets + i);
    }
    // From floats to pixels for the plain loop, which finishes the row. With 8 lanes and 5 pixels
    // the vectors cover 16 floats, so `i` becomes 4 and one pixel is left.
    i /= 4;
#endif
    plain::histogramBuckets(in + 4 * i, count - i, scale, start, last, buckets + 4 * i);
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

// Builds the table of per-target versions from which HWY_DYNAMIC_DISPATCH picks at run time,
// according to the CPU.
HWY_EXPORT(ClampColors);
HWY_EXPORT(Posterize);
HWY_EXPORT(HistogramBuckets);

void histogramBucketsRow(const float* in, int count, float scale, float start, int last, int* buckets)
{
    HWY_DYNAMIC_DISPATCH(HistogramBuckets)(in, count, scale, start, last, buckets);
}

namespace {

// Linear without an offset, so premultiplied input gives a L and unpremultiplied input gives L;
// callers use both.
inline float luma(float r, float g, float b)
{
    return kLumaRed * r + kLumaGreen * g + kLumaBlue * b;
}

inline float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

} // namespace

void posterizeRow(const float* in, float* out, int count, float levels)
{
    HWY_DYNAMIC_DISPATCH(Posterize)(in, out, count, levels);
}

void monochromeRow(const float* in, float* out, int count, const float colour[3], float intensity)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        // Premultiplied luma and colour: the overlay is worked out on a L and
        // mixed as a (L C) terms, so only the comparison needs L itself.
        const float l = luma(c[0], c[1], c[2]);
        // Same as L < 0.5, without dividing by alpha.
        const bool dark = l < 0.5f * a;
        for (int j = 0; j < 3; ++j) {
            // The bright branch is a (1 − 2(1 − L)(1 − C)) multiplied out. For a = 0.5, l = 0.4
            // and C = 0.5 it gives 0.5 − 2 × 0.1 × 0.5 = 0.4.
            const float overlay = dark ? 2 * l * colour[j] : a - 2 * (a - l) * (1 - colour[j]);
            o[j] = c[j] + (overlay - c[j]) * intensity;
        }
        o[3] = a;
    }
}

void clampColorsRow(const float* in, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(ClampColors)(in, out, count);
}

void equalizeRow(const float* in, float* out, int count, float gain, float offset)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        // Written as a negation so that a NaN alpha also takes this branch.
        if (!(a > 0)) {
            o[0] = o[1] = o[2] = 0;
            o[3] = a;
            continue;
        }
        const float k = 1.0f / a;
        const float r = c[0] * k, g = c[1] * k, b = c[2] * k;
        const float y = luma(r, g, b);
        const float target = y * gain + offset;
        if (y == 0) {
            o[0] = o[1] = o[2] = clamp01(target) * a;
        } else {
            // One ratio for all three channels keeps their proportions until a clamp acts. Gain 2
            // and offset −0.1 take y = 0.25 to 0.4, a ratio of 1.6, so red 0.5 becomes 0.8 and red
            // 0.7 stops at 1.
            const float ratio = target / y;
            o[0] = clamp01(r * ratio) * a;
            o[1] = clamp01(g * ratio) * a;
            o[2] = clamp01(b * ratio) * a;
        }
        o[3] = a;
    }
}

void lumaRow(const float* in, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        const float l = luma(c[0], c[1], c[2]);
        out[4 * i + 0] = out[4 * i + 1] = out[4 * i + 2] = l;
        out[4 * i + 3] = c[3];
    }
}

void highlightShadowRow(const float* in, const float* shadowLuma, const float* highlightLuma, float* out, int count,
                        const HighlightShadowSettings& s)
{
    // A tonal width of 0 or less weighs nothing (1 − B / 0 has no meaning).
    const float shadowScale = s.shadowWidth > 0 ? 1.0f / s.shadowWidth : 0.0f;
    const float highlightScale = s.highlightWidth > 0 ? 1.0f / s.highlightWidth : 0.0f;
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        if (!(a > 0)) {
            o[0] = o[1] = o[2] = 0;
            o[3] = a;
            continue;
        }
        const float k = 1.0f / a;
        const float rgb[3] = {c[0] * k, c[1] * k, c[2] * k};
        const float y = luma(rgb[0], rgb[1], rgb[2]);
        const float* ls = shadowLuma + 4 * i;
        const float* lh = highlightLuma + 4 * i;
        // Dividing by the blurred coverage undoes the premultiplication; where the blur found no
        // coverage, the pixel's own luma stands in.
        const float bs = ls[3] > 0 ? ls[0] / ls[3] : y;
        const float bh = lh[3] > 0 ? lh[0] / lh[3] : y;
        // The weight is greatest at black and reaches 0 at a blurred luma equal to the width.
        // Width 0.5 and luma 0.1 give 0.8, squared below to 0.64. Highlights mirror this, measured
        // down from white.
        float ws = shadowScale > 0 ? std::max(0.0f, 1 - bs * shadowScale) : 0.0f;
        float wh = highlightScale > 0 ? std::max(0.0f, 1 - (1 - bh) * highlightScale) : 0.0f;
        ws *= ws;
        wh *= wh;
        // A positive amount uses the room left up to white, a negative one the distance to black.
        // With y = 0.2, shadow 0.5 and weight 0.64, luma moves to 0.2 + 0.5 × 0.64 × 0.8 = 0.456.
        float moved = y + s.shadow * ws * (s.shadow >= 0 ? 1 - y : y);
        // Starts from the luma the shadow step has moved, so the order of the two matters.
        moved -= s.highlight * wh * (s.highlight >= 0 ? moved : 1 - moved);
        const float target = 0.5f + (moved - 0.5f) * s.midtoneContrast;
        const float added = target - y;
        // Black has no ratio to scale by, so the grey `target` takes the place of the scaled
        // colour in the mix.
        if (y == 0) {
            for (int j = 0; j < 3; ++j)
                o[j] = (s.colorCorrection * (rgb[j] + added) + (1 - s.colorCorrection) * target) * a;
        } else {
            const float ratio = target / y;
            for (int j = 0; j < 3; ++j)
                o[j] = (s.colorCorrection * (rgb[j] + added) + (1 - s.colorCorrection) * rgb[j] * ratio) * a;
        }
        o[3] = a;
    }
}

} // namespace ci
#endif
