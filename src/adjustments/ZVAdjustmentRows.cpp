// The adjustments' rows, compiled once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each further target, so the path must
// follow this file when it is moved or renamed.
#define HWY_TARGET_INCLUDE "adjustments/ZVAdjustmentRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVHSLConversions.h"
#include "adjustments/ZVLevelsFilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

// The code from here to HWY_AFTER_NAMESPACE is compiled for each target with that target's
// instructions, in a namespace of its own. Code needed once belongs in the HWY_ONCE part below.
HWY_BEFORE_NAMESPACE();
namespace adjustments {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// a × clamp((p/a − ½) c + ½ + b, 0, 1) = clamp(p c + a (½ − ½c + b), 0, a);
// the alpha lane takes c = 1 and no bias, so it stays a.
void BrightnessContrast(const float* in, float* out, int count, float brightness, float contrast)
{
#if HWY_TARGET != HWY_SCALAR
    // The scalar target has one lane and cannot hold a pixel's four channels, so Broadcast<3> has
    // nothing to work on there; it takes the plain version instead.
    const hn::ScalableTag<float> df;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float lanes[2][hn::MaxLanes(df)];
    for (std::size_t k = 0; k < N; ++k) {
        // Pixels are interleaved and a vector starts on a pixel, so every fourth lane is alpha.
        const bool alpha = (k & 3) == 3;
        lanes[0][k] = alpha ? 1.0f : contrast;
        // The bias is scaled by alpha later, which saves a division. With contrast 2 and
        // brightness 0.1 it is −0.4: a premultiplied 0.4 at alpha 0.8 becomes 0.8 − 0.32 = 0.48,
        // which is 0.6 unpremultiplied.
        lanes[1][k] = alpha ? 0.0f : 0.5f - 0.5f * contrast + brightness;
    }
    const auto gain = hn::Load(df, lanes[0]), bias = hn::Load(df, lanes[1]);
    const auto zero = hn::Zero(df);
    ci::HWY_NAMESPACE::ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        const auto v = hn::MulAdd(c, gain, hn::Mul(a, bias));
        // The upper bound is held at 0 or more, so it cannot fall below the lower one when alpha
        // is negative.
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
    // Multiplying by this pattern clears the colour lanes and leaves alpha, which makes opaque
    // black premultiplied by the pixel's alpha.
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
        // Both sides of the comparison carry alpha, so nothing is divided. A grey of 0.3 at alpha
        // 0.5 against a threshold of 0.5 compares 0.3 with about 0.25 and turns white: (0.5, 0.5,
        // 0.5, 0.5).
        return hn::IfThenElse(hn::Ge(y, hn::Mul(a, level)), a, hn::Mul(a, alphaLane));
    });
#else
    reference::thresholdRow(in, out, count, threshold);
#endif
}


// Per lane: the level s = clamp(c / a × 255, 0, 255) (0 for no alpha or
// no number), the entries at floor(s) and the next level gathered from the
// lane's channel plane and blended by the fraction; alpha lanes keep alpha.
void Curves(const float* in, float* out, int count, const float* entries)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN std::int32_t planes[hn::MaxLanes(di)];
    HWY_ALIGN float alphaLanes[hn::MaxLanes(df)];
    for (std::size_t k = 0; k < N; ++k) {
        // Offsets into the three tables of 256 entries, which lie one after another. Alpha lanes
        // gather too, so they get offset 0 to stay inside the tables; what they read is dropped at
        // the end.
        planes[k] = (k & 3) == 3 ? 0 : std::int32_t(k & 3) * 256;
        alphaLanes[k] = (k & 3) == 3 ? 1.0f : 0.0f;
    }
    const auto plane = hn::Load(di, planes);
    const auto isAlpha = hn::Gt(hn::Load(df, alphaLanes), hn::Zero(df));
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.0f), top = hn::Set(df, 255.0f);
    const auto last = hn::Set(di, 255), step = hn::Set(di, 1);
    ci::HWY_NAMESPACE::ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        const auto some = hn::Gt(a, zero);
        // Dividing by 1 where there is no alpha avoids a division by zero; the next step sets
        // those lanes to 0.
        const auto level = hn::Mul(hn::Div(c, hn::IfThenElse(some, a, one)), top);
        // Not greater than 0 takes in no number too.
        const auto s = hn::IfThenElseZero(hn::And(some, hn::Gt(level, zero)), hn::Min(level, top));
        // The conversion cuts towards zero, which equals the floor because s is not negative.
        const auto whole = hn::ConvertTo(di, s);
        const auto fraction = hn::Sub(s, hn::ConvertTo(df, whole));
        const auto low = hn::GatherIndex(df, entries, hn::Add(whole, plane));
        // Held at 255 before the plane is added, otherwise the last red level would blend with the
        // first green entry. A colour of 0.5 gives level 127.5, halfway between entries 127 and
        // 128.
        const auto high = hn::GatherIndex(df, entries, hn::Add(hn::Min(hn::Add(whole, step), last), plane));
        const auto v = hn::MulAdd(hn::Sub(high, low), fraction, low);
        const auto alpha = hn::Min(hn::Max(a, zero), one);
        // Colour is clamped before it is premultiplied, and by the clamped alpha, so no channel
        // ends up above the alpha written beside it.
        return hn::IfThenElse(isAlpha, alpha, hn::Mul(hn::Min(hn::Max(v, zero), one), alpha));
    });
#else
    reference::curvesRow(in, out, count, entries);
#endif
}


// The reference's stages on whole vectors of deinterleaved pixels, with the
// same operations in the same order; both branches of each choice are
// computed and one is kept, so greys divide by 1 instead of 0. The columns
// are gathered.
void HueSaturation(const float* in, float* out, int count, const HueSaturationTables& tables)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    using VF = hn::Vec<decltype(df)>;
    const int N = int(hn::Lanes(df));
    const VF zero = hn::Zero(df), one = hn::Set(df, 1.0f), half = hn::Set(df, 0.5f), two = hn::Set(df, 2.0f);
    const VF sixth = hn::Set(df, 0.166666667f), third = hn::Set(df, 0.333333333f),
             twoThirds = hn::Set(df, 0.666666667f);
    const VF backThird = hn::Set(df, 0.3333333333f), backTwoThirds = hn::Set(df, 0.6666666666667f),
             six = hn::Set(df, 6.0f);
    const VF lastColumn = hn::Set(df, 359.0f), nearGrey = hn::Set(df, 0.01f);
    const auto clamp01 = [&](VF x) { return hn::Min(hn::Max(x, zero), one); };
    // Maps a hue of 0 to 1 to one of the 360 columns; the clamp keeps the gathers inside the
    // tables. Halves go up, so 180.5 gives column 181, where rounding to even would give 180.
    const auto column = [&](VF h) {
        const VF x = hn::Mul(clamp01(h), lastColumn);
        const VF whole = hn::Floor(x);
        return hn::ConvertTo(di, hn::Add(whole, hn::IfThenElseZero(hn::Ge(hn::Sub(x, whole), half), one)));
    };
    int i = 0;
    // Each vector holds one channel of N pixels, so i counts pixels and the float offset is 4 * i.
    for (; i + N <= count; i += N) {
        VF r, g, b, a;
        hn::LoadInterleaved4(df, in + 4 * i, r, g, b, a);
        const auto some = hn::Gt(a, zero);
        // Multiplies by the reciprocal, as the plain version does, instead of dividing each
        // channel, which could round differently.
        const VF unpremultiply = hn::IfThenElseZero(some, hn::Div(one, hn::IfThenElse(some, a, one)));
        r = hn::Mul(r, unpremultiply), g = hn::Mul(g, unpremultiply), b = hn::Mul(b, unpremultiply);

        const VF max = hn::Max(hn::Max(r, g), b), min = hn::Min(hn::Min(r, g), b);
        const VF d = hn::Sub(max, min);
        VF l = hn::Div(hn::Add(max, min), two);
        const auto grey = hn::Eq(max, min);
        const VF delta = hn::IfThenElse(grey, one, d);
        VF s = hn::IfThenElse(hn::Le(l, half), hn::Div(d, hn::Mul(two, l)), hn::Div(d, hn::Sub(two, hn::Mul(two, l))));
        // Black and white divide 0 by 0 in the line above, so this must come after it to replace
        // the result with 0 for greys.
        s = hn::IfThenZeroElse(grey, s);
        // The added 1 keeps reds that lean to blue from going negative: (1, 0, 0.5) gives −0.083 +
        // 1 = 0.917.
        const VF redHue = hn::Add(hn::Mul(hn::Div(hn::Sub(g, b), delta), sixth), hn::IfThenElseZero(hn::Lt(g, b), one));
        const VF greenHue = hn::Add(hn::Mul(hn::Div(hn::Sub(b, r), delta), sixth), third);
        const VF blueHue = hn::Add(hn::Mul(hn::Div(hn::Sub(r, g), delta), sixth), twoThirds);
        // Red is tested first, then green, which settles the hue when two channels share the
        // maximum.
        const VF sourceHue = hn::IfThenElse(hn::Eq(max, r), redHue, hn::IfThenElse(hn::Eq(max, g), greenHue, blueHue));

        const auto source = column(sourceHue);
        const VF ratio = hn::Div(d, nearGrey);
        // Near grey the hue is unstable, so the change is held back there: a chroma of 0.005 gives
        // a ratio of 0.5 and a quarter of the change.
        const VF fade = hn::IfThenElse(hn::Ge(d, nearGrey), one, hn::Mul(ratio, ratio));
        // Table values of 0 to 1 become changes of −1 to 1, with 0.5 giving none.
        const VF change = hn::Mul(hn::Sub(hn::GatherIndex(df, tables.saturation, source), half), two);
        s = clamp01(hn::IfThenElse(grey, s, hn::Add(s, hn::Mul(change, fade))));
        // The table holds the new hue itself, not a shift. Greys take 0, so they read column 0
        // further down, and they keep a saturation of 0.
        const VF h = clamp01(hn::IfThenZeroElse(grey, hn::GatherIndex(df, tables.hue, source)));
        l = clamp01(l);

        const VF q = hn::IfThenElse(hn::Lt(l, half), hn::Mul(l, hn::Add(one, s)), hn::Sub(hn::Add(l, s), hn::Mul(l, s)));
        const VF p = hn::Sub(hn::Mul(two, l), q);
        const VF slope = hn::Mul(hn::Sub(q, p), six);
        // Gives one channel from its place on the hue circle, a third of a turn apart for red,
        // green and blue. One wrap each way is enough, as h lies in 0 to 1. For h = 0, s = 1 and l
        // = 0.5, p is 0 and q is 1: red at 1/3 falls on the flat top and gets 1, green at 0 gets
        // 0.
        const auto channel = [&](VF t) {
            t = hn::IfThenElse(hn::Lt(t, zero), hn::Add(t, one), t);
            t = hn::IfThenElse(hn::Gt(t, one), hn::Sub(t, one), t);
            const VF rising = hn::Add(p, hn::Mul(slope, t));
            const VF falling = hn::Add(p, hn::Mul(slope, hn::Sub(backTwoThirds, t)));
            return hn::IfThenElse(hn::Lt(t, sixth), rising,
                                  hn::IfThenElse(hn::Lt(t, half), q, hn::IfThenElse(hn::Lt(t, backTwoThirds), falling, p)));
        };
        VF rgb[3] = {channel(hn::Add(h, backThird)), channel(h), channel(hn::Sub(h, backThird))};

        // The lightness changes belong to the new hue, so the column is looked up again; using the
        // source column would apply another colour's setting.
        const auto target = column(h);
        const VF colour = hn::Mul(hn::Sub(hn::GatherIndex(df, tables.lightness, target), half), two);
        const VF master = hn::Mul(hn::Sub(hn::GatherIndex(df, tables.master, target), half), two);
        const auto darker = hn::Le(colour, zero), darkerMaster = hn::Le(master, zero);
        // Taken before the loop, which overwrites the channels one by one while the later ones
        // still need the original extremes.
        const VF lowest = hn::Min(hn::Min(rgb[0], rgb[1]), rgb[2]), highest = hn::Max(hn::Max(rgb[0], rgb[1]), rgb[2]);
        for (VF& x : rgb) {
            // At colour −0.5, (0.8, 0.4, 0.2) becomes (0.5, 0.3, 0.2): the channels close in on
            // the lowest, so darkening also takes away colour.
            x = hn::IfThenElse(darker, hn::Add(x, hn::Mul(hn::Sub(x, lowest), colour)),
                               hn::Add(x, hn::Mul(hn::Sub(highest, x), colour)));
            x = clamp01(x);
            x = hn::IfThenElse(darkerMaster, hn::Add(x, hn::Mul(x, master)), hn::Add(x, hn::Mul(hn::Sub(one, x), master)));
            x = hn::Mul(clamp01(x), a);
        }
        hn::StoreInterleaved4(rgb[0], rgb[1], rgb[2], a, df, out + 4 * i);
    }
    // The pixels that don't fill a vector go through the plain version. A change to either must be
    // made in both, or the end of a row would differ from the rest.
    reference::hueSaturationRow(in + 4 * i, out + 4 * i, count - i, tables);
#else
    reference::hueSaturationRow(in, out, count, tables);
#endif
}

// Per lane: x = c / a (0 for no alpha or no number), the line plus the
// three weighted bumps, times a; alpha lanes keep alpha.
void Levels(const float* in, float* out, int count, const LevelsVectors& v)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    using V = hn::Vec<decltype(df)>;
    const std::size_t N = hn::Lanes(df);
    HWY_ALIGN float alphaLanes[hn::MaxLanes(df)];
    for (std::size_t k = 0; k < N; ++k)
        alphaLanes[k] = (k & 3) == 3 ? 1.0f : 0.0f;
    const auto isAlpha = hn::Gt(hn::Load(df, alphaLanes), hn::Zero(df));
    const auto zero = hn::Zero(df), one = hn::Set(df, 1.0f), two = hn::Set(df, 2.0f), three = hn::Set(df, 3.0f);
    const auto offset = hn::Set(df, v.linear[0]), slope = hn::Set(df, v.linear[1]);
    // One bump as vectors, in the order of its four floats: centre, scale left of it, scale right
    // of it, weight.
    struct Bump {
        V centre, left, right, weight;
    };
    const auto bumpOf = [&](const std::array<float, 4>& b) {
        return Bump{hn::Set(df, b[0]), hn::Set(df, b[1]), hn::Set(df, b[2]), hn::Set(df, b[3])};
    };
    // Added in the same order as in reference::levelsRow, since the order of float additions
    // affects the rounding.
    const Bump bumps[3] = {bumpOf(v.midtone), bumpOf(v.dark), bumpOf(v.light)};
    ci::HWY_NAMESPACE::ForEachVector(df, in, out, count, [&](auto c) {
        const auto a = hn::Broadcast<3>(c);
        const auto some = hn::Gt(a, zero);
        const auto x = hn::IfThenElseZero(some, hn::Div(c, hn::IfThenElse(some, a, one)));
        auto r = hn::MulAdd(slope, x, offset);
        for (const Bump& b : bumps) {
            auto u = hn::Sub(x, b.centre);
            // Turns the distance from the centre into units of the bump's width, with a separate
            // scale on each side.
            u = hn::Mul(u, hn::IfThenElse(hn::Lt(u, zero), b.left, b.right));
            // 1 − (3 + 2u) u², 0 left of u = −1.
            const auto d = hn::NegMulAdd(hn::Mul(hn::MulAdd(two, u, three), u), u, one);
            r = hn::MulAdd(hn::IfThenZeroElse(hn::Lt(hn::Add(u, one), zero), d), b.weight, r);
        }
        // Alpha goes through unchanged here, without the clamp that Curves applies.
        return hn::IfThenElse(isAlpha, a, hn::Mul(r, a));
    });
#else
    reference::levelsRow(in, out, count, v);
#endif
}

} // namespace HWY_NAMESPACE
} // namespace adjustments
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace adjustments {

// Each export builds the table of one function's per-target versions that the dispatch below
// chooses from. It has to stand in the namespace that encloses HWY_NAMESPACE, and a new row needs
// its own.
HWY_EXPORT(BrightnessContrast);
HWY_EXPORT(Threshold);
HWY_EXPORT(Curves);
HWY_EXPORT(HueSaturation);
HWY_EXPORT(Levels);

// The public rows only pass their arguments on; the version is picked at run time for the
// processor in use.
void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast)
{
    HWY_DYNAMIC_DISPATCH(BrightnessContrast)(in, out, count, brightness, contrast);
}

void thresholdRow(const float* in, float* out, int count, float threshold)
{
    HWY_DYNAMIC_DISPATCH(Threshold)(in, out, count, threshold);
}

void curvesRow(const float* in, float* out, int count, const float* entries)
{
    HWY_DYNAMIC_DISPATCH(Curves)(in, out, count, entries);
}

void hueSaturationRow(const float* in, float* out, int count, const HueSaturationTables& tables)
{
    HWY_DYNAMIC_DISPATCH(HueSaturation)(in, out, count, tables);
}

void levelsRow(const float* in, float* out, int count, const LevelsVectors& v)
{
    HWY_DYNAMIC_DISPATCH(Levels)(in, out, count, v);
}

namespace reference {

namespace {

// Height of one bump at p: 1 at the centre, easing down to 0 at u = −1 and cut off beyond it.
// Halfway, at u = −0.5, it is 1 − 2 × 0.25 = 0.5.
float levelsBump(float p, const std::array<float, 4>& v)
{
    float u = p - v[0];
    u *= u < 0 ? v[1] : v[2];
    return u + 1 < 0 ? 0.0f : 1 - (3 + 2 * u) * u * u;
}

} // namespace

void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        // std::clamp needs its lower bound not to exceed the upper one, so a negative alpha counts
        // as 0 here, while the alpha written out is the input's.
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
        // Where alpha is 0 both choices give 0, so clear pixels stay clear whatever the threshold.
        const float white = y >= a * (threshold - kThresholdSlack) ? a : 0.0f;
        o[0] = o[1] = o[2] = white;
        o[3] = a;
    }
}

void curvesRow(const float* in, float* out, int count, const float* entries)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        const float alpha = std::clamp(a, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k) {
            const float level = a > 0.0f ? c[k] / a * 255.0f : 0.0f;
            // Written as "greater than 0" so that a level that is not a number becomes 0;
            // converting it to int below would be undefined.
            const float s = level > 0.0f ? std::min(level, 255.0f) : 0.0f;
            const int whole = int(s);
            const float* plane = entries + 256 * k;
            // At s = 255 both entries are the last one and the fraction is 0, so nothing is read
            // past the plane.
            const float low = plane[whole], high = plane[std::min(whole + 1, 255)];
            o[k] = std::clamp((high - low) * (s - float(whole)) + low, 0.0f, 1.0f) * alpha;
        }
        o[3] = alpha;
    }
}

// Below a chroma of 0.01 the saturation change fades with its square.
static float nearGreyFactor(float chroma)
{
    if (chroma >= 0.01f)
        return 1.0f;
    const float ratio = chroma / 0.01f;
    return ratio * ratio;
}

// Handles one pixel at a time and reads its channels before it writes them, so in and out may be
// the same row.
void hueSaturationRow(const float* in, float* out, int count, const HueSaturationTables& tables)
{
    for (int p = 0; p < count; ++p, in += 4, out += 4) {
        const float alpha = in[3];
        const float unpremultiply = alpha > 0.0f ? 1.0f / alpha : 0.0f;
        HSLD c = rgbToHSLD(in[0] * unpremultiply, in[1] * unpremultiply, in[2] * unpremultiply);
        // A grey has no hue to look up, so its hue and saturation skip the tables; the lightness
        // changes further down still run for it.
        if (c.h != kNoHue) {
            // The index comes from the source hue, so it must be taken before c.h is replaced.
            const auto n = std::size_t(hueTableIndex(c.h));
            c.s += (tables.saturation[n] - 0.5f) * 2.0f * nearGreyFactor(c.d);
            c.h = tables.hue[n];
        }
        c.h = std::clamp(c.h, 0.0f, 1.0f);
        c.s = std::clamp(c.s, 0.0f, 1.0f);
        c.l = std::clamp(c.l, 0.0f, 1.0f);
        float rgb[3];
        hslToRGB(c.h, c.s, c.l, rgb);

        // Looked up again, now with the new and clamped hue; this n is not the one above.
        const auto n = std::size_t(hueTableIndex(c.h));
        const float colour = (tables.lightness[n] - 0.5f) * 2.0f;
        const float master = (tables.master[n] - 0.5f) * 2.0f;
        const float min = std::min({rgb[0], rgb[1], rgb[2]});
        const float max = std::max({rgb[0], rgb[1], rgb[2]});
        for (int k = 0; k < 3; ++k) {
            float x = rgb[k];
            x = colour <= 0.0f ? x + (x - min) * colour : x + (max - x) * colour;
            x = std::clamp(x, 0.0f, 1.0f);
            // Master −1 gives black and 1 gives white: at 0.5, a channel of 0.4 becomes 0.4 + 0.6
            // × 0.5 = 0.7.
            x = master <= 0.0f ? x + x * master : x + (1.0f - x) * master;
            out[k] = std::clamp(x, 0.0f, 1.0f) * alpha;
        }
        out[3] = alpha;
    }
}

void levelsRow(const float* in, float* out, int count, const LevelsVectors& v)
{
    for (int i = 0; i < count; ++i) {
        const float* p = in + 4 * i;
        float* q = out + 4 * i;
        const float a = p[3];
        for (int c = 0; c < 3; ++c) {
            const float x = a > 0 ? p[c] / a : 0.0f;
            // The bumps are added to this straight line, so with all three weights at 0 the line
            // alone remains.
            float r = v.linear[0] + v.linear[1] * x;
            r += levelsBump(x, v.midtone) * v.midtone[3];
            r += levelsBump(x, v.dark) * v.dark[3];
            r += levelsBump(x, v.light) * v.light[3];
            q[c] = r * a;
        }
        q[3] = a;
    }
}

} // namespace reference
} // namespace adjustments
#endif
