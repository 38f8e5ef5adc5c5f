// The screens' rows, compiled once per SIMD target (Highway's
// foreach_target): one pixel per lane, in single precision from the span's
// first pattern point reduced to its cell.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/HalftoneRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "ci/ColorEffectRows.h"
#include "ci/HalftoneScreens.h"
#include "ci/PixelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#ifndef ZV_CI_HALFTONE_ROWS_ONCE
#define ZV_CI_HALFTONE_ROWS_ONCE
namespace ci::halftone {
namespace {

// The part of a span from pixel `start`.
inline FloatRow Advanced(const FloatRow& row, int start)
{
    return {row.in + 4 * std::ptrdiff_t(start), row.out + 4 * std::ptrdiff_t(start)};
}
inline BytePixels Advanced(const BytePixels& row, int start)
{
    return bytesFrom(row, start);
}

} // namespace
} // namespace ci::halftone
#endif

HWY_BEFORE_NAMESPACE();
namespace ci::halftone {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using ci::HWY_NAMESPACE::AllBitsSet;
using ci::HWY_NAMESPACE::ByteChannel;
using ci::HWY_NAMESPACE::DotFromCentre;
using ci::HWY_NAMESPACE::ForEachPixelWords;
using ci::HWY_NAMESPACE::ForEachRgbaVector;
using ci::HWY_NAMESPACE::ForEachRunOfPieces;
using ci::HWY_NAMESPACE::kNoByte;
using ci::HWY_NAMESPACE::LaneShuffle;
using ci::HWY_NAMESPACE::MakeByteShifts;
using ci::HWY_NAMESPACE::PackPixels;
using ci::HWY_NAMESPACE::PatternPoints;
using ci::HWY_NAMESPACE::SoftEdge;
using ci::HWY_NAMESPACE::TruncateInRange;

// The screens below take pattern coordinates plus ½, added once to a
// piece's first point: frac(v) − ½ is then w − round(w) for w = v + ½ (the
// same up to its sign), one step fewer a coordinate.
template <class D, class V>
HWY_INLINE V FromCellCentre(D, V w)
{
    return hn::Sub(w, hn::Round(w));
}

// 2 |frac(v) − ½| of w = v + ½.
template <class D, class V>
HWY_INLINE V LineP(D d, V w)
{
    return hn::Mul(hn::Set(d, 2.0f), hn::Abs(FromCellCentre(d, w)));
}

// P of the dot at (u, v) plus ½.
template <class D, class V>
HWY_INLINE V DotP(D d, V u, V v)
{
    return DotFromCentre(d, FromCellCentre(d, u), FromCellCentre(d, v));
}

// The shared RGBA vector loops over a span of float or 8-bit pixels.
template <class D, class F>
HWY_INLINE void ForEachPixelVector(D d, const FloatRow& row, int count, const F& pixels)
{
    ForEachRgbaVector(d, row.in, row.out, count, pixels);
}
template <class D, class F>
HWY_INLINE void ForEachPixelVector(D d, const BytePixels& row, int count, const F& pixels)
{
    ForEachRgbaVector(d, row.in, byteOrder(row.inFormat), row.out, byteOrder(row.outFormat), count, row.stream, pixels);
}

// Screen values made a few vectors at a time: their chains are long and
// made one after another they would fill the scheduler with steps waiting
// on one another; side by side each has its neighbours' to overlap with.
constexpr std::size_t kScreenValueVectors = 2;

// Room for the screen values of kBlock pixels and the vector past them that
// partial vectors read.
template <class D>
constexpr std::size_t ScreenValueRoom(D d)
{
    return std::size_t(kBlock) + (kScreenValueVectors + 1) * hn::MaxLanes(d);
}

// A piece's screen values, made before its pixels: they depend on the
// position alone, and made apart, their long chains of dependent steps
// overlap one another instead of waiting on the pixels'. screenP(offsets)
// gives the values of the lanes' pixel offsets; count is at most kBlock.
// The values are kept below 1 (where a line's edge or the dot's corner,
// rounded, reach it), as Coverage needs. Where ahead is given, its bytes
// (4 a pixel) are fetched into the caches a line a turn.
template <class D, class ScreenP>
HWY_INLINE void MakeScreenValues(D d, float* values, int count, int first, const ScreenP& screenP,
                                 const std::uint8_t* ahead = nullptr)
{
    const auto belowOne = hn::Set(d, 1.0f - 0x1p-24f);
    const int n = int(hn::Lanes(d));
    // Whole numbers, exact as floats.
    const auto step = hn::Set(d, float(n));
    auto offsets = hn::Add(hn::Iota(d, 0.0f), hn::Set(d, float(first)));
    // Unaligned: a piece after the first starts where the one before ended.
    for (int i = 0; i < count + n; i += 2 * n) {
        if (ahead)
            __builtin_prefetch(ahead + 4 * std::ptrdiff_t(i), 0, 2);
        const auto next = hn::Add(offsets, step);
        const auto p0 = hn::Min(screenP(offsets), belowOne), p1 = hn::Min(screenP(next), belowOne);
        hn::StoreU(p0, d, values + i);
        hn::StoreU(p1, d, values + i + n);
        offsets = hn::Add(next, step);
    }
}

// coverage() of HalftoneScreens.h, a lane at a time. With kSharp (an edge
// of 0) the step. Otherwise the soft edge, at least 1e-9 wide, which leaves
// the step at value 0 and 1 (p below 1, as the screens keep it), and a true
// division: one step where an estimate and its refinement take three.
template <bool kSharp, class D, class V>
HWY_INLINE V Coverage(D d, V value, V p, V edge, V twoEdge)
{
    const auto one = hn::Set(d, 1.0f);
    if constexpr (kSharp) {
        return hn::IfThenElseZero(hn::Or(hn::Ge(value, one), hn::Lt(p, value)), one);
    } else {
        V reach, width;
        SoftEdge(value, one, edge, twoEdge, hn::Set(d, 1e-9f), reach, width);
        return hn::Min(hn::Max(hn::Div(hn::Sub(reach, p), width), hn::Zero(d)), one);
    }
}
#endif

#if HWY_TARGET != HWY_SCALAR
// The grey of the lanes' pixels against their screen values p, before the
// alpha multiplies it: coverage of the unpremultiplied luma. With kOpaque
// every lane's alpha is 1, and the division by it, which would change
// nothing, is left out.
template <bool kOpaque, bool kSharp, class D, class V>
HWY_INLINE V UnweightedGrey(D d, V r, V g, V b, V a, V p, V edge, V twoEdge)
{
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    auto luma = hn::Mul(r, hn::Set(d, kLumaRed));
    luma = hn::MulAdd(g, hn::Set(d, kLumaGreen), luma);
    luma = hn::MulAdd(b, hn::Set(d, kLumaBlue), luma);
    // A true division, so an opaque white stays exactly 1 and prints no ink.
    if constexpr (!kOpaque)
        luma = hn::Div(luma, hn::IfThenElse(hn::Gt(a, zero), a, one));
    return Coverage<kSharp>(d, hn::Min(hn::Max(luma, zero), one), p, edge, twoEdge);
}

// Runs grey(r, g, b, a, opaque, i) over a span's float pixels, one pixel a
// lane, i the first lane's pixel; opaque says every lane's alpha is 1 (a
// then unused). The output is the grey times alpha, alpha kept where positive.
template <class D, class F>
HWY_INLINE void ForEachGreyVector(D d, const FloatRow& row, int count, const F& grey)
{
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    ForEachPixelVector(d, row, count, [&](auto r, auto g, auto b, auto a, int i, const auto& put) ZV_INLINED_LAMBDA {
        if (hn::AllTrue(d, hn::Eq(a, one))) {
            const auto value = grey(r, g, b, a, std::true_type(), i);
            put(value, value, value, a);
            return;
        }
        const auto alpha = hn::IfThenElseZero(hn::Gt(a, zero), a);
        const auto value = hn::Mul(grey(r, g, b, a, std::false_type(), i), alpha);
        put(value, value, value, alpha);
    });
}

// The same over 8-bit pixels: the channels read as the float rows'
// conversions read them and the grey rounded as they store it, so the
// bytes are those of the float rows; alpha's byte is copied, which those
// conversions give back unchanged.
template <class D, class F>
HWY_INLINE void ForEachGreyVector(D d, const BytePixels& row, int count, const F& grey)
{
    const hn::RebindToUnsigned<D> du;
    const hn::RebindToSigned<D> di;
    const hn::Repartition<std::uint8_t, D> d8;
    const ByteOrder in = byteOrder(row.inFormat), out = byteOrder(row.outFormat);
    auto channel = [&](int at) { return LaneShuffle(du, at, kNoByte, kNoByte, kNoByte); };
    const auto inR = channel(in.r), inG = channel(in.g), inB = channel(in.b), inA = channel(in.a);
    // The grey's byte, at the bottom of its lane, to the three colours; alpha's to its place.
    auto grey3 = [&](int k) { return k == out.a ? kNoByte : 0; };
    auto alpha1 = [&](int k) { return k == out.a ? in.a : kNoByte; };
    const auto greyBytes = LaneShuffle(du, grey3(0), grey3(1), grey3(2), grey3(3));
    const auto alphaBytes = LaneShuffle(du, alpha1(0), alpha1(1), alpha1(2), alpha1(3));
    const auto alphaMask = hn::Set(du, 0xffu << (8 * in.a));
    const auto byteScale = hn::Set(d, 1.0f / 255.0f);
    ForEachPixelWords<true>(du, row.in, row.out, count, row.stream, [&](auto words, int i) ZV_INLINED_LAMBDA {
        const auto bytes = hn::BitCast(d8, words);
        auto decode = [&](auto control) {
            return hn::Mul(hn::ConvertTo(d, hn::BitCast(di, hn::TableLookupBytesOr0(bytes, control))), byteScale);
        };
        const auto r = decode(inR), g = decode(inG), b = decode(inB);
        hn::Vec<D> value;
        if (AllBitsSet(du, words, alphaMask)) {
            value = grey(r, g, b, r, std::true_type(), i);
        } else {
            const auto a = decode(inA);
            value = hn::Mul(grey(r, g, b, a, std::false_type(), i), a);
        }
        const auto level = hn::BitCast(d8, TruncateInRange(d, hn::MulAdd(value, hn::Set(d, 255.0f), hn::Set(d, 0.5f))));
        return hn::BitCast(du, hn::Or(hn::TableLookupBytesOr0(level, greyBytes), hn::TableLookupBytesOr0(bytes, alphaBytes)));
    });
}

// A screen's grey over a span made of pieces of blocks, in order: its
// pixels run as one row whatever blocks they fall in, so a row's cache
// lines are whole. screenP(piece) gives the function of the lanes' pixel
// offsets that makes a piece's values.
template <bool kSharp, class D, class Pixels, class Piece, class ScreenP>
HWY_INLINE void GreyRowWithEdge(D d, const Pixels& row, const Piece* pieces, int pieceCount, float edgeValue,
                                const ScreenP& screenP)
{
    const auto edge = hn::Set(d, edgeValue), twoEdge = hn::Set(d, 2 * edgeValue);
    HWY_ALIGN float values[ScreenValueRoom(d)];
    // Up to a block's values, from as many pieces as they take.
    ForEachRunOfPieces(pieces, pieceCount, kBlock, [&](int start, int count, const auto& parts) ZV_INLINED_LAMBDA {
        parts([&](const Piece& piece, int from, int at, int n) ZV_INLINED_LAMBDA {
            // The next row's pixels as these are made, not all at once
            // before the row, where they would queue behind the memory.
            const std::uint8_t* ahead = nullptr;
            if constexpr (std::is_same_v<Pixels, BytePixels>) {
                if (row.next)
                    ahead = row.next + 4 * std::ptrdiff_t(start + at);
                if (at == 0)
                    fetchOutputBelow(row, start, count);
            }
            MakeScreenValues(d, values + at, n, piece.first + from, screenP(piece), ahead);
        });
        ForEachGreyVector(d, Advanced(row, start), count, [&](auto r, auto g, auto b, auto a, auto opaque, int i) ZV_INLINED_LAMBDA {
            return UnweightedGrey<decltype(opaque)::value, kSharp>(d, r, g, b, a, hn::LoadU(d, values + i), edge,
                                                                   twoEdge);
        });
    });
}
template <class D, class Pixels, class Piece, class ScreenP>
HWY_INLINE void GreyRow(D d, const Pixels& row, const Piece* pieces, int pieceCount, float edge, const ScreenP& screenP)
{
    if (edge > 0)
        GreyRowWithEdge<false>(d, row, pieces, pieceCount, edge, screenP);
    else
        GreyRowWithEdge<true>(d, row, pieces, pieceCount, edge, screenP);
}

template <Screen screen, class Pixels>
void ScreenRow(const Pixels& row, const PeriodicPiece* pieces, int pieceCount, float stepU, float stepV, float edge)
{
    const hn::ScalableTag<float> d;
    GreyRow(d, row, pieces, pieceCount, edge, [&](const PeriodicPiece& piece) {
        const auto u0 = hn::Set(d, piece.u0 + 0.5f), v0 = hn::Set(d, piece.v0 + 0.5f);
        const auto du = hn::Set(d, stepU), dv = hn::Set(d, stepV);
        return [=](auto i) {
            const auto u = PatternPoints(d, i, du, u0);
            const auto v = PatternPoints(d, i, dv, v0);
            if constexpr (screen == Screen::Dot) {
                return DotP(d, u, v);
            } else if constexpr (screen == Screen::Line) {
                return LineP(d, v);
            } else {
                const auto q = hn::Max(LineP(d, u), LineP(d, v));
                return hn::Mul(q, q);
            }
        };
    });
}

template <class Pixels>
void RingPixels(const Pixels& row, const RingPiece* pieces, int pieceCount, float edge)
{
    const hn::ScalableTag<float> d;
    GreyRow(d, row, pieces, pieceCount, edge, [&](const RingPiece& piece) {
        const RingPoints& rings = piece.rings;
        const auto fraction = hn::Set(d, rings.fraction + 0.5f), radius = hn::Set(d, rings.radius);
        const auto radiusSquared = hn::Set(d, rings.radius * rings.radius);
        const auto along = hn::Set(d, 2 * rings.along), stepSquared = hn::Set(d, rings.stepSquared);
        return [=](auto i) {
            const auto q = hn::Mul(i, hn::MulAdd(i, stepSquared, along));
            const auto root = hn::Sqrt(hn::Max(hn::Add(radiusSquared, q), hn::Zero(d)));
            const auto change = hn::Div(q, hn::Max(hn::Add(root, radius), hn::Set(d, 1e-30f)));
            return LineP(d, hn::Add(fraction, change));
        };
    });
}

#endif

void PeriodicRow(int screen, const float* in, float* out, int count, int first, float u0, float v0, float stepU,
                 float stepV, float edge)
{
#if HWY_TARGET != HWY_SCALAR
    using Row = void (*)(const FloatRow&, const PeriodicPiece*, int, float, float, float);
    // In the order of Screen.
    static constexpr Row rows[] = {&ScreenRow<Screen::Dot, FloatRow>, &ScreenRow<Screen::Line, FloatRow>,
                                   &ScreenRow<Screen::Hatched, FloatRow>};
    const PeriodicPiece piece{count, first, u0, v0};
    rows[screen]({in, out}, &piece, 1, stepU, stepV, edge);
#else
    periodicScreenRowReference(Screen(screen), in, out, count, first, u0, v0, stepU, stepV, edge);
#endif
}

void PeriodicBytes(int screen, const BytePixels& row, const PeriodicPiece* pieces, int pieceCount, float stepU,
                   float stepV, float edge)
{
#if HWY_TARGET != HWY_SCALAR
    using Row = void (*)(const BytePixels&, const PeriodicPiece*, int, float, float, float);
    static constexpr Row rows[] = {&ScreenRow<Screen::Dot, BytePixels>, &ScreenRow<Screen::Line, BytePixels>,
                                   &ScreenRow<Screen::Hatched, BytePixels>};
    rows[screen](row, pieces, pieceCount, stepU, stepV, edge);
#else
    forEachPiece(row, pieces, pieceCount, [&](const BytePixels& part, const PeriodicPiece& piece) {
        bytesThroughFloats(part, piece.count, [&](const float* in, float* out) {
            periodicScreenRowReference(Screen(screen), in, out, piece.count, piece.first, piece.u0, piece.v0, stepU,
                                       stepV, edge);
        });
    });
#endif
}

void RingRow(const float* in, float* out, int count, int first, const RingPoints& rings, float edge)
{
#if HWY_TARGET != HWY_SCALAR
    const RingPiece piece{count, first, rings};
    RingPixels(FloatRow{in, out}, &piece, 1, edge);
#else
    ringScreenRowReference(in, out, count, first, rings, edge);
#endif
}

void RingBytes(const BytePixels& row, const RingPiece* pieces, int pieceCount, float edge)
{
#if HWY_TARGET != HWY_SCALAR
    RingPixels(row, pieces, pieceCount, edge);
#else
    forEachPiece(row, pieces, pieceCount, [&](const BytePixels& part, const RingPiece& piece) {
        bytesThroughFloats(part, piece.count, [&](const float* in, float* out) {
            ringScreenRowReference(in, out, piece.count, piece.first, piece.rings, edge);
        });
    });
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ci::halftone
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci::halftone {

HWY_EXPORT(PeriodicRow);
HWY_EXPORT(PeriodicBytes);
HWY_EXPORT(RingRow);
HWY_EXPORT(RingBytes);

void ringScreenRow(const float* in, float* out, int count, int first, const RingPoints& rings, float edge)
{
    HWY_DYNAMIC_DISPATCH(RingRow)(in, out, count, first, rings, edge);
}

void ringScreenRow(const BytePixels& row, std::span<const RingPiece> pieces, float edge)
{
    HWY_DYNAMIC_DISPATCH(RingBytes)(row, pieces.data(), int(pieces.size()), edge);
}

void periodicScreenRow(Screen screen, const float* in, float* out, int count, int first, float u0, float v0,
                       float stepU, float stepV, float edge)
{
    HWY_DYNAMIC_DISPATCH(PeriodicRow)(int(screen), in, out, count, first, u0, v0, stepU, stepV, edge);
}

void periodicScreenRow(Screen screen, const BytePixels& row, std::span<const PeriodicPiece> pieces, float stepU,
                       float stepV, float edge)
{
    HWY_DYNAMIC_DISPATCH(PeriodicBytes)(int(screen), row, pieces.data(), int(pieces.size()), stepU, stepV, edge);
}

} // namespace ci::halftone
#endif
