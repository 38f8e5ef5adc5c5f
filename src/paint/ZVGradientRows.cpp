// Gradient rows, compiled once per SIMD target (Highway's foreach_target).
// The file is built without floating-point contraction: every product and
// sum rounds as in the per-pixel functions, so the two agree to the bit but
// where a vector function stands in for the C library's (the angle's
// arctangent, the dither's sine).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "paint/ZVGradientRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "ci/VectorRows-inl.h"

#include "paint/ZVGradientRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#ifndef ZV_PAINT_GRADIENT_ROWS_ONCE
#define ZV_PAINT_GRADIENT_ROWS_ONCE

namespace zvgradient {

// One ramp's segments, indexed by left stop i (0 ... n, n the width of the
// table it blends).
struct Segments {
    // The left stop of each left-stop table entry, and one more for a
    // position outside the table.
    std::vector<std::int64_t> ofEntry;
    double entries = 0;
    // By kind: linear, the segment's ends A and B and |B − A| + 1e-20;
    // radial, G times the ratio at i (in ax) and at the right stop (in bx);
    // angle, the ratio at i (in ax) and the clamped span + 1e-20.
    std::vector<double> ax, ay, bx, by, span, inverseSpan;
    // Colour (red, green, blue, alpha) at the left stop and the change to
    // the right one; alpha only where the opacity uses these segments.
    std::array<std::vector<double>, 4> start, change;
    // 1 where the colours differ enough to dither.
    std::vector<std::int64_t> dithered;
};

struct GradientRows::Setup {
    Kind kind = Kind::Linear;
    // A zero-length line: one colour everywhere, the start colour but for
    // the radial kernel's end colour.
    bool constant = false;
    Vec2 start, end;
    double yOffset = 0;
    double length = 0;       // G
    double inverseLength = 0;
    Vec2 unit;               // (E − S) / G
    Vec2 direction;          // (E − S) normalised as the angle kernel does
    // Red, green, blue and opacity, not premultiplied.
    std::array<double, 4> startColour{}, endColour{};
    bool dither = false;
    bool shared = false;     // the opacity uses the colour's segments
    Segments colour, opacity;
};

// `count` pixels of one colour (red, green, blue, opacity), premultiplied
// as the rows' store does it.
inline void fillPremultiplied(const std::array<double, 4>& colour, int count, float* out)
{
    const float premultiplied[4] = {float(colour[0] * colour[3]), float(colour[1] * colour[3]),
                                    float(colour[2] * colour[3]), float(colour[3])};
    for (int i = 0; i < count; ++i)
        std::copy(premultiplied, premultiplied + 4, out + 4 * i);
}

// The pixels of row y (centres at y + 0.5 + yOffset) that may lie inside
// the radial kernel's circle, [first, last) of the `count` from x; the rest
// lie outside for certain, with a margin far above the rounding of their
// radii. None when the circle is too large for the margin to hold.
inline bool radialRowSpan(const GradientRows::Setup& s, int x, int y, int count, int* first, int* last)
{
    constexpr double kLargest = 1e7;
    const double g = s.length;
    if (!(g < kLargest) || !(std::abs(s.start.x) < kLargest) || !(std::abs(s.start.y) < kLargest))
        return false;
    const double dy = (y + 0.5 + s.yOffset) - s.start.y;
    if (std::abs(dy) > g + 2) {
        *first = *last = 0;
        return true;
    }
    const double reach = std::sqrt(std::max(0.0, g * g - dy * dy)) + 2;
    // Centre x + i + 0.5 within reach of the circle's centre.
    const double lo = std::floor(s.start.x - reach - 0.5 - x) - 1;
    const double hi = std::ceil(s.start.x + reach - 0.5 - x) + 2;
    *first = int(std::clamp(lo, 0.0, double(count)));
    *last = std::max(*first, int(std::clamp(hi, 0.0, double(count))));
    return true;
}

} // namespace zvgradient
#endif

HWY_BEFORE_NAMESPACE();
namespace zvgradient {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;
using Setup = GradientRows::Setup;
using ci::HWY_NAMESPACE::Atan2;

// Measured against the C library's sine on every target: within 4e-16 up to
// 1e9 (its documented range is the float one); the quadrant is an int32, so
// the reduction fails from about 6.7e9. Larger arguments take the scalar sine.
constexpr double kVectorSineLimit = 1e9;

HWY_INLINE V Clamp01(D d, V v)
{
    const V zero = hn::Zero(d), one = hn::Set(d, 1.0);
    return hn::IfThenElse(hn::Lt(v, zero), zero, hn::IfThenElse(hn::Lt(one, v), one, v));
}

// Halves round down.
HWY_INLINE V ToInt(D d, V v)
{
    const V t = hn::Trunc(v);
    return hn::IfThenElse(hn::Gt(hn::Sub(v, t), hn::Set(d, 0.5)), hn::Add(t, hn::Set(d, 1.0)), t);
}

HWY_INLINE V Cubic(D d, V x)
{
    const V linear = hn::Add(hn::Set(d, 0.0004781135), hn::Mul(hn::Set(d, 0.4950692), x));
    const V square = hn::Mul(hn::Mul(hn::Set(d, 1.495183), x), x);
    const V cube = hn::Mul(hn::Mul(hn::Mul(hn::Set(d, 0.993463), x), x), x);
    return Clamp01(d, hn::Sub(hn::Add(linear, square), cube));
}

HWY_INLINE V LengthSquared(V x, V y)
{
    return hn::Add(hn::Mul(x, x), hn::Mul(y, y));
}

HWY_INLINE V Length(V x, V y)
{
    return hn::Sqrt(LengthSquared(x, y));
}

// a / b, given the reciprocal of b rounded. With a fused multiply-add the
// product by the reciprocal, corrected once by its exact residual, is the
// rounded quotient itself (Markstein's correction), at a fraction of a
// division's cost; b is a constant of the render or of a segment.
HWY_INLINE V Quotient(V a, V b, V reciprocal)
{
#if HWY_NATIVE_FMA
    const V q = hn::Mul(a, reciprocal);
    return hn::MulAdd(hn::NegMulAdd(q, b, a), reciprocal, q);
#else
    (void)reciprocal;
    return hn::Div(a, b);
#endif
}

// Sine of each lane, the far ones through the scalar sine when `mayBeFar`.
template <bool mayBeFar>
HWY_INLINE V Sine(D d, V v)
{
    V s = hn::Sin(d, v);
    if constexpr (!mayBeFar)
        return s;
    const M far = hn::Not(hn::Le(hn::Abs(v), hn::Set(d, kVectorSineLimit)));
    if (HWY_LIKELY(hn::AllFalse(d, far)))
        return s;
    HWY_ALIGN double lanes[hn::MaxLanes(d)];
    hn::Store(v, d, lanes);
    for (std::size_t i = 0; i < hn::Lanes(d); ++i)
        lanes[i] = std::sin(lanes[i]);
    return hn::IfThenElse(far, hn::Load(d, lanes), s);
}

// The dither's hash of pixel c: a fraction from the sine.
template <bool mayBeFar>
HWY_INLINE V Random(D d, V cx, V cy, const double factors[3])
{
    const V argument = hn::Add(hn::Mul(cx, hn::Set(d, factors[0])), hn::Mul(cy, hn::Set(d, factors[1])));
    const V v = hn::Mul(Sine<mayBeFar>(d, argument), hn::Set(d, factors[2]));
    return hn::Sub(v, hn::Floor(v));
}

// A whole number from 0 to 2^52 as an integer: the low bits of itself plus
// 2^52 (the conversion has no instruction before AVX-512).
HWY_INLINE VI WholeNumber(D d, V v)
{
    const DI di;
    const V shift = hn::Set(d, 4503599627370496.0);
    return hn::Sub(hn::BitCast(di, hn::Add(v, shift)), hn::BitCast(di, shift));
}

// The left stops of a vector of pixels. Most vectors lie within one
// segment: they read its values as scalars rather than by gathers.
struct Stops {
    VI index;
    std::size_t first = 0;
    bool uniform = false;
};

// The left stop of position r on a ramp.
HWY_INLINE Stops LeftStop(D d, V r, const Segments& segments)
{
    const DI di;
    const V entry = ToInt(d, hn::Mul(hn::Set(d, 255.0), r));
    const V entries = hn::Set(d, segments.entries);
    const M inside = hn::And(hn::Ge(entry, hn::Zero(d)), hn::Lt(entry, entries));
    Stops stops;
    stops.index = hn::GatherIndex(di, segments.ofEntry.data(), WholeNumber(d, hn::IfThenElse(inside, entry, entries)));
    const std::int64_t first = hn::GetLane(stops.index);
    stops.first = std::size_t(first);
    stops.uniform = hn::AllTrue(di, hn::Eq(stops.index, hn::Set(di, first)));
    return stops;
}

template <class T>
HWY_INLINE hn::Vec<hn::Rebind<T, D>> Pick(const std::vector<T>& values, const Stops& stops)
{
    const hn::Rebind<T, D> d;
    return stops.uniform ? hn::Set(d, values[stops.first]) : hn::GatherIndex(d, values.data(), stops.index);
}

struct Segment {
    Stops left;
    V factor;
};

// Whether P lies behind A as seen along A → B.
HWY_INLINE M Behind(D d, V px, V py, V ax, V ay, V bx, V by)
{
    const V ux = hn::Sub(px, ax), uy = hn::Sub(py, ay);
    const V wx = hn::Sub(bx, ax), wy = hn::Sub(by, ay);
    const V qx = hn::Neg(wy), qy = wx;
    const V zero = hn::Zero(d);
    const V t = hn::Sub(hn::Mul(hn::Sub(qx, ux), hn::Sub(zero, uy)), hn::Mul(hn::Sub(zero, ux), hn::Sub(qy, uy)));
    return hn::Lt(t, zero);
}

struct Pixels {
    V x, y;          // the kernel's point P
    V cx, cy;        // the pixel's corner, for the dither
    // The angle of the direction to the end, by the same arctangent as the
    // pixels': a pixel on the start-to-end ray is at exactly 0 from it.
    V startAngle;
};

// The colour (undithered) and opacity of a vector of pixels, and where the
// colour is to be dithered.
struct Colours {
    V rgb[3];
    V alpha;
    M dithered;
};

// Colour and opacity blended on their segments.
HWY_INLINE void Shade(D d, const Setup& setup, const Segment& colour, const Segment& opacity, Colours& out)
{
    const V factor = Cubic(d, colour.factor);
    for (int c = 0; c < 3; ++c)
        out.rgb[c] = hn::Add(Pick(setup.colour.start[c], colour.left),
                             hn::Mul(Pick(setup.colour.change[c], colour.left), factor));
    if (!setup.dither)
        out.dithered = hn::FirstN(d, 0);
    else if (colour.left.uniform)
        out.dithered = hn::FirstN(d, setup.colour.dithered[colour.left.first] ? hn::Lanes(d) : 0);
    else
        out.dithered = hn::RebindMask(d, hn::Ne(Pick(setup.colour.dithered, colour.left), hn::Zero(DI())));
    const Segments& alphas = setup.shared ? setup.colour : setup.opacity;
    out.alpha = hn::Add(Pick(alphas.start[3], opacity.left),
                        hn::Mul(Pick(alphas.change[3], opacity.left), Clamp01(d, opacity.factor)));
}

// k / 255 of a whole k.
HWY_INLINE V Steps(D d, V k)
{
    return Quotient(k, hn::Set(d, 255.0), hn::Set(d, 1 / 255.0));
}

// Red, green and blue moved by up to one 8-bit step where asked, from the
// pixels' corners.
template <bool mayBeFar>
HWY_INLINE void Dither(D d, V cx, V cy, M dithered, V rgb[3])
{
    static constexpr double factors[3][3] = {
        {32.9898, 78.233, 235842.175}, {53.247, 49.5452, 41245.584}, {75.542, 35.7124, 22854.812}};
    for (int c = 0; c < 3; ++c) {
        const V noise = hn::Mul(hn::Set(d, 2.0), hn::Sub(Random<mayBeFar>(d, cx, cy, factors[c]), hn::Set(d, 0.5)));
        // The step, halves rounded down, clamped to 0 ... 255: from v = 0.5
        // on v − 0.5 is exact and its ceiling that rounding; below, every
        // value (above −1 here) ends at 0 either way.
        const V v = hn::Add(hn::Mul(hn::Set(d, 255.0), rgb[c]), noise);
        const V step = hn::Min(hn::Max(hn::Ceil(hn::Sub(v, hn::Set(d, 0.5))), hn::Zero(d)), hn::Set(d, 255.0));
        rgb[c] = hn::IfThenElse(dithered, Steps(d, step), rgb[c]);
    }
}

// A colour of the ramp, undithered, where asked.
HWY_INLINE void Select(D d, M where, const std::array<double, 4>& colour, Colours& out)
{
    for (int c = 0; c < 3; ++c)
        out.rgb[c] = hn::IfThenElse(where, hn::Set(d, colour[std::size_t(c)]), out.rgb[c]);
    out.alpha = hn::IfThenElse(where, hn::Set(d, colour[3]), out.alpha);
    out.dithered = hn::AndNot(where, out.dithered);
}

// One colour of the ramp, undithered, in every lane: pixels beyond the
// line's ends, where the kernels' segments play no part.
HWY_INLINE void Fill(D d, const std::array<double, 4>& colour, Colours& out)
{
    for (int c = 0; c < 3; ++c)
        out.rgb[c] = hn::Set(d, colour[std::size_t(c)]);
    out.alpha = hn::Set(d, colour[3]);
    out.dithered = hn::FirstN(d, 0);
}

// Segment of a point at r = x1 / G along the line, `across` its squared
// distance from the line.
HWY_INLINE Segment LinearSegment(D d, const Segments& segments, const Pixels& p, V r, V across)
{
    const Stops i = LeftStop(d, r, segments);
    const V ax = Pick(segments.ax, i), ay = Pick(segments.ay, i);
    const V bx = Pick(segments.bx, i), by = Pick(segments.by, i);
    const V along = hn::Sqrt(hn::Abs(hn::Sub(LengthSquared(hn::Sub(ax, p.x), hn::Sub(ay, p.y)), across)));
    const V t = hn::IfThenZeroElse(Behind(d, p.x, p.y, ax, ay, bx, by), along);
    return Segment{i, Quotient(t, Pick(segments.span, i), Pick(segments.inverseSpan, i))};
}

HWY_INLINE void Linear(D d, const Setup& s, const Pixels& p, Colours& out)
{
    const V sx = hn::Set(d, s.start.x), sy = hn::Set(d, s.start.y);
    const V ex = hn::Set(d, s.end.x), ey = hn::Set(d, s.end.y);
    const V g = hn::Set(d, s.length), inverseG = hn::Set(d, s.inverseLength);
    const V cross = hn::Sub(hn::Mul(hn::Sub(ex, sx), hn::Sub(sy, p.y)), hn::Mul(hn::Sub(sx, p.x), hn::Sub(ey, sy)));
    const V distance = Quotient(hn::Abs(cross), g, inverseG);
    const V across = hn::Mul(distance, distance);
    const V x1 = hn::Sqrt(hn::Abs(hn::Sub(LengthSquared(hn::Sub(p.x, sx), hn::Sub(p.y, sy)), across)));
    const V x2 = hn::Sqrt(hn::Abs(hn::Sub(LengthSquared(hn::Sub(p.x, ex), hn::Sub(p.y, ey)), across)));
    const M beyondEnd = hn::And(hn::Gt(x1, g), hn::Gt(x1, x2));
    const M beforeStart = hn::And(hn::Gt(x2, g), hn::Gt(x2, x1));
    // Most of a long render lies beyond one end or the other: the segments'
    // colours would all be replaced.
    if (hn::AllTrue(d, beyondEnd))
        return Fill(d, s.endColour, out);
    if (hn::AllTrue(d, beforeStart))
        return Fill(d, s.startColour, out);
    const V r = Quotient(x1, g, inverseG);
    const Segment colour = LinearSegment(d, s.colour, p, r, across);
    Shade(d, s, colour, s.shared ? colour : LinearSegment(d, s.opacity, p, r, across), out);
    Select(d, beyondEnd, s.endColour, out);
    Select(d, beforeStart, s.startColour, out);
}

// Segment of a point at `position` (r / G) along the unit vector u from S.
HWY_INLINE Segment RadialSegment(D d, const Segments& segments, const Setup& s, const Pixels& p, V position, V ux,
                                 V uy)
{
    const V sx = hn::Set(d, s.start.x), sy = hn::Set(d, s.start.y);
    const Stops i = LeftStop(d, position, segments);
    const V gi = Pick(segments.ax, i), gj = Pick(segments.bx, i);
    const V ax = hn::Add(sx, hn::Mul(ux, gi)), ay = hn::Add(sy, hn::Mul(uy, gi));
    const V bx = hn::Add(sx, hn::Mul(ux, gj)), by = hn::Add(sy, hn::Mul(uy, gj));
    const V t = hn::IfThenZeroElse(Behind(d, p.x, p.y, ax, ay, bx, by), Length(hn::Sub(ax, p.x), hn::Sub(ay, p.y)));
    const V span = hn::Add(Length(hn::Sub(bx, ax), hn::Sub(by, ay)), hn::Set(d, 1e-20));
    return Segment{i, hn::Div(t, span)};
}

HWY_INLINE void Radial(D d, const Setup& s, const Pixels& p, Colours& out)
{
    const V g = hn::Set(d, s.length);
    const V vx = hn::Sub(p.x, hn::Set(d, s.start.x)), vy = hn::Sub(p.y, hn::Set(d, s.start.y));
    const V r = Length(vx, vy);
    // Outside the circle every pixel takes the end colour.
    const M outside = hn::Gt(r, g);
    if (hn::AllTrue(d, outside))
        return Fill(d, s.endColour, out);
    const V inverse = hn::Div(hn::Set(d, 1.0), r);
    const V ux = hn::Mul(vx, inverse), uy = hn::Mul(vy, inverse);
    const V position = Quotient(r, g, hn::Set(d, s.inverseLength));
    const Segment colour = RadialSegment(d, s.colour, s, p, position, ux, uy);
    Shade(d, s, colour, s.shared ? colour : RadialSegment(d, s.opacity, s, p, position, ux, uy), out);
    Select(d, outside, s.endColour, out);
}

HWY_INLINE Segment AngularSegment(D d, const Segments& segments, V a)
{
    const Stops i = LeftStop(d, a, segments);
    return Segment{i, Quotient(Clamp01(d, hn::Sub(a, Pick(segments.ax, i))), Pick(segments.span, i),
                               Pick(segments.inverseSpan, i))};
}

HWY_INLINE void Angular(D d, const Setup& s, const Pixels& p, Colours& out)
{
    const V vx = hn::Sub(p.x, hn::Set(d, s.start.x)), vy = hn::Sub(p.y, hn::Set(d, s.start.y));
    const V inverse = hn::Div(hn::Set(d, 1.0), Length(vx, vy));
    const V delta = hn::Sub(Atan2(d, hn::Mul(vy, inverse), hn::Mul(vx, inverse)), p.startAngle);
    const V turn = hn::IfThenElse(hn::Lt(delta, hn::Zero(d)), hn::Add(delta, hn::Set(d, 2 * pi)), delta);
    // The arctangent already differs from the C library's in the last bit:
    // the turns are products by the reciprocals rather than quotients.
    const V f = hn::Sub(hn::Set(d, 1.0), hn::Mul(turn, hn::Set(d, 1 / (2 * pi))));
    const V correction = hn::Sub(
        hn::Set(d, 0.0049),
        hn::Mul(hn::Set(d, 0.0008), hn::Sub(hn::Mul(hn::Abs(delta), hn::Set(d, 2 / pi)), hn::Set(d, 1.0))));
    const V a = Clamp01(d, hn::Sub(f, correction));
    const Segment colour = AngularSegment(d, s.colour, a);
    Shade(d, s, colour, s.shared ? colour : AngularSegment(d, s.opacity, a), out);
}

// A row in chunks, each in three passes: the kernel's geometry and colours,
// the dither, and the premultiplied store. Short loops keep several vectors
// in flight where one long one would wait on each divide and gather.
template <Kind kind>
void RenderSpan(const Setup& s, int x, int y, int count, float* out)
{
    const D d;
    const DF df;
    constexpr int kChunk = 256;
    const int n = int(hn::Lanes(d));
    const V lanes = hn::Iota(d, 0.0);
    const V cy = hn::Set(d, double(y));
    const V py = hn::Set(d, (y + 0.5) + s.yOffset);
    const V startAngle = Atan2(d, hn::Set(d, s.direction.y), hn::Set(d, s.direction.x));
    HWY_ALIGN double rgb[3][kChunk];
    HWY_ALIGN double alpha[kChunk];
    HWY_ALIGN double dithered[kChunk];
    HWY_ALIGN float tail[4 * hn::MaxLanes(d)];
    for (int chunk = 0; chunk < count; chunk += kChunk) {
        const int size = std::min(kChunk, count - chunk);
        bool anyDithered = false;
        for (int i = 0; i < size; i += n) {
            Pixels p;
            p.cx = hn::Add(hn::Set(d, double(x + chunk + i)), lanes);
            p.x = hn::Add(p.cx, hn::Set(d, 0.5));
            p.cy = cy;
            p.y = py;
            p.startAngle = startAngle;
            Colours colours;
            if constexpr (kind == Kind::Linear)
                Linear(d, s, p, colours);
            else if constexpr (kind == Kind::Radial)
                Radial(d, s, p, colours);
            else
                Angular(d, s, p, colours);
            for (int c = 0; c < 3; ++c)
                hn::Store(colours.rgb[c], d, rgb[c] + i);
            hn::Store(colours.alpha, d, alpha + i);
            hn::Store(hn::VecFromMask(d, colours.dithered), d, dithered + i);
            anyDithered = anyDithered || !hn::AllFalse(d, colours.dithered);
        }
        if (anyDithered) {
            // The hash's factors are below 80: a bound on its sines' arguments.
            const double reach = 80 * (std::max(std::abs(double(x + chunk)), std::abs(double(x + chunk + kChunk)))
                                       + std::abs(double(y)));
            const bool mayBeFar = !(reach <= kVectorSineLimit);
            for (int i = 0; i < size; i += n) {
                const M where = hn::MaskFromVec(hn::Load(d, dithered + i));
                if (hn::AllFalse(d, where))
                    continue;
                V colour[3] = {hn::Load(d, rgb[0] + i), hn::Load(d, rgb[1] + i), hn::Load(d, rgb[2] + i)};
                const V cx = hn::Add(hn::Set(d, double(x + chunk + i)), lanes);
                if (mayBeFar)
                    Dither<true>(d, cx, cy, where, colour);
                else
                    Dither<false>(d, cx, cy, where, colour);
                for (int c = 0; c < 3; ++c)
                    hn::Store(colour[c], d, rgb[c] + i);
            }
        }
        for (int i = 0; i < size; i += n) {
            const V a = hn::Load(d, alpha + i);
            const auto red = hn::DemoteTo(df, hn::Mul(hn::Load(d, rgb[0] + i), a));
            const auto green = hn::DemoteTo(df, hn::Mul(hn::Load(d, rgb[1] + i), a));
            const auto blue = hn::DemoteTo(df, hn::Mul(hn::Load(d, rgb[2] + i), a));
            float* o = out + std::ptrdiff_t(chunk + i) * 4;
            if (i + n <= size) {
                hn::StoreInterleaved4(red, green, blue, hn::DemoteTo(df, a), df, o);
                continue;
            }
            hn::StoreInterleaved4(red, green, blue, hn::DemoteTo(df, a), df, tail);
            std::copy(tail, tail + (size - i) * 4, o);
        }
    }
}

template <Kind kind>
void RenderRow(const Setup& s, int x, int y, int count, float* out)
{
    // Most of a large render lies outside the circle: its end colour is
    // written as it is, and only the span around the circle is evaluated.
    int first = 0, last = count;
    if (kind == Kind::Radial && radialRowSpan(s, x, y, count, &first, &last)) {
        fillPremultiplied(s.endColour, first, out);
        fillPremultiplied(s.endColour, count - last, out + std::ptrdiff_t(last) * 4);
    }
    if (last > first)
        RenderSpan<kind>(s, x + first, y, last - first, out + std::ptrdiff_t(first) * 4);
}

void Render(const Setup& s, int x, int y, int count, float* out)
{
    switch (s.kind) {
    case Kind::Linear:
        return RenderRow<Kind::Linear>(s, x, y, count, out);
    case Kind::Radial:
        return RenderRow<Kind::Radial>(s, x, y, count, out);
    case Kind::Angular:
        return RenderRow<Kind::Angular>(s, x, y, count, out);
    }
}

} // namespace HWY_NAMESPACE
} // namespace zvgradient
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zvgradient {

HWY_EXPORT(Render);

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double rightStop(Kind kind, double i, int n)
{
    if (kind == Kind::Linear)
        return i + 1;
    return i >= 0.95 * n ? i : i + 1;
}

// The segments of one ramp: its positions and left-stop tables, and the
// colour (or opacity) table it blends.
Segments segmentsOf(const GradientRows::Setup& s, const ZVGradientTable& positions, const ZVGradientTable& leftStops,
                    int n)
{
    Segments segments;
    segments.entries = leftStops.width;
    for (int e = 0; e <= leftStops.width; ++e)
        segments.ofEntry.push_back(std::int64_t(toInt(leftStops.channel(e, 1) * n))); // as getLeftStop
    const std::size_t count = std::size_t(n) + 1;
    for (auto* v : {&segments.ax, &segments.ay, &segments.bx, &segments.by, &segments.span, &segments.inverseSpan})
        v->assign(count, 0.0);
    for (auto& v : segments.start)
        v.assign(count, 0.0);
    for (auto& v : segments.change)
        v.assign(count, 0.0);
    segments.dithered.assign(count, 0);
    for (int k = 0; k <= n; ++k) {
        const double i = k;
        const double j = rightStop(s.kind, i, n);
        const std::size_t at = std::size_t(k);
        switch (s.kind) {
        case Kind::Linear: {
            const Vec2 a{s.start.x + s.unit.x * (s.length * getRatio(positions, i)),
                         s.start.y + s.unit.y * (s.length * getRatio(positions, i))};
            const Vec2 b{s.start.x + s.unit.x * (s.length * getRatio(positions, j)),
                         s.start.y + s.unit.y * (s.length * getRatio(positions, j))};
            segments.ax[at] = a.x;
            segments.ay[at] = a.y;
            segments.bx[at] = b.x;
            segments.by[at] = b.y;
            segments.span[at] = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) + 1e-20;
            break;
        }
        case Kind::Radial:
            segments.ax[at] = s.length * getRatio(positions, i);
            segments.bx[at] = s.length * getRatio(positions, j);
            break;
        case Kind::Angular: {
            const double a0 = getRatio(positions, i);
            segments.ax[at] = a0;
            segments.span[at] = clamp01(getRatio(positions, j) - a0) + 1e-20;
            break;
        }
        }
        segments.inverseSpan[at] = 1 / segments.span[at];
    }
    return segments;
}

// Colour (channels 0 to 2) or alpha (3) of the segments from their table.
void blendOf(Segments& segments, Kind kind, const ZVGradientTable& table, int first, int last, int n)
{
    for (std::size_t at = 0; at < segments.dithered.size(); ++at) {
        const double k = double(at), l = rightStop(kind, k, n);
        for (int c = first; c <= last; ++c) {
            const int channel = c == 3 ? 1 : c + 1;
            const double s = table.channel(k - 1, channel), e = table.channel(l - 1, channel);
            segments.start[std::size_t(c)][at] = s;
            segments.change[std::size_t(c)][at] = e - s;
        }
    }
}

} // namespace

GradientRows::GradientRows(Kind kind, const ZVGradientParameters& parameters)
{
    auto s = std::make_shared<Setup>();
    s->kind = kind;
    const Line l = line(parameters, kind != Kind::Angular);
    s->start = l.start;
    s->end = l.end;
    s->yOffset = l.yOffset;
    const Vec2 v{s->end.x - s->start.x, s->end.y - s->start.y};
    s->length = std::sqrt(v.x * v.x + v.y * v.y);
    s->unit = {v.x * (1 / s->length), v.y * (1 / s->length)};
    s->inverseLength = 1 / s->length;
    const double inverse = 1.0 / s->length;
    s->direction = {v.x * inverse, v.y * inverse};
    // The radial kernel's pixels all lie beyond a zero radius: P is never S.
    s->constant = kind == Kind::Linear ? s->length < 0.1 : s->start.x == s->end.x && s->start.y == s->end.y;
    const auto flat = [&](double k, double ko) {
        const double alpha = parameters.opacity.channel(ko, 1);
        return std::array<double, 4>{parameters.colors.channel(k, 1), parameters.colors.channel(k, 2),
                                     parameters.colors.channel(k, 3), alpha};
    };
    s->startColour = flat(0, 0);
    s->endColour = flat(parameters.colors.width - 1, parameters.opacity.width - 1);
    s->dither = toBool(parameters.ditherState);
    s->shared = parameters.opacitySegmentsAreColors && parameters.opacity.width == parameters.colors.width;

    const int n = parameters.colors.width;
    s->colour = segmentsOf(*s, parameters.distances, parameters.leftStops, n);
    blendOf(s->colour, kind, parameters.colors, 0, 2, n);
    for (std::size_t at = 0; at < s->colour.dithered.size(); ++at) {
        double difference = 0;
        for (std::size_t c = 0; c < 3; ++c)
            difference = std::max(difference, 100 * std::fabs(s->colour.change[c][at]));
        s->colour.dithered[at] = s->dither && difference >= 1;
    }
    if (s->shared) {
        blendOf(s->colour, kind, parameters.opacity, 3, 3, n);
    } else {
        const int no = parameters.opacity.width;
        s->opacity = segmentsOf(*s, parameters.opacityDistances, parameters.opacityLeftStops, no);
        blendOf(s->opacity, kind, parameters.opacity, 3, 3, no);
    }
    m_setup = std::move(s);
}

void GradientRows::render(int x, int y, int count, float* out) const
{
    if (count <= 0)
        return;
    if (m_setup->constant)
        return fillPremultiplied(m_setup->kind == Kind::Radial ? m_setup->endColour : m_setup->startColour, count,
                                 out);
    HWY_DYNAMIC_DISPATCH(Render)(*m_setup, x, y, count, out);
}

} // namespace zvgradient
#endif
