// Compiled once per SIMD target; the dispatchers at the end pick the best
// target for the running processor.
#undef HWY_TARGET_INCLUDE
// `foreach_target.h` includes the file at this path again for each further target, so the path
// must change whenever the file moves.
#define HWY_TARGET_INCLUDE "ci/LineOverlayRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/LineOverlayRows.h"

#include <algorithm>
#include <cmath>

// Code from here to `HWY_AFTER_NAMESPACE` is compiled with the current target's instruction set.
// `HWY_NAMESPACE` expands to a different name on each pass, which keeps the repeated definitions
// from clashing.
HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The pixel loops, for the pixels short of a whole vector.
HWY_INLINE double weightedLuma(const float* p)
{
    // The double constants make the whole sum double. The terms are added in the order the vector
    // overload uses, so a pixel's value should not hang on which loop reaches it.
    return 0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2];
}

HWY_INLINE float unpremultipliedLuma(const float* p)
{
    // Dividing by alpha undoes the premultiplication: (0.25, 0.25, 0.25) at alpha 0.5 gives 0.5.
    // An alpha of 0 or less gives 0 instead of a division by zero.
    return p[3] > 0 ? float(weightedLuma(p) / p[3]) : 0.0f;
}

// A lane of pixels per double lane: each channel in a float vector as wide
// as a double vector.
using DoubleTag = hn::ScalableTag<double>;
using FloatTag = hn::Rebind<float, DoubleTag>;
using FloatVec = hn::Vec<FloatTag>;

HWY_INLINE hn::Vec<DoubleTag> weightedLuma(FloatVec r, FloatVec g, FloatVec b)
{
    const DoubleTag dd;
    return hn::Add(hn::Add(hn::Mul(hn::Set(dd, 0.2125), hn::PromoteTo(dd, r)),
                           hn::Mul(hn::Set(dd, 0.7154), hn::PromoteTo(dd, g))),
                   hn::Mul(hn::Set(dd, 0.0721), hn::PromoteTo(dd, b)));
}

HWY_INLINE FloatVec unpremultipliedLuma(FloatVec r, FloatVec g, FloatVec b, FloatVec a)
{
    const DoubleTag dd;
    const FloatTag df;
    // Opaque pixels (most of a photo) divide by 1, which changes nothing.
    if (hn::AllTrue(df, hn::Eq(a, hn::Set(df, 1.0f))))
        return hn::DemoteTo(df, weightedLuma(r, g, b));
    // Transparent lanes divide by zero and are dropped.
    const FloatVec luma = hn::DemoteTo(df, hn::Div(weightedLuma(r, g, b), hn::PromoteTo(dd, a)));
    // Zeroes the lanes whose alpha is not above 0, as the scalar overload does, so no infinity or
    // NaN from their division gets out.
    return hn::IfThenElseZero(hn::Gt(a, hn::Zero(df)), luma);
}

// `out` takes one float per pixel for `Single` and four for the other layouts. `OpaqueGrey` sets
// alpha to 1; otherwise alpha repeats the luma.
void UnpremultipliedLumaRow(const float* in, float* out, std::size_t pixels, LumaLayout layout)
{
    const FloatTag df;
    const std::size_t n = hn::Lanes(df);
    std::size_t i = 0;
    // Takes whole vectors only. With 4 lanes and 10 pixels this loop does pixels 0 to 7 and the
    // scalar loop below does 8 and 9.
    for (; i + n <= pixels; i += n) {
        FloatVec r, g, b, a;
        hn::LoadInterleaved4(df, in + 4 * i, r, g, b, a);
        const FloatVec y = unpremultipliedLuma(r, g, b, a);
        if (layout == LumaLayout::Single)
            hn::StoreU(y, df, out + i);
        else
            hn::StoreInterleaved4(y, y, y, layout == LumaLayout::OpaqueGrey ? hn::Set(df, 1.0f) : y, df, out + 4 * i);
    }
    for (; i < pixels; ++i) {
        const float y = unpremultipliedLuma(in + 4 * i);
        if (layout == LumaLayout::Single) {
            out[i] = y;
            continue;
        }
        float* o = out + 4 * i;
        o[0] = o[1] = o[2] = y;
        o[3] = layout == LumaLayout::OpaqueGrey ? 1.0f : y;
    }
}

// Adds the same amount to red, green and blue, so the differences between channels stay. The
// result is not clamped: a channel can end below 0 or above alpha.
void SharpenLuminanceRow(const float* in, const float* blurred, float s, float* out, std::size_t pixels)
{
    const FloatTag df;
    const std::size_t n = hn::Lanes(df);
    const FloatVec strength = hn::Set(df, s);
    std::size_t i = 0;
    for (; i + n <= pixels; i += n) {
        FloatVec r, g, b, a, blur, unused1, unused2, unused3;
        hn::LoadInterleaved4(df, in + 4 * i, r, g, b, a);
        // Only the first channel of `blurred` is used, as an unpremultiplied luma, yet the row
        // must hold four floats per pixel.
        hn::LoadInterleaved4(df, blurred + 4 * i, blur, unused1, unused2, unused3);
        // Multiplying by alpha brings the change back to premultiplied scale. With strength 0.5,
        // luma 0.6, blur 0.4 and alpha 0.5, each colour gains 0.05.
        const FloatVec change = hn::Mul(hn::Mul(strength, hn::Sub(unpremultipliedLuma(r, g, b, a), blur)), a);
        hn::StoreInterleaved4(hn::Add(r, change), hn::Add(g, change), hn::Add(b, change), a, df, out + 4 * i);
    }
    for (; i < pixels; ++i) {
        const float* p = in + 4 * i;
        const float change = s * (unpremultipliedLuma(p) - blurred[4 * i]) * p[3];
        float* o = out + 4 * i;
        for (int c = 0; c < 3; ++c)
            o[c] = p[c] + change;
        o[3] = p[3];
    }
}

// Whole float vectors over the interleaved channels; alpha lanes are set apart.
void SobelRow(const float* below, const float* at, const float* above, float k, float* out, std::size_t pixels)
{
    // The three input rows start one pixel left of the first output pixel and hold `pixels` + 2
    // pixels. Offsets 0, 4 and 8 from `i` are thus the left, middle and right neighbours.
    const hn::ScalableTag<float> d;
    using V = hn::Vec<decltype(d)>;
    const std::size_t n = hn::Lanes(d);
    const std::size_t count = pixels * 4;
    std::size_t i = 0;
    // The alpha mask needs every vector to start on a pixel, which takes a lane count divisible by
    // 4. Narrower vectors leave the whole row to the scalar loop.
    if (n % 4 == 0) {
        // 1 in the alpha lanes of a vector that starts on a pixel.
        HWY_ALIGN static constexpr float kAlphaLanes[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        const V one = hn::Set(d, 1.0f);
        const V two = hn::Set(d, 2.0f);
        const V scale = hn::Set(d, k);
        const auto alpha = hn::Eq(hn::Load(d, kAlphaLanes), one);
        for (; i + n <= count && n <= 16; i += n) {
            const V b0 = hn::LoadU(d, below + i), b1 = hn::LoadU(d, below + i + 4), b2 = hn::LoadU(d, below + i + 8);
            const V a0 = hn::LoadU(d, at + i), a2 = hn::LoadU(d, at + i + 8);
            const V u0 = hn::LoadU(d, above + i), u1 = hn::LoadU(d, above + i + 4), u2 = hn::LoadU(d, above + i + 8);
            // Right column minus left, with the middle row counted twice. The pixel at the centre
            // has no weight in either gradient, so `at` + 4 is not loaded.
            const V gx = hn::Sub(hn::Add(hn::Add(b2, hn::Mul(two, a2)), u2), hn::Add(hn::Add(b0, hn::Mul(two, a0)), u0));
            const V gy = hn::Sub(hn::Add(hn::Add(u0, hn::Mul(two, u1)), u2), hn::Add(hn::Add(b0, hn::Mul(two, b1)), b2));
            const V magnitude = hn::Mul(scale, hn::Sqrt(hn::Add(hn::Mul(gx, gx), hn::Mul(gy, gy))));
            // Picks 1 only where the magnitude is greater, which matches `std::min` in the scalar
            // loop even for NaN.
            const V shown = hn::IfThenElse(hn::Lt(one, magnitude), one, magnitude);
            // The alpha lanes went through the same sums as the colours; their result is dropped
            // here for 1.
            hn::StoreU(hn::IfThenElse(alpha, one, shown), d, out + i);
        }
    }
    for (; i < count; i += 4) {
        const float *b = below + i, *a = at + i, *u = above + i;
        float* o = out + i;
        for (int c = 0; c < 3; ++c) {
            const float gx = (b[8 + c] + 2 * a[8 + c] + u[8 + c]) - (b[c] + 2 * a[c] + u[c]);
            const float gy = (u[c] + 2 * u[4 + c] + u[8 + c]) - (b[c] + 2 * b[4 + c] + b[8 + c]);
            // A step from 0 to 1 between the left and right columns gives gx = 4 and gy = 0, so k
            // = 0.1 stores 0.4 and any k from 0.25 up stores 1.
            o[c] = std::min(k * std::sqrt(gx * gx + gy * gy), 1.0f);
        }
        o[3] = 1;
    }
}

// With threshold 0.1 and contrast 50, an edge luma of 0.11 gives about 0.5 and one of 0.12 or more
// gives 1. Over an input alpha of 0.5 the first becomes 0.25.
void LineOverlayRow(const float* edges, const float* input, float threshold, float contrast, float* out,
                    std::size_t pixels)
{
    const FloatTag df;
    const std::size_t n = hn::Lanes(df);
    const FloatVec zero = hn::Zero(df), one = hn::Set(df, 1.0f);
    std::size_t i = 0;
    for (; i + n <= pixels; i += n) {
        FloatVec er, eg, eb, ea, r, g, b, a;
        hn::LoadInterleaved4(df, edges + 4 * i, er, eg, eb, ea);
        hn::LoadInterleaved4(df, input + 4 * i, r, g, b, a);
        // Luma is narrowed to float before the threshold is taken off, as in the scalar loop, so
        // both round at the same point.
        const FloatVec luma = hn::DemoteTo(df, weightedLuma(er, eg, eb));
        FloatVec v = hn::Mul(hn::Sub(luma, hn::Set(df, threshold)), hn::Set(df, contrast));
        // As std::clamp: the bounds only where the value lies past them.
        v = hn::IfThenElse(hn::Lt(v, zero), zero, v);
        v = hn::IfThenElse(hn::Lt(one, v), one, v);
        // Black stays zero when premultiplied, so only alpha carries the line. The factor lies
        // within 0 to 1, which keeps the result from exceeding the input's alpha.
        hn::StoreInterleaved4(zero, zero, zero, hn::Mul(v, a), df, out + 4 * i);
    }
    for (; i < pixels; ++i) {
        const float luma = float(weightedLuma(edges + 4 * i));
        float* o = out + 4 * i;
        o[0] = o[1] = o[2] = 0;
        o[3] = std::clamp((luma - threshold) * contrast, 0.0f, 1.0f) * input[4 * i + 3];
    }
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

// Each export builds a table of one function's per-target versions. It must stand in the namespace
// that encloses `HWY_NAMESPACE`, and under `HWY_ONCE` so that the table is defined a single time.
HWY_EXPORT(UnpremultipliedLumaRow);
HWY_EXPORT(SharpenLuminanceRow);
HWY_EXPORT(SobelRow);
HWY_EXPORT(LineOverlayRow);

void unpremultipliedLumaRow(const float* in, float* out, std::size_t pixels, LumaLayout layout)
{
    // The choice of target costs an indirect call per row, not per pixel.
    HWY_DYNAMIC_DISPATCH(UnpremultipliedLumaRow)(in, out, pixels, layout);
}

void sharpenLuminanceRow(const float* in, const float* blurred, float s, float* out, std::size_t pixels)
{
    HWY_DYNAMIC_DISPATCH(SharpenLuminanceRow)(in, blurred, s, out, pixels);
}

void sobelRow(const float* below, const float* at, const float* above, float k, float* out, std::size_t pixels)
{
    HWY_DYNAMIC_DISPATCH(SobelRow)(below, at, above, k, out, pixels);
}

void lineOverlayRow(const float* edges, const float* input, float threshold, float contrast, float* out,
                    std::size_t pixels)
{
    HWY_DYNAMIC_DISPATCH(LineOverlayRow)(edges, input, threshold, contrast, out, pixels);
}

} // namespace ci
#endif
