/*
 * Blends rows of premultiplied RGBA float pixels, top over bottom. blendSpan enters the copy of
 * blendSpanForTarget that suits the running CPU, which picks a vector loop for the mode: one works
 * directly on premultiplied colour, the other divides alpha out first and works on separate
 * channel planes. Both loops pass the pixels that do not fill a vector to blendPixel, the scalar
 * reference. One row can therefore mix vector and scalar results, so a formula changed on one side
 * must be changed on the other too.
 */
#include "ci/BlendModes.h"

#include <algorithm>
#include <cmath>

// The vector kernels below are compiled once per instruction set and picked at
// run time; the reference formulas and the dispatch are compiled once.
#undef HWY_TARGET_INCLUDE
// Highway's foreach_target.h includes this file again under this name, once per instruction set,
// so the path must follow the file if it moves. Code outside the HWY_ONCE blocks is compiled on
// each of those passes.
#define HWY_TARGET_INCLUDE "ci/BlendModes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef CI_BLEND_MODES_SHARED_CONSTANTS
#define CI_BLEND_MODES_SHARED_CONSTANTS
namespace ci::blend_detail {
// Float rounding of unpremultiplied colour must not move a pair that sums to
// exactly 1 below the hard-mix threshold (2/9 + 7/9, unpremultiplied from
// 8-bit pixels of alpha 9, comes out one ulp under 1).
inline constexpr float hardMixThreshold = 1.0f - 1e-6f;
} // namespace ci::blend_detail
#endif

#if HWY_ONCE

// ----------------------------------------------------------------------------
// The reference: one pixel at a time, branch for branch as the formulas read.

namespace ci {
namespace {

// Colour 0.2 at alpha 0.5 gives 0.4. A fully transparent pixel gives black instead of a division
// by zero. Nothing is clamped, so a colour larger than its alpha comes out above 1.
float unpremultiplied(float colour, float alpha) { return alpha > 0 ? colour / alpha : 0.0f; }

float screen(float cb, float cs) { return cb + cs - cb * cs; }

float hardLight(float cb, float cs)
{
    // The halves meet at cs = 0.5, where both give cb: cb · 1 on one side, screen(cb, 0) on the
    // other.
    return cs <= 0.5f ? cb * (2 * cs) : screen(cb, 2 * cs - 1);
}

// The singular edges are taken as ranges (Cb ≤ 0, Cs ≥ 1...) so that working
// colours slightly out of 0...1 never divide by zero.
float colorDodge(float cb, float cs)
{
    // The order of the tests settles the corner case: a black backdrop stays black even under a
    // white top.
    if (cb <= 0)
        return 0;
    if (cs >= 1)
        return 1;
    // cb = 0.3 under cs = 0.5 gives 0.6; cb = 0.6 would give 1.2 and is capped at 1.
    return std::min(1.0f, cb / (1 - cs));
}

float colorBurn(float cb, float cs)
{
    // Tested first, so that a white backdrop stays white even under a black top.
    if (cb >= 1)
        return 1;
    if (cs <= 0)
        return 0;
    // cb = 0.8 under cs = 0.5 gives 1 − 0.2 / 0.5 = 0.6.
    return 1 - std::min(1.0f, (1 - cb) / cs);
}

float softLight(float cb, float cs)
{
    if (cs <= 0.5f)
        return cb - (1 - 2 * cs) * cb * (1 - cb);
    // The polynomial and the root both give 0.5 at cb = 0.25, so the curve has no step there.
    // Taking the polynomial below that point also keeps a negative cb away from the square root.
    const float d = cb <= 0.25f ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    return cb + (2 * cs - 1) * (d - cb);
}

// Blends one unpremultiplied channel, backdrop first. Coverage by alpha is left to blendPixel.
float separableBlend(BlendMode mode, float cb, float cs)
{
    switch (mode) {
    case BlendMode::Multiply: return cb * cs;
    case BlendMode::Screen: return screen(cb, cs);
    // Overlay is hard light with the layers exchanged: the backdrop decides between multiply and
    // screen.
    case BlendMode::Overlay: return hardLight(cs, cb);
    case BlendMode::Darken: return std::min(cb, cs);
    case BlendMode::Lighten: return std::max(cb, cs);
    case BlendMode::ColorDodge: return colorDodge(cb, cs);
    case BlendMode::ColorBurn: return colorBurn(cb, cs);
    case BlendMode::HardLight: return hardLight(cb, cs);
    case BlendMode::SoftLight: return softLight(cb, cs);
    case BlendMode::Difference: return std::abs(cb - cs);
    case BlendMode::Exclusion: return cb + cs - 2 * cb * cs;
    case BlendMode::LinearBurn: return std::max(cb + cs - 1, 0.0f);
    case BlendMode::LinearDodge: return std::min(cb + cs, 1.0f);
    // The top's lower half burns and its upper half dodges, each stretched to 0...1: cs = 0.25
    // burns with 0.5, cs = 0.75 dodges with 0.5.
    case BlendMode::VividLight: return cs <= 0.5f ? colorBurn(cb, 2 * cs) : colorDodge(cb, 2 * (cs - 0.5f));
    case BlendMode::LinearLight: return std::clamp(cb + 2 * cs - 1, 0.0f, 1.0f);
    case BlendMode::PinLight: return cs <= 0.5f ? std::min(cb, 2 * cs) : std::max(cb, 2 * cs - 1);
    case BlendMode::HardMix: return cb + cs >= blend_detail::hardMixThreshold ? 1.0f : 0.0f;
    default: return cs;
    }
}

// Non-separable modes: hue, saturation and luminosity of unpremultiplied RGB.
struct RGB {
    float r, g, b;
};

// The weights add up to 1, so adding d to all three channels raises the luminosity by exactly d,
// apart from rounding. setLum depends on this.
float lum(const RGB& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

RGB offset(const RGB& c, float d) { return {c.r + d, c.g + d, c.b + d}; }

// Scales the colour about its luminosity back into 0...1. The scale needs
// l − n > 0 (or x − l > 0); when rounding makes a grey look out of range the
// grey itself is the answer.
RGB clipColor(RGB c)
{
    // All three are measured once, before any scaling; the second test below still uses the x of
    // the incoming colour. clipColorVector does the same.
    const float l = lum(c);
    const float n = std::min({c.r, c.g, c.b});
    const float x = std::max({c.r, c.g, c.b});
    auto scaleAboutLum = [l](RGB v, float numerator, float denominator) {
        if (!(denominator > 0))
            return RGB{l, l, l};
        const float k = numerator / denominator;
        return RGB{l + (v.r - l) * k, l + (v.g - l) * k, l + (v.b - l) * k};
    };
    // The factor l / (l − n) brings the smallest channel to exactly 0: l + (n − l) · l / (l − n) =
    // 0. The next step brings the largest to 1 in the same way.
    if (n < 0)
        c = scaleAboutLum(c, l, l - n);
    if (x > 1)
        c = scaleAboutLum(c, 1 - l, x - l);
    return c;
}

// Shifts the colour to luminosity l, then clips. Since clipping scales about that luminosity, it
// changes the saturation and leaves l in place.
RGB setLum(const RGB& c, float l) { return clipColor(offset(c, l - lum(c))); }

float sat(const RGB& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Stretches the channels so that the smallest is 0 and the largest s, with the middle one in
// proportion. (0.2, 0.6, 0.4) with s = 0.8 becomes (0, 0.8, 0.4). The luminosity is not kept, so
// callers run setLum afterwards.
RGB setSat(RGB c, float s)
{
    // Pointers are sorted, not values, so that the writes below land in the right channels of c.
    float* channels[3] = {&c.r, &c.g, &c.b};
    std::sort(std::begin(channels), std::end(channels), [](const float* a, const float* b) { return *a < *b; });
    float& minimum = *channels[0];
    float& middle = *channels[1];
    float& maximum = *channels[2];
    if (maximum > minimum) {
        // The middle must be computed before the maximum is overwritten, and the minimum cleared
        // last, because this line reads the old values of both.
        middle = (middle - minimum) * s / (maximum - minimum);
        maximum = s;
    } else {
        // A grey has no hue to stretch, so it turns black whatever s is; this also avoids 0 / 0.
        middle = maximum = 0;
    }
    minimum = 0;
    return c;
}

// Saturation is set before luminosity because setSat shifts the luminosity. Luminosity is Color
// with the layers exchanged.
RGB nonSeparableBlend(BlendMode mode, const RGB& cb, const RGB& cs)
{
    switch (mode) {
    case BlendMode::Hue: return setLum(setSat(cs, sat(cb)), lum(cb));
    case BlendMode::Saturation: return setLum(setSat(cb, sat(cs)), lum(cb));
    case BlendMode::Color: return setLum(cs, lum(cb));
    case BlendMode::Luminosity: return setLum(cb, lum(cs));
    default: return cs;
    }
}

// Relies on the enum order: a separable mode must be declared before Hue, or it would be sent to
// nonSeparableBlend, whose default returns the top colour.
bool isSeparable(BlendMode mode) { return mode < BlendMode::Hue; }

} // namespace

// The reference for one pixel. The arguments come top first, whereas the formulas take the
// backdrop first.
BlendPixel blendPixel(BlendMode mode, const BlendPixel& top, const BlendPixel& bottom)
{
    const float as = top[3];
    const float ab = bottom[3];
    const RGB cs{unpremultiplied(top[0], as), unpremultiplied(top[1], as), unpremultiplied(top[2], as)};
    const RGB cb{unpremultiplied(bottom[0], ab), unpremultiplied(bottom[1], ab), unpremultiplied(bottom[2], ab)};

    RGB blended;
    if (isSeparable(mode))
        blended = {separableBlend(mode, cb.r, cs.r), separableBlend(mode, cb.g, cs.g),
                   separableBlend(mode, cb.b, cs.b)};
    else
        blended = nonSeparableBlend(mode, cb, cs);

    // The sum has three parts: top where the backdrop is absent, backdrop where the top is absent,
    // and the blended colour where both cover. Multiply with top 0.5 at alpha 0.5 and bottom 0.25
    // at alpha 0.5 gives 0.25 + 0.125 + 0.25 · 0.5 = 0.5, with alpha 0.75.
    const float both = as * ab;
    return {top[0] * (1 - ab) + bottom[0] * (1 - as) + both * blended.r,
            top[1] * (1 - ab) + bottom[1] * (1 - as) + both * blended.g,
            top[2] * (1 - ab) + bottom[2] * (1 - as) + both * blended.b,
            as + ab * (1 - as)};
}

} // namespace ci

#endif // HWY_ONCE

// ----------------------------------------------------------------------------
// The vector kernels, one copy per instruction set.

HWY_BEFORE_NAMESPACE();
namespace ci::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<float>;
using V = hn::Vec<D>;

// Handles the pixels the vector loops leave over; a count of 0 does nothing. Each pixel is
// finished before it is written, so output may be the same buffer as top or bottom.
void blendSpanOfReferences(BlendMode mode, const float* top, const float* bottom, float* output, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float* t = top + 4 * i;
        const float* b = bottom + 4 * i;
        const BlendPixel result = blendPixel(mode, {t[0], t[1], t[2], t[3]}, {b[0], b[1], b[2], b[3]});
        std::copy(result.begin(), result.end(), output + 4 * i);
    }
}

// Modes whose result has a form in premultiplied colour that needs no
// division: the pixels stay interleaved, each pixel's alpha broadcast over its
// four lanes, and each mode gives the whole colour from s, b, αs and αb.
// Where the same expression also gives αs + αb − αs·αb in the alpha lane, the
// mode says so and the lane is kept as computed.
struct MultiplyColour {
    // In the alpha lane s is αs and b is αb, so the expression becomes αs(1 − αb + αb) + αb(1 −
    // αs), which is the composite alpha.
    static constexpr bool alphaLaneFollows = true;
    // cs(1 − αb) + cb(1 − αs) + cs·cb = cs(1 − αb + cb) + cb(1 − αs)
    HWY_INLINE V operator()(D d, V s, V b, V sa, V ba) const
    {
        const V one = hn::Set(d, 1);
        return hn::MulAdd(s, hn::Add(hn::Sub(one, ba), b), hn::Mul(b, hn::Sub(one, sa)));
    }
};
struct ScreenColour {
    static constexpr bool alphaLaneFollows = true;
    // cs + cb − cs·cb
    HWY_INLINE V operator()(D, V s, V b, V, V) const { return hn::NegMulAdd(s, b, hn::Add(s, b)); }
};
struct DarkenColour {
    static constexpr bool alphaLaneFollows = true;
    // cs + cb − max(cs·αb, cb·αs)
    HWY_INLINE V operator()(D, V s, V b, V sa, V ba) const
    {
        // Multiplying min(Cs, Cb) by αs·αb gives min(cs·αb, cb·αs). Added to the uncovered parts,
        // this cancels the smaller product and leaves only the larger one to subtract. In the
        // alpha lane both products are αs·αb.
        return hn::Sub(hn::Add(s, b), hn::Max(hn::Mul(s, ba), hn::Mul(b, sa)));
    }
};
struct LightenColour {
    static constexpr bool alphaLaneFollows = true;
    // cs + cb − min(cs·αb, cb·αs)
    HWY_INLINE V operator()(D, V s, V b, V sa, V ba) const
    {
        return hn::Sub(hn::Add(s, b), hn::Min(hn::Mul(s, ba), hn::Mul(b, sa)));
    }
};
struct DifferenceColour {
    // The alpha lane would come out as αs + αb − 2·αs·αb: two alphas of 0.5 would give 0.5 where
    // 0.75 is right, so the loop replaces it.
    static constexpr bool alphaLaneFollows = false;
    // cs + cb − 2·min(cs·αb, cb·αs)
    HWY_INLINE V operator()(D, V s, V b, V sa, V ba) const
    {
        const V smaller = hn::Min(hn::Mul(s, ba), hn::Mul(b, sa));
        return hn::Sub(hn::Add(s, b), hn::Add(smaller, smaller));
    }
};
struct ExclusionColour {
    // Here too the product is subtracted twice, so the alpha lane has to be replaced.
    static constexpr bool alphaLaneFollows = false;
    // cs + cb − 2·cs·cb
    HWY_INLINE V operator()(D, V s, V b, V, V) const { return hn::NegMulAdd(hn::Add(s, s), b, hn::Add(s, b)); }
};
struct LinearBurnColour {
    static constexpr bool alphaLaneFollows = true;
    // cs(1 − αb) + cb(1 − αs) + max(cs·αb + cb·αs − αs·αb, 0)
    HWY_INLINE V operator()(D d, V s, V b, V sa, V ba) const
    {
        const V sBa = hn::Mul(s, ba);
        const V bSa = hn::Mul(b, sa);
        // Equals cs(1 − αb) + cb(1 − αs), built from the two products that the clamped term needs
        // anyway.
        const V kept = hn::Sub(hn::Add(s, b), hn::Add(sBa, bSa));
        return hn::Add(kept, hn::ZeroIfNegative(hn::NegMulAdd(sa, ba, hn::Add(sBa, bSa))));
    }
};
struct LinearDodgeColour {
    static constexpr bool alphaLaneFollows = true;
    // cs(1 − αb) + cb(1 − αs) + min(cs·αb + cb·αs, αs·αb)
    HWY_INLINE V operator()(D d, V s, V b, V sa, V ba) const
    {
        const V sBa = hn::Mul(s, ba);
        const V bSa = hn::Mul(b, sa);
        const V kept = hn::Sub(hn::Add(s, b), hn::Add(sBa, bSa));
        // The cap at 1 becomes a cap at αs·αb in premultiplied colour. In the alpha lane the sum
        // is 2·αs·αb, so for alphas of 0 or more the cap wins and the lane gets the composite
        // alpha.
        return hn::Add(kept, hn::Min(hn::Add(sBa, bSa), hn::Mul(sa, ba)));
    }
};

template <class Colour>
void blendPremultipliedSpan(BlendMode mode, const float* top, const float* bottom, float* output,
                            std::size_t count, Colour colour)
{
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    // The scalar target has a single lane, which cannot hold a whole pixel; there the loop is left
    // out and every pixel goes to the reference.
    const D d;
    const std::size_t pixelsPerVector = hn::Lanes(d) / 4;
    const hn::RebindToSigned<D> di;
    // True in lanes 3, 7, 11 and so on, where the low two bits of the index are both set: the
    // alpha of each interleaved pixel.
    const auto alphaLanes = hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    for (; i + pixelsPerVector <= count; i += pixelsPerVector) {
        const V s = hn::LoadU(d, top + 4 * i);
        const V b = hn::LoadU(d, bottom + 4 * i);
        // Broadcast works inside each 128-bit block. A block holds exactly one RGBA pixel because
        // the load starts on a pixel boundary, so every pixel gets its own alpha.
        const V sa = hn::Broadcast<3>(s);
        const V ba = hn::Broadcast<3>(b);
        V result = colour(d, s, b, sa, ba);
        if constexpr (!Colour::alphaLaneFollows)
            result = hn::IfThenElse(alphaLanes, hn::NegMulAdd(sa, ba, hn::Add(sa, ba)), result);
        hn::StoreU(result, d, output + 4 * i);
    }
#endif
    // With 8 lanes a vector holds 2 pixels, so a row of 11 leaves 1 for this call. It also takes
    // the whole row when that is shorter than a vector.
    blendSpanOfReferences(mode, top + 4 * i, bottom + 4 * i, output + 4 * i, count - i);
}

// The other modes work on unpremultiplied colour: the pixels are split into
// planes, one vector per channel.
struct Planes {
    V r, g, b;
};

// Vector code cannot branch per lane, so both halves are computed everywhere and the mask picks
// one. The comparison must be the same as in the scalar hardLight.
HWY_INLINE V hardLightVector(D d, V cb, V cs)
{
    const V twice = hn::Add(cs, cs);
    const V multiplied = hn::Mul(cb, twice);
    const V lifted = hn::Sub(twice, hn::Set(d, 1));
    const V screened = hn::NegMulAdd(cb, lifted, hn::Add(cb, lifted));
    return hn::IfThenElse(hn::Le(cs, hn::Set(d, 0.5f)), multiplied, screened);
}

HWY_INLINE V colorDodgeVector(D d, V cb, V cs)
{
    const V one = hn::Set(d, 1);
    const V zero = hn::Zero(d);
    const auto saturated = hn::Ge(cs, one);
    // Lanes that would divide by zero or by a negative number divide by 1 instead; the final
    // select discards their quotient.
    const V denominator = hn::IfThenElse(saturated, one, hn::Sub(one, cs));
    const V quotient = hn::Min(one, hn::Div(cb, denominator));
    // The outer select has the last word, which gives cb ≤ 0 the same priority over cs ≥ 1 as the
    // order of the scalar tests.
    return hn::IfThenElse(hn::Le(cb, zero), zero, hn::IfThenElse(saturated, one, quotient));
}

HWY_INLINE V colorBurnVector(D d, V cb, V cs)
{
    const V one = hn::Set(d, 1);
    const V zero = hn::Zero(d);
    const auto empty = hn::Le(cs, zero);
    const V denominator = hn::IfThenElse(empty, one, cs);
    const V burnt = hn::Sub(one, hn::Min(one, hn::Div(hn::Sub(one, cb), denominator)));
    // As in the scalar colorBurn, a white backdrop wins over a black top, so its select is the
    // outer one.
    return hn::IfThenElse(hn::Ge(cb, one), one, hn::IfThenElse(empty, zero, burnt));
}

struct OverlayBlend {
    // The arguments are exchanged on purpose: the backdrop takes the place of the top.
    HWY_INLINE V operator()(D d, V cb, V cs) const { return hardLightVector(d, cs, cb); }
};
struct HardLightBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const { return hardLightVector(d, cb, cs); }
};
struct ColorDodgeBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const { return colorDodgeVector(d, cb, cs); }
};
struct ColorBurnBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const { return colorBurnVector(d, cb, cs); }
};
struct SoftLightBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const
    {
        const V one = hn::Set(d, 1);
        const V twice = hn::Add(cs, cs);
        const V darkened = hn::NegMulAdd(hn::Mul(hn::Sub(one, twice), cb), hn::Sub(one, cb), cb);
        // ((16·Cb − 12)·Cb + 4)·Cb
        const V inner = hn::MulAdd(hn::Set(d, 16), cb, hn::Set(d, -12));
        const V polynomial = hn::Mul(hn::MulAdd(inner, cb, hn::Set(d, 4)), cb);
        // The root is taken in all lanes, including those that use the polynomial, so negative
        // values are zeroed first to avoid NaN.
        const V root = hn::Sqrt(hn::ZeroIfNegative(cb));
        const V lightness = hn::IfThenElse(hn::Le(cb, hn::Set(d, 0.25f)), polynomial, root);
        const V lightened = hn::MulAdd(hn::Sub(twice, one), hn::Sub(lightness, cb), cb);
        return hn::IfThenElse(hn::Le(cs, hn::Set(d, 0.5f)), darkened, lightened);
    }
};
struct VividLightBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const
    {
        const V half = hn::Set(d, 0.5f);
        // Both curves run on every lane, so burn also sees values above 1 and dodge values below
        // 0. Their guards keep those divisors non-zero, and the select drops the results.
        const V burnt = colorBurnVector(d, cb, hn::Add(cs, cs));
        const V upper = hn::Sub(cs, half);
        const V dodged = colorDodgeVector(d, cb, hn::Add(upper, upper));
        return hn::IfThenElse(hn::Le(cs, half), burnt, dodged);
    }
};
struct LinearLightBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const
    {
        const V sum = hn::Sub(hn::Add(cb, hn::Add(cs, cs)), hn::Set(d, 1));
        return hn::Min(hn::Max(sum, hn::Zero(d)), hn::Set(d, 1));
    }
};
struct PinLightBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const
    {
        const V twice = hn::Add(cs, cs);
        // cb = 0.6 with cs = 0.2 gives min(0.6, 0.4) = 0.4; with cs = 0.9 it gives max(0.6, 0.8) =
        // 0.8.
        const V lower = hn::Min(cb, twice);
        const V upper = hn::Max(cb, hn::Sub(twice, hn::Set(d, 1)));
        return hn::IfThenElse(hn::Le(cs, hn::Set(d, 0.5f)), lower, upper);
    }
};
struct HardMixBlend {
    HWY_INLINE V operator()(D d, V cb, V cs) const
    {
        // Uses the same threshold constant as the scalar version, so leftover pixels in a row
        // switch at the same sum.
        const auto reached = hn::Ge(hn::Add(cb, cs), hn::Set(d, blend_detail::hardMixThreshold));
        return hn::IfThenElseZero(reached, hn::Set(d, 1));
    }
};

// A separable B applied to each plane.
template <class Blend>
struct PerChannel {
    // Gives a one-channel blend the Planes signature, so that separable and non-separable modes
    // can share one loop.
    HWY_INLINE Planes operator()(D d, const Planes& cb, const Planes& cs) const
    {
        const Blend blend;
        return {blend(d, cb.r, cs.r), blend(d, cb.g, cs.g), blend(d, cb.b, cs.b)};
    }
};

// Non-separable modes. SetSat is written per channel, which needs no sort:
// (C − min)·s / (max − min) gives s for the largest, 0 for the smallest and
// the scaled middle for the third.
HWY_INLINE V lumVector(D d, const Planes& c)
{
    return hn::MulAdd(hn::Set(d, 0.3f), c.r, hn::MulAdd(hn::Set(d, 0.59f), c.g, hn::Mul(hn::Set(d, 0.11f), c.b)));
}

HWY_INLINE V minimumVector(const Planes& c) { return hn::Min(hn::Min(c.r, c.g), c.b); }
HWY_INLINE V maximumVector(const Planes& c) { return hn::Max(hn::Max(c.r, c.g), c.b); }

// Where `apply` holds: l + (C − l)·numerator/denominator, or l itself where the
// denominator is not positive (a grey that rounding pushed out of range).
HWY_INLINE Planes scaleAboutLum(D d, const Planes& c, V l, hn::Mask<D> apply, V numerator, V denominator)
{
    const auto scalable = hn::Gt(denominator, hn::Zero(d));
    const V k = hn::Div(numerator, hn::IfThenElse(scalable, denominator, hn::Set(d, 1)));
    // HWY_ATTR is needed because a lambda does not take on the instruction-set attributes of the
    // function around it.
    auto channel = [&](V v) HWY_ATTR {
        const V scaled = hn::IfThenElse(scalable, hn::MulAdd(hn::Sub(v, l), k, l), l);
        return hn::IfThenElse(apply, scaled, v);
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

HWY_INLINE Planes clipColorVector(D d, Planes c)
{
    const V l = lumVector(d, c);
    const V n = minimumVector(c);
    const V x = maximumVector(c);
    const V one = hn::Set(d, 1);
    // l and x come from the colour as it entered, and both steps use them, in step with the scalar
    // clipColor. The masks leave channels already in range as they were.
    c = scaleAboutLum(d, c, l, hn::Lt(n, hn::Zero(d)), l, hn::Sub(l, n));
    return scaleAboutLum(d, c, l, hn::Gt(x, one), hn::Sub(one, l), hn::Sub(x, l));
}

HWY_INLINE Planes setLumVector(D d, const Planes& c, V l)
{
    const V shift = hn::Sub(l, lumVector(d, c));
    return clipColorVector(d, {hn::Add(c.r, shift), hn::Add(c.g, shift), hn::Add(c.b, shift)});
}

HWY_INLINE V satVector(const Planes& c) { return hn::Sub(maximumVector(c), minimumVector(c)); }

HWY_INLINE Planes setSatVector(D d, const Planes& c, V s)
{
    const V n = minimumVector(c);
    const V range = hn::Sub(maximumVector(c), n);
    const auto coloured = hn::Gt(range, hn::Zero(d));
    // Grey pixels divide by 1 and are then zeroed, matching the scalar version, which turns a grey
    // black.
    const V divisor = hn::IfThenElse(coloured, range, hn::Set(d, 1));
    auto channel = [&](V v) HWY_ATTR {
        return hn::IfThenElseZero(coloured, hn::Div(hn::Mul(hn::Sub(v, n), s), divisor));
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

struct HueBlend {
    HWY_INLINE Planes operator()(D d, const Planes& cb, const Planes& cs) const
    {
        // Hue of the top, saturation and luminosity of the backdrop. The luminosity is set last
        // because changing the saturation disturbs it.
        return setLumVector(d, setSatVector(d, cs, satVector(cb)), lumVector(d, cb));
    }
};
struct SaturationBlend {
    HWY_INLINE Planes operator()(D d, const Planes& cb, const Planes& cs) const
    {
        return setLumVector(d, setSatVector(d, cb, satVector(cs)), lumVector(d, cb));
    }
};
struct ColorBlend {
    HWY_INLINE Planes operator()(D d, const Planes& cb, const Planes& cs) const
    {
        return setLumVector(d, cs, lumVector(d, cb));
    }
};
struct LuminosityBlend {
    HWY_INLINE Planes operator()(D d, const Planes& cb, const Planes& cs) const
    {
        return setLumVector(d, cb, lumVector(d, cs));
    }
};

// The loop for modes that need real colours: split into planes, divide alpha out, blend, then
// composite with the original premultiplied values.
template <class Blend>
void blendUnpremultipliedSpan(BlendMode mode, const float* top, const float* bottom, float* output,
                              std::size_t count, Blend blend)
{
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const V one = hn::Set(d, 1);
    const V zero = hn::Zero(d);
    std::size_t i = 0;
    // Each vector holds one channel, so a step covers as many pixels as there are lanes: 8 lanes
    // take 8 pixels, or 32 floats.
    for (; i + lanes <= count; i += lanes) {
        Planes s, b;
        V sa, ba;
        hn::LoadInterleaved4(d, top + 4 * i, s.r, s.g, s.b, sa);
        hn::LoadInterleaved4(d, bottom + 4 * i, b.r, b.g, b.b, ba);
        const auto topShows = hn::Gt(sa, zero);
        const auto bottomShows = hn::Gt(ba, zero);
        // A transparent pixel divides by 1 and its colour is then masked to 0, the same result as
        // the scalar unpremultiplied().
        const V topDivisor = hn::IfThenElse(topShows, sa, one);
        const V bottomDivisor = hn::IfThenElse(bottomShows, ba, one);
        auto unpremultiplied = [&](const Planes& c, hn::Mask<D> shows, V divisor) HWY_ATTR {
            return Planes{hn::IfThenElseZero(shows, hn::Div(c.r, divisor)),
                          hn::IfThenElseZero(shows, hn::Div(c.g, divisor)),
                          hn::IfThenElseZero(shows, hn::Div(c.b, divisor))};
        };
        // The backdrop goes first here, although the spans are passed top first.
        const Planes blended = blend(d, unpremultiplied(b, bottomShows, bottomDivisor),
                                     unpremultiplied(s, topShows, topDivisor));
        const V keepTop = hn::Sub(one, ba);
        const V keepBottom = hn::Sub(one, sa);
        const V both = hn::Mul(sa, ba);
        auto composite = [&](V top, V bottom, V x) HWY_ATTR {
            // The same three-part sum as in blendPixel: top · (1 − αb) + bottom · (1 − αs) + αs ·
            // αb · blended.
            return hn::MulAdd(top, keepTop, hn::MulAdd(bottom, keepBottom, hn::Mul(both, x)));
        };
        hn::StoreInterleaved4(composite(s.r, b.r, blended.r), composite(s.g, b.g, blended.g),
                              composite(s.b, b.b, blended.b), hn::MulAdd(ba, keepBottom, sa), d, output + 4 * i);
    }
    blendSpanOfReferences(mode, top + 4 * i, bottom + 4 * i, output + 4 * i, count - i);
}

// The unnamed last argument only carries the blend type; PerChannel constructs its own instance.
template <class Blend>
void blendSeparableSpan(BlendMode mode, const float* top, const float* bottom, float* output, std::size_t count,
                        Blend)
{
    blendUnpremultipliedSpan(mode, top, bottom, output, count, PerChannel<Blend>());
}

// Sends each mode to its loop. The mode is passed on as well as the functor because the leftover
// pixels need it for blendPixel; the two must name the same mode, or the end of a row would be
// blended differently.
void blendSpanForTarget(BlendMode mode, const float* top, const float* bottom, float* output, std::size_t count)
{
    switch (mode) {
    case BlendMode::Multiply: return blendPremultipliedSpan(mode, top, bottom, output, count, MultiplyColour());
    case BlendMode::Screen: return blendPremultipliedSpan(mode, top, bottom, output, count, ScreenColour());
    case BlendMode::Darken: return blendPremultipliedSpan(mode, top, bottom, output, count, DarkenColour());
    case BlendMode::Lighten: return blendPremultipliedSpan(mode, top, bottom, output, count, LightenColour());
    case BlendMode::Difference: return blendPremultipliedSpan(mode, top, bottom, output, count, DifferenceColour());
    case BlendMode::Exclusion: return blendPremultipliedSpan(mode, top, bottom, output, count, ExclusionColour());
    case BlendMode::LinearBurn: return blendPremultipliedSpan(mode, top, bottom, output, count, LinearBurnColour());
    case BlendMode::LinearDodge: return blendPremultipliedSpan(mode, top, bottom, output, count, LinearDodgeColour());
    case BlendMode::Overlay: return blendSeparableSpan(mode, top, bottom, output, count, OverlayBlend());
    case BlendMode::ColorDodge: return blendSeparableSpan(mode, top, bottom, output, count, ColorDodgeBlend());
    case BlendMode::ColorBurn: return blendSeparableSpan(mode, top, bottom, output, count, ColorBurnBlend());
    case BlendMode::HardLight: return blendSeparableSpan(mode, top, bottom, output, count, HardLightBlend());
    case BlendMode::SoftLight: return blendSeparableSpan(mode, top, bottom, output, count, SoftLightBlend());
    case BlendMode::VividLight: return blendSeparableSpan(mode, top, bottom, output, count, VividLightBlend());
    case BlendMode::LinearLight: return blendSeparableSpan(mode, top, bottom, output, count, LinearLightBlend());
    case BlendMode::PinLight: return blendSeparableSpan(mode, top, bottom, output, count, PinLightBlend());
    case BlendMode::HardMix: return blendSeparableSpan(mode, top, bottom, output, count, HardMixBlend());
    case BlendMode::Hue: return blendUnpremultipliedSpan(mode, top, bottom, output, count, HueBlend());
    case BlendMode::Saturation: return blendUnpremultipliedSpan(mode, top, bottom, output, count, SaturationBlend());
    case BlendMode::Color: return blendUnpremultipliedSpan(mode, top, bottom, output, count, ColorBlend());
    case BlendMode::Luminosity: return blendUnpremultipliedSpan(mode, top, bottom, output, count, LuminosityBlend());
    }
    // Reached only for a value outside the listed modes. The reference then uses the top colour as
    // the blend result, which amounts to plain top-over-bottom compositing.
    blendSpanOfReferences(mode, top, bottom, output, count);
}

} // namespace ci::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

// Builds the table of the per-instruction-set copies. It belongs in the part compiled once, in the
// namespace that encloses HWY_NAMESPACE.
HWY_EXPORT(blendSpanForTarget);

void blendSpan(BlendMode mode, const float* top, const float* bottom, float* output, std::size_t count)
{
    // Calls the copy for the best instruction set that was compiled in and that the CPU supports.
    HWY_DYNAMIC_DISPATCH(blendSpanForTarget)(mode, top, bottom, output, count);
}

} // namespace ci
#endif // HWY_ONCE
