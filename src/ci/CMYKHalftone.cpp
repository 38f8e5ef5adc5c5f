// CICMYKHalftone: the unpremultiplied colour as four inks on white paper.
// C, M, Y = 1 − R, G, B; black k = GCR × min(C, M, Y), and C, M and Y each
// lose UCR × k. Each ink is a dot screen (see HalftoneScreens.h) turned by
// "inputAngle" plus 15° (cyan), 75° (magenta), 0° (yellow) or 45° (black),
// inked where the screen's value is below the ink's; the inks multiply:
// R = (1 − c)(1 − k), G = (1 − m)(1 − k), B = (1 − y)(1 − k). Alpha and
// extent are the input's.
//
// The rows are compiled once per SIMD target (Highway's foreach_target),
// one pixel a lane: a block's four screens first, then its pixels.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/CMYKHalftone.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "ci/BuiltInFilters.h"
#include "ci/HalftoneScreens.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace ci::halftone {
namespace HWY_NAMESPACE {
namespace {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using ci::HWY_NAMESPACE::ForEachRgbaVector;

// A pattern coordinate offset + start along a step: one rounding, as the
// plain loop's fused multiply-add gives it. Without one, through doubles,
// where the product is exact.
template <class D, class V>
HWY_INLINE V Along(D d, V offsets, V step, V start)
{
#if HWY_NATIVE_FMA
    (void)d;
    return hn::MulAdd(offsets, step, start);
#else
    const hn::Half<D> dh;
    const hn::Rebind<double, decltype(dh)> dd;
    auto half = [&](auto part) ZV_INLINED_LAMBDA {
        const auto exact = hn::Mul(hn::PromoteTo(dd, part(offsets)), hn::PromoteTo(dd, part(step)));
        return hn::DemoteTo(dh, hn::Add(exact, hn::PromoteTo(dd, part(start))));
    };
    return hn::Combine(d, half([&](V x) { return hn::UpperHalf(dh, x); }),
                       half([&](V x) { return hn::LowerHalf(dh, x); }));
#endif
}

// P of the dot at pattern point (u, v). Past the inscribed circle, with
// x = s − ¼ and s the squared distance from the centre, P = π s + x √x K(x):
// the clipped corners' loss is smooth in √x, and K, a polynomial fitted to
// it on 0 to ¼, is within 3e-7 of the exact area there.
template <class D, class V>
HWY_INLINE V InkDotP(D d, V u, V v)
{
    // frac − ½, exact from 1 up.
    const auto half = hn::Set(d, 0.5f);
    const auto du = hn::Sub(hn::Sub(u, hn::Floor(u)), half), dv = hn::Sub(hn::Sub(v, hn::Floor(v)), half);
    const auto s = hn::MulAdd(du, du, hn::Mul(dv, dv));
    const auto x = hn::Max(hn::Sub(s, hn::Set(d, 0.25f)), hn::Zero(d));
    auto k = hn::MulAdd(x, hn::Set(d, -42.7419178f), hn::Set(d, 53.3149085f));
    k = hn::MulAdd(k, x, hn::Set(d, -33.2506045f));
    k = hn::MulAdd(k, x, hn::Set(d, 15.6344435f));
    k = hn::MulAdd(k, x, hn::Set(d, -7.29038135f));
    k = hn::MulAdd(k, x, hn::Set(d, 4.26630725f));
    k = hn::MulAdd(k, x, hn::Set(d, -5.33333242f));
    // A true root and division below: their unit is apart from the
    // multiply-adds, which the estimates and their Newton steps would load.
    return hn::MulAdd(hn::Mul(x, hn::Sqrt(x)), k, hn::Mul(s, hn::Set(d, std::numbers::pi_v<float>)));
}

// One ink's pixels: what it leaves of the paper, 1 − coverage. The soft
// edge as a line in P made from the value alone: white = (P − (v + w / 2)) / w + 1,
// w = 2 edge min(v, 1 − v). A width kept off 0 makes v = 0 leave the paper
// white and, with P kept below 1, v = 1 cover it. With no edge (sharpness
// 1) a step inks where P < v.
template <bool kSharp, class D, class V>
struct InkEdge {
    V slope, offset, value;

    HWY_INLINE InkEdge(D d, V v, V edge, V twoEdge) : value(v)
    {
        if constexpr (!kSharp) {
            const auto one = hn::Set(d, 1.0f);
            const auto nearest = hn::Min(v, hn::Sub(one, v));
            const auto width = hn::Max(hn::Mul(nearest, twoEdge), hn::Set(d, 1e-30f));
            slope = hn::Div(one, width);
            offset = hn::NegMulAdd(hn::MulAdd(nearest, edge, v), slope, one);
        }
    }
    HWY_INLINE V White(D d, V p) const
    {
        if constexpr (kSharp)
            return hn::IfThenElseZero(hn::Ge(p, value), hn::Set(d, 1.0f));
        else
            return hn::Min(hn::Max(hn::MulAdd(p, slope, offset), hn::Zero(d)), hn::Set(d, 1.0f));
    }
};

struct FloatRow {
    const float* in;
    float* out;
};

// Pixels start ... start + count − 1 of a row through the shared vector loops.
template <class D, class F>
HWY_INLINE void ForEachInkVector(D d, const FloatRow& row, int start, int count, const F& pixels)
{
    ForEachRgbaVector(d, row.in + 4 * std::ptrdiff_t(start), row.out + 4 * std::ptrdiff_t(start), count, pixels);
}
template <class D, class F>
HWY_INLINE void ForEachInkVector(D d, const BytePixels& row, int start, int count, const F& pixels)
{
    ForEachRgbaVector(d, row.in + 4 * std::ptrdiff_t(start), byteOrder(row.inFormat), row.out + 4 * std::ptrdiff_t(start),
                      byteOrder(row.outFormat), count, row.stream, pixels);
}

template <bool kSharp, class Pixels>
void CmykInkPixels(const Pixels& row, int count, int first, const InkPoints& inks, float edgeValue, float gcr, float ucr)
{
    const hn::ScalableTag<float> d;
    using V = hn::Vec<decltype(d)>;
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    const auto edge = hn::Set(d, edgeValue), twoEdge = hn::Set(d, 2 * edgeValue);
    // Below 1 by one step, so that P < v = 1 everywhere.
    const auto belowOne = hn::Set(d, 1.0f - 0x1p-24f);
    V stepU[4], stepV[4], startU[4], startV[4];
    for (int k = 0; k < 4; ++k) {
        stepU[k] = hn::Set(d, inks.stepU[k]);
        stepV[k] = hn::Set(d, inks.stepV[k]);
        startU[k] = hn::Set(d, inks.u0[k]);
        startV[k] = hn::Set(d, inks.v0[k]);
    }
    const int lanes = int(hn::Lanes(d));
    HWY_ALIGN float values[4][kBlock + hn::MaxLanes(d)];
    for (int start = 0; start < count; start += kBlock) {
        const int n = std::min(kBlock, count - start);
        // The screens first, apart from the pixels: their chains of steps are
        // long, and made one vector after another they overlap.
        auto offsets = hn::Add(hn::Iota(d, 0.0f), hn::Set(d, float(first + start)));
        for (int i = 0; i < n; i += lanes) {
            for (int k = 0; k < 4; ++k) {
                const auto p = InkDotP(d, Along(d, offsets, stepU[k], startU[k]), Along(d, offsets, stepV[k], startV[k]));
                hn::Store(hn::Min(p, belowOne), d, values[k] + i);
            }
            // Whole numbers, exact as floats.
            offsets = hn::Add(offsets, hn::Set(d, float(lanes)));
        }
        ForEachInkVector(d, row, start, n, [&](V r, V g, V b, V a, int i, const auto& put) ZV_INLINED_LAMBDA {
            const auto hasAlpha = hn::Gt(a, zero);
            const auto unpremultiply = hn::Div(one, hn::IfThenElse(hasAlpha, a, one));
            auto inkOf = [&](V channel) ZV_INLINED_LAMBDA {
                return hn::Min(hn::Max(hn::NegMulAdd(channel, unpremultiply, one), zero), one);
            };
            const auto c = inkOf(r), m = inkOf(g), y = inkOf(b);
            const auto k = hn::Mul(hn::Set(d, gcr), hn::Min(c, hn::Min(m, y)));
            const auto ucrV = hn::Set(d, ucr);
            auto less = [&](V ink) ZV_INLINED_LAMBDA { return hn::Max(hn::NegMulAdd(k, ucrV, ink), zero); };
            auto white = [&](int ink, V value) ZV_INLINED_LAMBDA {
                const InkEdge<kSharp, decltype(d), V> inkEdge(d, value, edge, twoEdge);
                return inkEdge.White(d, hn::Load(d, values[ink] + i));
            };
            const auto alpha = hn::IfThenElseZero(hasAlpha, a);
            const auto paper = hn::Mul(white(3, k), alpha);
            put(hn::Mul(white(0, less(c)), paper), hn::Mul(white(1, less(m)), paper),
                hn::Mul(white(2, less(y)), paper), alpha);
        });
    }
}

template <class Pixels>
void CmykInkRow(const Pixels& row, int count, int first, const InkPoints& inks, float edge, float gcr, float ucr)
{
    if (edge > 0)
        CmykInkPixels<false>(row, count, first, inks, edge, gcr, ucr);
    else
        CmykInkPixels<true>(row, count, first, inks, edge, gcr, ucr);
}
#else
// The plain loop, on bytes through the float conversions.
void FloatsOfBytes(const BytePixels& row, int count, int first, const InkPoints& inks, float edge, float gcr, float ucr)
{
    std::vector<float> in(std::size_t(count) * 4), out(std::size_t(count) * 4);
    convertRowToFloat(reinterpret_cast<const std::byte*>(row.in), row.inFormat, in.data(), count);
    cmykRowReference(in.data(), out.data(), count, first, inks, edge, gcr, ucr);
    convertRowFromFloat(out.data(), row.outFormat, reinterpret_cast<std::byte*>(row.out), count);
}
#endif

} // namespace

void CmykScreenFloats(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                      float ucr)
{
#if HWY_TARGET != HWY_SCALAR
    CmykInkRow(FloatRow{in, out}, count, first, inks, edge, gcr, ucr);
#else
    cmykRowReference(in, out, count, first, inks, edge, gcr, ucr);
#endif
}

void CmykScreenBytes(const BytePixels& row, int count, int first, const InkPoints& inks, float edge, float gcr,
                     float ucr)
{
#if HWY_TARGET != HWY_SCALAR
    CmykInkRow(row, count, first, inks, edge, gcr, ucr);
#else
    FloatsOfBytes(row, count, first, inks, edge, gcr, ucr);
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ci::halftone
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {
namespace halftone {

HWY_EXPORT(CmykScreenFloats);
HWY_EXPORT(CmykScreenBytes);

void cmykScreenRow(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                   float ucr)
{
    HWY_DYNAMIC_DISPATCH(CmykScreenFloats)(in, out, count, first, inks, edge, gcr, ucr);
}

void cmykScreenRow(const BytePixels& row, int count, int first, const InkPoints& inks, float edge, float gcr, float ucr)
{
    HWY_DYNAMIC_DISPATCH(CmykScreenBytes)(row, count, first, inks, edge, gcr, ucr);
}

} // namespace halftone

namespace {

constexpr double kInkAngles[4] = {15, 75, 0, 45}; // cyan, magenta, yellow, black, in degrees

Image cmykHalftoneOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const halftone::Placement placement = halftone::placementFromInputs(in, true);
    const float edge = halftone::edgeFromInputs(in);
    const float gcr = float(std::clamp(in.number("inputGCR"), 0.0, 1.0));
    const float ucr = float(std::clamp(in.number("inputUCR"), 0.0, 1.0));
    halftone::Placement inks[4];
    double cosines[4], sines[4];
    float stepU[4], stepV[4];
    for (int k = 0; k < 4; ++k) {
        inks[k] = placement;
        inks[k].angle += kInkAngles[k] * std::numbers::pi / 180;
        cosines[k] = std::cos(inks[k].angle);
        sines[k] = std::sin(inks[k].angle);
        stepU[k] = float(cosines[k] / inks[k].width);
        stepV[k] = float(-sines[k] / inks[k].width);
    }
    // A span's blocks, each with its inks' first pattern points.
    auto forEachInkBlock = [=](double x, double y, int count, const auto& row) {
        halftone::forEachBlock(int(std::floor(x)), count, [&](int i, int n, int blockX, int first) {
            halftone::InkPoints points;
            for (int k = 0; k < 4; ++k) {
                const halftone::PatternPoint start = halftone::patternPoint(inks[k], cosines[k], sines[k], blockX + 0.5, y);
                points.u0[k] = float(halftone::detail::frac(start.u));
                points.v0[k] = float(halftone::detail::frac(start.v));
                points.stepU[k] = stepU[k];
                points.stepV[k] = stepV[k];
            }
            row(i, n, first, points);
        });
    };
    const ColorKernel kernel(
        "CICMYKHalftone", 1,
        [=](const ColorKernelSpan& span) {
            forEachInkBlock(span.x, span.y, span.count, [&](int i, int n, int first, const halftone::InkPoints& points) {
                halftone::cmykScreenRow(span.inputs[0] + 4 * i, span.output + 4 * i, n, first, points, edge, gcr, ucr);
            });
        },
        ColorKernelReads::ColorsAndPosition,
        [=](const ColorKernelByteSpan& span) {
            forEachInkBlock(span.x, span.y, span.count, [&](int i, int n, int first, const halftone::InkPoints& points) {
                const halftone::BytePixels row{span.input + 4 * i, span.inputFormat, span.output + 4 * i,
                                               span.outputFormat, span.outputUncached};
                halftone::cmykScreenRow(row, n, first, points, edge, gcr, ucr);
            });
        });
    return kernel.apply(input.extent(), {input});
}

} // namespace

namespace halftone {

void cmykRowReference(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                      float ucr)
{
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const float a = in[3];
        if (!(a > 0)) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const float unpremultiply = 1 / a;
        float ink[4];
        for (int c = 0; c < 3; ++c)
            ink[c] = 1 - std::clamp(in[c] * unpremultiply, 0.0f, 1.0f);
        ink[3] = gcr * std::min({ink[0], ink[1], ink[2]});
        for (int c = 0; c < 3; ++c)
            ink[c] = std::max(ink[c] - ucr * ink[3], 0.0f);
        const float offset = float(first + i);
        float printed[4];
        for (int k = 0; k < 4; ++k) {
            const float p = dotValue(std::fma(offset, inks.stepU[k], inks.u0[k]),
                                     std::fma(offset, inks.stepV[k], inks.v0[k]));
            printed[k] = coverage(ink[k], p, edge);
        }
        const float paper = (1 - printed[3]) * a;
        for (int c = 0; c < 3; ++c)
            out[c] = (1 - printed[c]) * paper;
        out[3] = a;
    }
}

} // namespace halftone

void registerCMYKHalftoneFilter()
{
    static const FilterDescription description{
        .name = "CICMYKHalftone",
        .displayName = "CMYK Halftone",
        .categories = {"CICategoryHalftoneEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = [] {
            std::vector<InputDescription> inputs = halftone::screenInputs(true, -2, 100);
            inputs.push_back(numberInput("inputGCR", "CIAttributeTypeScalar", 1, 0, 1));
            inputs.push_back(numberInput("inputUCR", "CIAttributeTypeScalar", 0.5, 0, 1));
            return inputs;
        }(),
    };
    registerFilterFunction(description, cmykHalftoneOutput);
}

} // namespace ci
#endif
