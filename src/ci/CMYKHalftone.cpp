// CICMYKHalftone: the unpremultiplied colour as four inks on white paper.
// C, M, Y = 1 − R, G, B; black k = GCR × min(C, M, Y), and C, M and Y each
// lose UCR × k. Each ink is a dot screen (see HalftoneScreens.h) turned by
// "inputAngle" plus 15° (cyan), 75° (magenta), 0° (yellow) or 45° (black),
// inked where the screen's value is below the ink's; the inks multiply:
// R = (1 − c)(1 − k), G = (1 − m)(1 − k), B = (1 − y)(1 − k). Alpha and
// extent are the input's.
//
// The rows are compiled once per SIMD target (Highway's foreach_target),
// one pixel a lane: up to a block's four screens first, then its pixels.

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
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <type_traits>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace ci::halftone {
namespace HWY_NAMESPACE {
namespace {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using ci::HWY_NAMESPACE::AllBitsSet;
using ci::HWY_NAMESPACE::DotCornerFactors;
using ci::HWY_NAMESPACE::ForEachRgbaVector;
using ci::HWY_NAMESPACE::ForEachRgbVectorKeepingAlpha;
using ci::HWY_NAMESPACE::kDotPi;
using ci::HWY_NAMESPACE::kNoByte;
using ci::HWY_NAMESPACE::LaneShuffle;
using ci::HWY_NAMESPACE::SoftEdge;

// Inks and P are in units of π 2^-64 of P, in which the round dot's P is
// the squared distance s itself.
constexpr float kInkUnit = 0x1p64f / kDotPi;

// One ink's pixels: what it leaves of the paper, 1 − coverage. The soft
// edge (SoftEdge, at least 1e-9 wide) as a line in P: white = 1 + (P −
// reach) / width; the least width leaves v = 0 the paper white and, with P
// kept below 1, lets v = 1 cover it. With no edge (sharpness 1) a step inks
// where P < v.
//
// With kLowerHalf every lane's value is at most half a whole ink, where
// SoftEdge's nearest end is the value itself: the same bits, two steps fewer.
template <bool kSharp, class D, class V>
struct InkEdge {
    V slope, reach;

    template <bool kLowerHalf = false>
    HWY_INLINE InkEdge(D d, V value, V edge, V twoEdge, std::bool_constant<kLowerHalf> = {})
    {
        if constexpr (kSharp) {
            reach = value;
        } else {
            const auto one = hn::Set(d, 1.0f), least = hn::Set(d, 1e-9f * kInkUnit);
            V width;
            if constexpr (kLowerHalf) {
                reach = hn::MulAdd(value, edge, value);
                width = hn::MulAdd(value, twoEdge, least);
            } else {
                SoftEdge(value, hn::Set(d, kInkUnit), edge, twoEdge, least, reach, width);
            }
            slope = hn::Div(one, width);
        }
    }

    // The step's white at P.
    HWY_INLINE V SharpWhite(D d, V p) const
    {
        static_assert(kSharp);
        return hn::IfThenElseZero(hn::Ge(p, reach), hn::Set(d, 1.0f));
    }

    // The soft edge's white from P − reach. With kUnfloored a white below 0
    // is left as it is, for a colour whose product with the paper (at least
    // 0) is stored to bytes by saturating packs, which make any value below 0
    // the byte 0, as 0 itself (a NaN, kept by the operands' order, makes 0 too).
    template <bool kUnfloored = false>
    HWY_INLINE V WhiteBeyond(D d, V beyond, std::bool_constant<kUnfloored> = {}) const
    {
        static_assert(!kSharp);
        const auto one = hn::Set(d, 1.0f);
        if constexpr (kUnfloored)
            return hn::Min(one, hn::MulAdd(beyond, slope, one));
        else
            return hn::Min(hn::Max(hn::MulAdd(beyond, slope, one), hn::Zero(d)), one);
    }
};

// Runs pixels(opaque, r, g, b, a, i, put) over pixels start ... start +
// count − 1 of a row through the shared vector loops; opaque says every
// lane's alpha is 1, allOpaque that every pixel's is (then r, g and b may
// not be read).
template <class D, class F>
HWY_INLINE void ForEachInkVector(D d, const FloatRow& row, int start, int count, bool, const F& pixels)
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
HWY_INLINE void ForEachInkVector(D d, const BytePixels& row, int start, int count, bool allOpaque, const F& pixels)
{
    ForEachRgbVectorKeepingAlpha(d, row.in + 4 * std::ptrdiff_t(start), byteOrder(row.inFormat),
                                 row.out + 4 * std::ptrdiff_t(start), byteOrder(row.outFormat), count, row.stream,
                                 allOpaque, pixels);
}

// Runs inks(opaque, r, g, b, a, i) over pixels start ... start + count − 1
// of a row, reading them as ForEachInkVector does; a partial vector goes
// through a copy padded with white, which takes no ink.
template <class D, class F>
HWY_INLINE void ForEachInkInput(D d, const FloatRow& row, int start, int count, const F& inks)
{
    const int lanes = int(hn::Lanes(d));
    const float* in = row.in + 4 * std::ptrdiff_t(start);
    HWY_ALIGN float padded[4 * hn::MaxLanes(d)];
    for (int i = 0; i < count; i += lanes) {
        const float* source = in + 4 * i;
        if (i + lanes > count) {
            std::fill(std::copy(source, in + 4 * count, padded), padded + 4 * lanes, 1.0f);
            source = padded;
        }
        hn::Vec<D> r, g, b, a;
        hn::LoadInterleaved4(d, source, r, g, b, a);
        if (hn::AllTrue(d, hn::Eq(a, hn::Set(d, 1.0f))))
            inks(std::true_type(), r, g, b, a, i);
        else
            inks(std::false_type(), r, g, b, a, i);
    }
}
template <class D, class F>
HWY_INLINE void ForEachInkInput(D d, const BytePixels& row, int start, int count, const F& inks)
{
    const hn::RebindToUnsigned<D> du;
    const hn::RebindToSigned<D> di;
    const hn::Repartition<std::uint8_t, D> d8;
    const ByteOrder order = byteOrder(row.inFormat);
    auto channel = [&](int at) { return LaneShuffle(du, at, kNoByte, kNoByte, kNoByte); };
    const auto inR = channel(order.r), inG = channel(order.g), inB = channel(order.b), inA = channel(order.a);
    const auto alphaMask = hn::Set(du, 0xffu << (8 * order.a));
    const auto byteScale = hn::Set(d, 1.0f / 255.0f);
    const int lanes = int(hn::Lanes(d));
    const std::uint8_t* in = row.in + 4 * std::ptrdiff_t(start);
    auto vector = [&](auto words, int i) ZV_INLINED_LAMBDA {
        const auto bytes = hn::BitCast(d8, words);
        auto decode = [&](auto control) ZV_INLINED_LAMBDA {
            return hn::Mul(hn::ConvertTo(d, hn::BitCast(di, hn::TableLookupBytesOr0(bytes, control))), byteScale);
        };
        const auto r = decode(inR), g = decode(inG), b = decode(inB);
        if (AllBitsSet(du, words, alphaMask))
            inks(std::true_type(), r, g, b, hn::Set(d, 1.0f), i);
        else
            inks(std::false_type(), r, g, b, decode(inA), i);
    };
    int i = 0;
    // The lines 1 KiB on, into the first level: the row came a row ahead,
    // but with every core streaming, the wait for the second level still
    // shows here. Past the row's end they are the same row of the tile to
    // its right, which forEachTile mostly hands this thread next, so that
    // the tile's first row, which no row above fetched, starts warm; a
    // prefetch cannot fault.
    constexpr int kLinesAhead = 16, kLinePixels = 64 / 4;
    // Two vectors a turn, for fewer of the loop's own steps.
#pragma GCC unroll 2
    for (; i + lanes <= count; i += lanes) {
        if (i % kLinePixels == 0)
            __builtin_prefetch(in + 4 * std::ptrdiff_t(i) + 64 * kLinesAhead, 0, 3);
        vector(hn::LoadU(du, reinterpret_cast<const std::uint32_t*>(in + 4 * std::ptrdiff_t(i))), i);
    }
    if (i < count) {
        HWY_ALIGN std::uint32_t padded[hn::MaxLanes(du)];
        std::fill(std::begin(padded), std::end(padded), 0xffffffffu);
        std::memcpy(padded, in + 4 * std::ptrdiff_t(i), std::size_t(count - i) * 4);
        vector(hn::Load(du, padded), i);
    }
}

// A row's pixels, up to a block of them at a time in three passes, each
// with chains of steps short enough for the processor to overlap from one
// vector to the next: the inks, each ink's edge and paper white from its
// screen, then the products and the stores. Past the inscribed circle P is
// at least π/4, where the screen only matters for an ink dark enough to
// reach it: the corners' polynomial and root are made only for vectors
// with such an ink.
template <bool kSharp, class Pixels>
void CmykInkPixels(const Pixels& row, int count, int first, const InkPoints& inks, float edgeValue, float gcr,
                   float ucr)
{
    using D = hn::ScalableTag<float>;
    const D d;
    using V = hn::Vec<D>;
    using Edge = InkEdge<kSharp, D, V>;
    const hn::RebindToUnsigned<D> du32;
    const hn::RebindToSigned<D> di32;
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f), full = hn::Set(d, kInkUnit);
    const auto edge = hn::Set(d, edgeValue), twoEdge = hn::Set(d, 2 * edgeValue);
    // Below a whole P by one step, so that P < v = 1 everywhere.
    const auto belowFull = hn::Set(d, std::nextafter(kInkUnit, 0.0f));
    // Below π/4 by more than the corners' polynomial and roundings take
    // from P there: an edge ending before it leaves the corners white.
    const auto cornerFloor = hn::Set(d, 0.785f * kInkUnit);
    const int lanes = int(hn::Lanes(d));
    // The inks' phases are exact whatever span a pixel falls in, so their
    // blocks need not be the screens' kBlock: longer ones spread the set-up
    // of each pass over more pixels, and one fills a wide tile's row. A
    // block and the vector past it that its last vector writes.
    constexpr int kInkBlock = 4 * kBlock;
    constexpr int kRoom = kInkBlock + int(hn::MaxLanes(d));
    // Per ink: its value, then its white.
    HWY_ALIGN float values[4][kRoom];
    for (int start = 0; start < count; start += kInkBlock) {
        const int filled = std::min(kInkBlock, count - start);
        // Each lane's darkest value of each ink over the block's pixels, and
        // whether every alpha is 1.
        V darkest[4] = {zero, zero, zero, zero};
        bool allOpaque = true;
        // The inks; with kOpaque every alpha is 1, and the division by it,
        // which would change no bit, is left out.
        ForEachInkInput(d, row, start, filled, [&](auto opaque, V r, V g, V b, V a, int i) ZV_INLINED_LAMBDA {
            constexpr bool kOpaque = decltype(opaque)::value;
            if constexpr (!kOpaque)
                allOpaque = false;
            V ink[4];
            if constexpr (kOpaque) {
                ink[0] = hn::NegMulAdd(r, full, full);
                ink[1] = hn::NegMulAdd(g, full, full);
                ink[2] = hn::NegMulAdd(b, full, full);
            } else {
                const auto unpremultiply = hn::Div(full, hn::IfThenElse(hn::Gt(a, zero), a, one));
                ink[0] = hn::NegMulAdd(r, unpremultiply, full);
                ink[1] = hn::NegMulAdd(g, unpremultiply, full);
                ink[2] = hn::NegMulAdd(b, unpremultiply, full);
            }
            // Opaque bytes make inks in 0 to 1 already.
            if constexpr (!(kOpaque && std::is_same_v<Pixels, BytePixels>)) {
                for (int k = 0; k < 3; ++k)
                    ink[k] = hn::Min(hn::Max(ink[k], zero), full);
            }
            ink[3] = hn::Mul(hn::Set(d, gcr), hn::Min(ink[0], hn::Min(ink[1], ink[2])));
            const auto ucrV = hn::Set(d, ucr);
            // Never below 0: ucr k ≤ k ≤ each of C, M and Y.
            for (int k = 0; k < 3; ++k)
                ink[k] = hn::NegMulAdd(ink[3], ucrV, ink[k]);
            for (int k = 0; k < 4; ++k)
                hn::Store(ink[k], d, values[k] + i);
            for (int k = 0; k < 4; ++k)
                darkest[k] = hn::Max(darkest[k], ink[k]);
        });
        // Each ink's edge and white from its screen.
        for (int k = 0; k < 4; ++k) {
            // The edge reaches further the darker the ink: the darkest lanes
            // tell whether any pixel's reaches the corners.
            const bool corners = !hn::AllFalse(d, hn::Gt(Edge(d, darkest[k], edge, twoEdge).reach, cornerFloor));
            const bool lowerHalf = hn::AllTrue(d, hn::Le(darkest[k], hn::Set(d, 0.5f * kInkUnit)));
            // The colours' whites (not the paper's) of a byte row on AVX2.
#if HWY_TARGET == HWY_AVX2
            const bool unfloored = std::is_same_v<Pixels, BytePixels> && k < 3;
#else
            const bool unfloored = false;
#endif
            // The lanes' phases, a vector's steps apart.
            const std::uint32_t index = std::uint32_t(first) + std::uint32_t(start);
            auto lanePhases = [&](std::uint32_t phase0, std::uint32_t step) {
                const auto laneSteps = hn::Mul(hn::Iota(du32, 0u), hn::Set(du32, step));
                return hn::Add(hn::Set(du32, phase0 + index * step), laneSteps);
            };
            auto phaseU = lanePhases(inks.u0[k], inks.stepU[k]), phaseV = lanePhases(inks.v0[k], inks.stepV[k]);
            const auto stepU = hn::Set(du32, std::uint32_t(lanes) * inks.stepU[k]);
            const auto stepV = hn::Set(du32, std::uint32_t(lanes) * inks.stepV[k]);
            // With kCorners some vector of the block may reach the corners.
            auto whites = [&](auto corners, auto lower, auto unfloor) ZV_INLINED_LAMBDA {
                constexpr bool kCorners = decltype(corners)::value;
                auto white = [&](int i) ZV_INLINED_LAMBDA {
                    // The offsets from the cells' centres in 2^-32 of a cell, s in 2^-64.
                    const auto du = hn::ConvertTo(d, hn::BitCast(di32, phaseU));
                    const auto dv = hn::ConvertTo(d, hn::BitCast(di32, phaseV));
                    const Edge e(d, hn::Load(d, values[k] + i), edge, twoEdge, lower);
                    // Within the circle the corners' term is 0 and P stays
                    // s, whichever way a vector goes.
                    const bool cornersHere = kCorners && !hn::AllFalse(d, hn::Gt(e.reach, cornerFloor));
                    // The corners' two factors at s, the second in P's unit.
                    auto cornerTerm = [&](V s, V& xRootX, V& term) ZV_INLINED_LAMBDA {
                        DotCornerFactors(d, hn::Mul(s, hn::Set(d, 0x1p-64f)), xRootX, term);
                        term = hn::Mul(term, full);
                    };
                    V white;
                    if constexpr (kSharp) {
                        V screen = hn::MulAdd(du, du, hn::Mul(dv, dv));
                        if (cornersHere) {
                            V xRootX, term;
                            cornerTerm(screen, xRootX, term);
                            screen = hn::Min(hn::MulAdd(xRootX, term, screen), belowFull);
                        }
                        white = e.SharpWhite(d, screen);
                    } else {
                        // P − reach with the squares, one rounding fewer; the
                        // corners' term, 0 within the circle, adds to it.
                        V beyond = hn::MulAdd(du, du, hn::MulSub(dv, dv, e.reach));
                        if (cornersHere) {
                            V xRootX, term;
                            cornerTerm(hn::MulAdd(du, du, hn::Mul(dv, dv)), xRootX, term);
                            beyond = hn::Min(hn::MulAdd(xRootX, term, beyond), hn::Sub(belowFull, e.reach));
                        }
                        white = e.WhiteBeyond(d, beyond, unfloor);
                    }
                    hn::Store(white, d, values[k] + i);
                    phaseU = hn::Add(phaseU, stepU);
                    phaseV = hn::Add(phaseV, stepV);
                };
                // Four vectors a turn, for fewer of the loop's own steps.
                int i = 0;
                for (; i + 3 * lanes < filled; i += 4 * lanes) {
                    // The next row's block a line at a time over two inks'
                    // turns: all of it at once would queue behind the memory.
                    if constexpr (std::is_same_v<Pixels, BytePixels>) {
                        if (k < 2 && row.next)
                            __builtin_prefetch(row.next + 4 * std::ptrdiff_t(start + i) + 64 * k, 0, 2);
                        if (k == 2 && i == 0)
                            fetchOutputBelow(row, start, filled);
                    }
                    white(i);
                    white(i + lanes);
                    white(i + 2 * lanes);
                    white(i + 3 * lanes);
                }
                for (; i < filled; i += lanes)
                    white(i);
            };
            auto withEdge = [&](auto lower, auto unfloor) ZV_INLINED_LAMBDA {
                if (corners)
                    whites(std::true_type(), lower, unfloor);
                else
                    whites(std::false_type(), lower, unfloor);
            };
            auto withFloor = [&](auto lower) ZV_INLINED_LAMBDA {
                if (unfloored)
                    withEdge(lower, std::true_type());
                else
                    withEdge(lower, std::false_type());
            };
            if (lowerHalf && !kSharp)
                withFloor(std::true_type());
            else
                withFloor(std::false_type());
        }
        // The products. i need not be a whole number of vectors (streamed
        // stores start on a cache line): the whites' loads are unaligned.
        auto products = [&](auto opaque, V, V, V, V a, int i, const auto& put) ZV_INLINED_LAMBDA {
            auto white = [&](int k) ZV_INLINED_LAMBDA { return hn::LoadU(d, values[k] + i); };
            if constexpr (decltype(opaque)::value) {
                const auto paper = white(3);
                put(hn::Mul(white(0), paper), hn::Mul(white(1), paper), hn::Mul(white(2), paper), one);
            } else {
                const auto alpha = hn::IfThenElseZero(hn::Gt(a, zero), a);
                const auto paper = hn::Mul(white(3), alpha);
                put(hn::Mul(white(0), paper), hn::Mul(white(1), paper), hn::Mul(white(2), paper), alpha);
            }
        };
        ForEachInkVector(d, row, start, filled, allOpaque, products);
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

void cmykScreenRow(const BytePixels& row, int count, int first, const InkPoints& inks, float edge, float gcr,
                   float ucr)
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
    std::array<halftone::Placement, 4> inks;
    std::array<double, 4> cosines, sines;
    for (std::size_t k = 0; k < 4; ++k) {
        inks[k] = placement;
        inks[k].angle += kInkAngles[k] * std::numbers::pi / 180;
        cosines[k] = std::cos(inks[k].angle);
        sines[k] = std::sin(inks[k].angle);
    }
    // Pixel (x, y) lies x steps along and y steps down from pixel (0, 0), in
    // phases: exact, so a pixel gets the same bits whatever span it falls in.
    std::array<double, 4> u0, v0, stepU, stepV;
    std::array<std::uint32_t, 4> downU, downV;
    for (std::size_t k = 0; k < 4; ++k) {
        const halftone::PatternPoint start = halftone::patternPoint(inks[k], cosines[k], sines[k], 0.5, 0.5);
        u0[k] = start.u;
        v0[k] = start.v;
        stepU[k] = cosines[k] / inks[k].width;
        stepV[k] = -sines[k] / inks[k].width;
        downU[k] = halftone::phaseStep(sines[k] / inks[k].width);
        downV[k] = halftone::phaseStep(cosines[k] / inks[k].width);
    }
    const halftone::InkPoints origin = halftone::inkPoints(u0, v0, stepU, stepV);
    auto rowPoints = [=](double y) {
        const auto row = std::uint32_t(std::int64_t(std::floor(y)));
        halftone::InkPoints points = origin;
        for (std::size_t k = 0; k < 4; ++k) {
            points.u0[k] += row * downU[k];
            points.v0[k] += row * downV[k];
        }
        return points;
    };
    // In wide tiles: each row's call and the set-up of its loops serve four blocks.
    const ColorKernel kernel(
        "CICMYKHalftone", 1,
        [=](const ColorKernelSpan& span) {
            halftone::cmykScreenRow(span.inputs[0], span.output, span.count, int(std::floor(span.x)),
                                    rowPoints(span.y), edge, gcr, ucr);
        },
        ColorKernelReads::ColorsAndPosition,
        [=](const ColorKernelByteSpan& span) {
            halftone::cmykScreenRow(halftone::bytePixels(span), span.count, int(std::floor(span.x)), rowPoints(span.y),
                                    edge, gcr, ucr);
        },
        true);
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
        const std::uint32_t n = std::uint32_t(first + i);
        float printed[4];
        for (int k = 0; k < 4; ++k) {
            // The offsets from the cell's centre plus ½: the coordinates, up to whole cells.
            const float p = dotValue(offsetFromCentre(inks.u0[k] + n * inks.stepU[k]) + 0.5,
                                     offsetFromCentre(inks.v0[k] + n * inks.stepV[k]) + 0.5);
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
