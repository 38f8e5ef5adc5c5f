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
#include <type_traits>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace ci::halftone {
namespace HWY_NAMESPACE {
namespace {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using ci::HWY_NAMESPACE::DotFromCentre;
using ci::HWY_NAMESPACE::ForEachRgbaVector;
using ci::HWY_NAMESPACE::ForEachRgbVectorKeepingAlpha;
using ci::HWY_NAMESPACE::PatternPoints;

// P of the dot at pattern point (u, v): frac − ½, exact from 1 up, is the
// offset from the cell's centre.
template <class D, class V>
HWY_INLINE V InkDotP(D d, V u, V v)
{
    const auto half = hn::Set(d, 0.5f);
    return DotFromCentre(d, hn::Sub(hn::Sub(u, hn::Floor(u)), half), hn::Sub(hn::Sub(v, hn::Floor(v)), half));
}

// One ink's pixels: what it leaves of the paper, 1 − coverage. The soft
// edge as a line in P made from the value alone: white = (P − (v + w / 2)) / w + 1,
// w = 2 edge min(v, 1 − v). With no edge (sharpness 1) a step inks where P < v.
template <bool kSharp, class D, class V>
struct InkEdge {
    V slope, offset, value;

    HWY_INLINE V White(D d, V p) const
    {
        if constexpr (kSharp)
            return hn::IfThenElseZero(hn::Ge(p, value), hn::Set(d, 1.0f));
        else
            return hn::Min(hn::Max(hn::MulAdd(p, slope, offset), hn::Zero(d)), hn::Set(d, 1.0f));
    }
};

// The four inks' edges with one division: each width's reciprocal is the
// other three's product over all four's. Widths are kept at 1e-9 or more,
// which leaves v = 0 the paper white and, with P kept below 1, lets v = 1
// cover it, and keeps the product of four a normal float.
template <bool kSharp, class D, class V>
HWY_INLINE void MakeInkEdges(D d, V edge, V twoEdge, InkEdge<kSharp, D, V>& e0, InkEdge<kSharp, D, V>& e1,
                             InkEdge<kSharp, D, V>& e2, InkEdge<kSharp, D, V>& e3)
{
    if constexpr (!kSharp) {
        const auto one = hn::Set(d, 1.0f), least = hn::Set(d, 1e-9f);
        auto nearest = [&](const auto& e) ZV_INLINED_LAMBDA { return hn::Min(e.value, hn::Sub(one, e.value)); };
        const auto n0 = nearest(e0), n1 = nearest(e1), n2 = nearest(e2), n3 = nearest(e3);
        const auto w0 = hn::Max(hn::Mul(n0, twoEdge), least), w1 = hn::Max(hn::Mul(n1, twoEdge), least);
        const auto w2 = hn::Max(hn::Mul(n2, twoEdge), least), w3 = hn::Max(hn::Mul(n3, twoEdge), least);
        const auto w01 = hn::Mul(w0, w1), w23 = hn::Mul(w2, w3);
        const auto all = hn::Div(one, hn::Mul(w01, w23));
        const auto over01 = hn::Mul(w23, all), over23 = hn::Mul(w01, all);
        auto finish = [&](auto& e, V nearestValue, V slope) ZV_INLINED_LAMBDA {
            e.slope = slope;
            e.offset = hn::NegMulAdd(hn::MulAdd(nearestValue, edge, e.value), slope, one);
        };
        finish(e0, n0, hn::Mul(w1, over01));
        finish(e1, n1, hn::Mul(w0, over01));
        finish(e2, n2, hn::Mul(w3, over23));
        finish(e3, n3, hn::Mul(w2, over23));
    }
}

struct FloatRow {
    const float* in;
    float* out;
};

// Runs pixels(opaque, r, g, b, a, i, put) over pixels start ... start +
// count − 1 of a row through the shared vector loops; opaque says every
// lane's alpha is 1.
template <class D, class F>
HWY_INLINE void ForEachInkVector(D d, const FloatRow& row, int start, int count, const F& pixels)
{
    ForEachRgbaVector(d, row.in + 4 * std::ptrdiff_t(start), row.out + 4 * std::ptrdiff_t(start), count,
                      [&](auto r, auto g, auto b, auto a, int i, const auto& put) ZV_INLINED_LAMBDA {
                          if (hn::AllTrue(d, hn::Eq(a, hn::Set(d, 1.0f))))
                              pixels(std::true_type(), r, g, b, a, i, put);
                          else
                              pixels(std::false_type(), r, g, b, a, i, put);
                      });
}
template <class D, class F>
HWY_INLINE void ForEachInkVector(D d, const BytePixels& row, int start, int count, const F& pixels)
{
    ForEachRgbVectorKeepingAlpha(d, row.in + 4 * std::ptrdiff_t(start), byteOrder(row.inFormat),
                                 row.out + 4 * std::ptrdiff_t(start), byteOrder(row.outFormat), count, row.stream, pixels);
}

template <bool kSharp, class Pixels>
void CmykInkPixels(const Pixels& row, int count, int first, const InkPoints& inks, float edgeValue, float gcr, float ucr)
{
    using D = hn::ScalableTag<float>;
    const D d;
    using V = hn::Vec<D>;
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
                const auto p = InkDotP(d, PatternPoints(d, offsets, stepU[k], startU[k]), PatternPoints(d, offsets, stepV[k], startV[k]));
                hn::Store(hn::Min(p, belowOne), d, values[k] + i);
            }
            // Whole numbers, exact as floats.
            offsets = hn::Add(offsets, hn::Set(d, float(lanes)));
        }
        // The lanes' inks and output; with kOpaque every alpha is 1, and the
        // division by it and the products with it, which would change no
        // bit, are left out. i need not be a whole number of vectors (streamed
        // stores start on a cache line): the screen values' loads are unaligned.
        const auto inkPixels = [&](auto opaque, V r, V g, V b, V a, int i, const auto& put) ZV_INLINED_LAMBDA {
            constexpr bool kOpaque = decltype(opaque)::value;
            using Edge = InkEdge<kSharp, D, V>;
            Edge cyan, magenta, yellow, black;
            if constexpr (kOpaque) {
                cyan.value = hn::Sub(one, r);
                magenta.value = hn::Sub(one, g);
                yellow.value = hn::Sub(one, b);
            } else {
                const auto unpremultiply = hn::Div(one, hn::IfThenElse(hn::Gt(a, zero), a, one));
                cyan.value = hn::NegMulAdd(r, unpremultiply, one);
                magenta.value = hn::NegMulAdd(g, unpremultiply, one);
                yellow.value = hn::NegMulAdd(b, unpremultiply, one);
            }
            // Opaque bytes make inks in 0 to 1 already.
            if constexpr (!(kOpaque && std::is_same_v<Pixels, BytePixels>)) {
                auto clamped = [&](V v) ZV_INLINED_LAMBDA { return hn::Min(hn::Max(v, zero), one); };
                cyan.value = clamped(cyan.value);
                magenta.value = clamped(magenta.value);
                yellow.value = clamped(yellow.value);
            }
            black.value = hn::Mul(hn::Set(d, gcr), hn::Min(cyan.value, hn::Min(magenta.value, yellow.value)));
            const auto ucrV = hn::Set(d, ucr);
            // Never below 0: ucr k ≤ k ≤ each of C, M and Y.
            auto less = [&](V v) ZV_INLINED_LAMBDA { return hn::NegMulAdd(black.value, ucrV, v); };
            cyan.value = less(cyan.value);
            magenta.value = less(magenta.value);
            yellow.value = less(yellow.value);
            MakeInkEdges(d, edge, twoEdge, cyan, magenta, yellow, black);
            auto white = [&](const Edge& e, int k) ZV_INLINED_LAMBDA { return e.White(d, hn::LoadU(d, values[k] + i)); };
            if constexpr (kOpaque) {
                const auto paper = white(black, 3);
                put(hn::Mul(white(cyan, 0), paper), hn::Mul(white(magenta, 1), paper), hn::Mul(white(yellow, 2), paper),
                    one);
            } else {
                const auto alpha = hn::IfThenElseZero(hn::Gt(a, zero), a);
                const auto paper = hn::Mul(white(black, 3), alpha);
                put(hn::Mul(white(cyan, 0), paper), hn::Mul(white(magenta, 1), paper), hn::Mul(white(yellow, 2), paper),
                    alpha);
            }
        };
        ForEachInkVector(d, row, start, n, inkPixels);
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
    bytesThroughFloats(row, count, [&](const float* in, float* out) {
        cmykRowReference(in, out, count, first, inks, edge, gcr, ucr);
    });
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
