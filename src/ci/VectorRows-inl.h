// Per-target helpers of the SIMD pixel rows, included by each row file
// once per Highway target (hence the toggling guard instead of a plain one).

#if defined(ZV_CI_VECTOR_ROWS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ZV_CI_VECTOR_ROWS_INL_H
#undef ZV_CI_VECTOR_ROWS_INL_H
#else
#define ZV_CI_VECTOR_ROWS_INL_H
#endif

#include <hwy/cache_control.h>
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "ci/PixelRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <type_traits>

// For a lambda that a row loop calls in more than one place: inlined at
// each, as the compiler would not do by itself for a large body.
#ifndef ZV_INLINED_LAMBDA
#define ZV_INLINED_LAMBDA __attribute__((always_inline))
#endif

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {

// A span made of pieces (each with its count), run up to `most` pixels at
// a time whatever pieces they fall in: calls chunk(start, count, parts) for
// each run, pixels start ... start + count − 1 of the span, where parts(f)
// calls f(piece, from, at, n) for the run's part of each piece in order: n
// pixels from the piece's pixel `from`, at the run's pixel `at`. Here, not
// beside the pieces, so that the rows' loops inline into it on every target.
template <class Piece, class F>
HWY_INLINE void ForEachRunOfPieces(const Piece* pieces, int pieceCount, int most, const F& chunk)
{
    for (int piece = 0, done = 0, start = 0; piece < pieceCount;) {
        const int firstPiece = piece, firstDone = done;
        int filled = 0;
        while (piece < pieceCount && filled < most) {
            const int n = std::min(pieces[piece].count - done, most - filled);
            filled += n;
            done += n;
            if (done == pieces[piece].count)
                ++piece, done = 0;
        }
        chunk(start, filled, [&](const auto& f) ZV_INLINED_LAMBDA {
            for (int p = firstPiece, from = firstDone, at = 0; at < filled; ++p, from = 0) {
                const int n = std::min(pieces[p].count - from, filled - at);
                f(pieces[p], from, at, n);
                at += n;
            }
        });
        start += filled;
    }
}

// The pixels first ... last − 1 of a row of `count` pixels of `pixelBytes`
// bytes at `out` that go past the caches, `vectorPixels` at a time in stores
// of `storeBytes` each: whole cache lines, in whole vectors, from the first
// line (or store, where larger) on. None (first == last) where the pixels do
// not lie evenly on the lines.
struct StreamedPart {
    int first = 0, last = 0;
};
HWY_INLINE StreamedPart StreamedPixels(const void* out, int count, int pixelBytes, int vectorPixels, int storeBytes)
{
    const auto address = reinterpret_cast<std::uintptr_t>(out);
    const int line = std::max(64, storeBytes);
    if (line % pixelBytes != 0 || address % std::uintptr_t(pixelBytes) != 0)
        return {};
    const int unit = std::max(line / pixelBytes, vectorPixels);
    const auto toLine = (std::uintptr_t(0) - address) % std::uintptr_t(line);
    const int first = std::min(count, int(toLine / std::uintptr_t(pixelBytes)));
    return {first, first + (count - first) / unit * unit};
}

// atan2(y, x) of doubles, a vector at a time, within a few units in the
// last place of the C library's; 0 where both are 0, as there.
template <class D, class V>
HWY_INLINE V Atan2(D d, V y, V x)
{
    namespace hn = hwy::HWY_NAMESPACE;
    constexpr double pi = std::numbers::pi;
    const V ax = hn::Abs(x), ay = hn::Abs(y);
    const auto steep = hn::Gt(ay, ax);
    const V larger = hn::IfThenElse(steep, ay, ax);
    // The ratio is at most 1: the polynomial alone, without Atan's reciprocal.
    const V ratio = hn::IfThenZeroElse(hn::Eq(larger, hn::Zero(d)), hn::Div(hn::IfThenElse(steep, ax, ay), larger));
    V t = hn::impl::AtanImpl<hn::TFromD<D>>().AtanPoly(d, ratio);
    t = hn::IfThenElse(steep, hn::Sub(hn::Set(d, pi / 2), t), t);
    t = hn::IfThenElse(hn::Lt(x, hn::Zero(d)), hn::Sub(hn::Set(d, pi), t), t);
    return hn::CopySign(t, y);
}

// Whether every lane has every bit of `mask` set (an alpha of 255, say):
// on AVX2 one test of the words themselves.
template <class DU, class VU>
HWY_INLINE bool AllBitsSet(DU du, VU words, VU mask)
{
    namespace hn = hwy::HWY_NAMESPACE;
#if HWY_TARGET == HWY_AVX2
    (void)du;
    return _mm256_testc_si256(words.raw, mask.raw) != 0;
#else
    return hn::AllTrue(du, hn::Eq(hn::And(words, mask), mask));
#endif
}

// The channel `shift` bits up each lane's pixel, as the float rows read
// it: the byte times 1 / 255.
template <class D, class VU>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> ByteChannel(D d, VU words, VU shift)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::RebindToUnsigned<D> du;
    const hn::RebindToSigned<D> di;
    const auto byte = hn::And(hn::Shr(words, shift), hn::Set(du, 0xffu));
    return hn::Mul(hn::ConvertTo(d, hn::BitCast(di, byte)), hn::Set(d, 1.0f / 255.0f));
}

// Floats truncated to integers, for values well inside their range: on x86
// the bare instruction, without the fix-up for overflow that ConvertTo adds.
// The emulated and scalar targets' vectors hold arrays, not registers.
template <class D, class V>
HWY_INLINE auto TruncateInRange(D d, V v)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::RebindToSigned<D> di;
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
    using VI = decltype(hn::Zero(di));
    if constexpr (sizeof(v.raw) == 16)
        return VI{_mm_cvttps_epi32(v.raw)};
    else if constexpr (sizeof(v.raw) == 32)
        return VI{_mm256_cvttps_epi32(v.raw)};
    else
        return hn::ConvertTo(di, v);
#else
    return hn::ConvertTo(di, v);
#endif
}

#if HWY_TARGET != HWY_SCALAR
// Runs `op` (one vector of whole pixels in, one out) over count pixels. The
// last partial vector goes through a padded copy, so a pixel gets the same
// bits wherever it falls in a span and a tiled render matches a whole one.
template <class D, class Op>
void ForEachVector(D d, const float* in, float* out, int count, const Op& op)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const std::size_t n = hn::Lanes(d);
    const std::size_t total = std::size_t(count) * 4;
    std::size_t i = 0;
    for (; i + n <= total; i += n)
        hn::StoreU(op(hn::LoadU(d, in + i)), d, out + i);
    if (i == total)
        return;
    HWY_ALIGN float padded[hn::MaxLanes(d)] = {};
    std::copy(in + i, in + total, padded);
    hn::Store(op(hn::Load(d, padded)), d, padded);
    std::copy(padded, padded + (total - i), out + i);
}

// Rows of 8-bit pixels, one pixel a 32-bit lane.

// The bit offsets of a format's channels in a lane's pixel, as vectors made
// once a row: shifts by a vector need no count moved in per pixel.
template <class DU>
struct ByteShifts {
    hwy::HWY_NAMESPACE::Vec<DU> r, g, b, a;
};
template <class DU>
HWY_INLINE ByteShifts<DU> MakeByteShifts(DU du, ByteOrder order)
{
    namespace hn = hwy::HWY_NAMESPACE;
    return {hn::Set(du, 8u * unsigned(order.r)), hn::Set(du, 8u * unsigned(order.g)), hn::Set(du, 8u * unsigned(order.b)),
            hn::Set(du, 8u * unsigned(order.a))};
}

// Each lane's pixel with its channels at `shifts`, each channel rounded to
// a byte as the float rows' store to bytes does; for channels in 0 to 1,
// which its clamp leaves.
template <class D, class V, class DU>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<DU> PackPixels(D d, V r, V g, V b, V a, const ByteShifts<DU>& shifts)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const DU du;
    auto byteOf = [&](V v, const auto& shift) {
        const auto q = hn::MulAdd(v, hn::Set(d, 255.0f), hn::Set(d, 0.5f));
        return hn::Shl(hn::BitCast(du, TruncateInRange(d, q)), shift);
    };
    return hn::Or(hn::Or(byteOf(r, shifts.r), byteOf(g, shifts.g)), hn::Or(byteOf(b, shifts.b), byteOf(a, shifts.a)));
}

// Runs pixels(words, i) (a ZV_INLINED_LAMBDA) over `count` 8-bit pixels
// from `in` (when kReads) to `out`, a vector of them at a time: words holds
// pixels i ... in its lanes and the answer is their output. A partial vector
// goes through masked moves or a padded copy, the same arithmetic in every
// lane. With `stream` the whole cache lines bypass the caches and the pixels
// before the first and after the last go through them: a line written partly
// past the caches costs a read of the rest from memory, and its rest is
// often another tile's. The caller fences the streamed stores (the render
// does once a tile): a fence a row waits for every row's lines to reach memory.
template <bool kReads, class DU, class F>
HWY_INLINE void ForEachPixelWords(DU du, const std::uint8_t* in, std::uint8_t* out, int count, bool stream, const F& pixels)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const int n = int(hn::Lanes(du));
    auto at = [](auto* bytes, int i) { return bytes + 4 * std::ptrdiff_t(i); };
    // Pixels i ... i + m − 1, fewer than a vector.
    auto part = [&](int i, int m) {
        auto* target = reinterpret_cast<std::uint32_t*>(at(out, i));
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
        // Masked moves there never touch the lanes left out: no copy.
        const auto lanes = hn::FirstN(du, std::size_t(m));
        auto words = hn::Zero(du);
        if constexpr (kReads)
            words = hn::MaskedLoad(lanes, du, reinterpret_cast<const std::uint32_t*>(at(in, i)));
        hn::BlendedStore(pixels(words, i), lanes, du, target);
#else
        HWY_ALIGN std::uint32_t padded[hn::MaxLanes(du)] = {};
        if constexpr (kReads)
            std::memcpy(padded, at(in, i), std::size_t(m) * 4);
        hn::Store(pixels(hn::Load(du, padded), i), du, padded);
        std::memcpy(target, padded, std::size_t(m) * 4);
#endif
    };
    // Pixels begin ... end − 1: whole vectors, then a part.
    auto run = [&](int begin, int end, bool streamed) ZV_INLINED_LAMBDA {
        int i = begin;
        for (; i + n <= end; i += n) {
            auto words = hn::Zero(du);
            if constexpr (kReads)
                words = hn::LoadU(du, reinterpret_cast<const std::uint32_t*>(at(in, i)));
            const auto result = pixels(words, i);
            auto* target = reinterpret_cast<std::uint32_t*>(at(out, i));
            if (streamed)
                hn::Stream(result, du, target);
            else
                hn::StoreU(result, du, target);
        }
        if (i < end)
            part(i, end - i);
    };
    const auto [first, last] = stream ? StreamedPixels(out, count, 4, n, 4 * n) : StreamedPart();
    if (last == first) {
        run(0, count, false);
        return;
    }
    run(0, first, false);
    run(first, last, true);
    run(last, count, false);
}

// Runs pixels(r, g, b, a, i, put) (a ZV_INLINED_LAMBDA) over `count` RGBA
// float pixels, a vector of them at a time and one pixel a lane, i the
// first lane's pixel; put(r, g, b, a) stores the lanes' output. The last
// partial vector goes through a padded copy so every pixel takes the same path.
template <class D, class F>
void ForEachRgbaVector(D d, const float* in, float* out, int count, const F& pixels)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const int n = int(hn::Lanes(d));
    auto run = [&](const float* source, float* target, int i) {
        hn::Vec<D> r, g, b, a;
        hn::LoadInterleaved4(d, source, r, g, b, a);
        pixels(r, g, b, a, i, [&](auto outR, auto outG, auto outB, auto outA) {
            hn::StoreInterleaved4(outR, outG, outB, outA, d, target);
        });
    };
    HWY_ALIGN float padded[4 * hn::MaxLanes(d)];
    for (int i = 0; i < count; i += n) {
        const bool whole = i + n <= count;
        if (!whole)
            std::fill(std::copy(in + 4 * i, in + 4 * count, padded), padded + 4 * n, 0.0f);
        run(whole ? in + 4 * i : padded, whole ? out + 4 * i : padded, i);
        if (!whole)
            std::copy(padded, padded + 4 * (count - i), out + 4 * i);
    }
}

// The same over 8-bit pixels in the given byte orders, the channels read and
// stored as the float rows' conversions do, so the bytes are those of the
// float rows; with `stream` the output may bypass the caches.
template <class D, class F>
void ForEachRgbaVector(D d, const std::uint8_t* in, ByteOrder inOrder, std::uint8_t* out, ByteOrder outOrder, int count,
                       bool stream, const F& pixels)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::RebindToUnsigned<D> du;
    const auto from = MakeByteShifts(du, inOrder), to = MakeByteShifts(du, outOrder);
    ForEachPixelWords<true>(du, in, out, count, stream, [&](auto words, int i) ZV_INLINED_LAMBDA {
        auto result = hn::Zero(du);
        pixels(ByteChannel(d, words, from.r), ByteChannel(d, words, from.g), ByteChannel(d, words, from.b),
               ByteChannel(d, words, from.a), i,
               [&](auto outR, auto outG, auto outB, auto outA) { result = PackPixels(d, outR, outG, outB, outA, to); });
        return result;
    });
}

// A byte shuffle's indices for TableLookupBytesOr0: byte k of each 32-bit
// lane takes the lane's byte at[k], or 0 where at[k] is kNoByte. A lane's
// bytes lie in its 128-bit block, where the shuffle's indices count from.
inline constexpr int kNoByte = 0x80;
template <class DU>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<hwy::HWY_NAMESPACE::Repartition<std::uint8_t, DU>> LaneShuffle(DU du, int at0, int at1,
                                                                                                  int at2, int at3)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::Repartition<std::uint8_t, DU> d8;
    const std::uint32_t pattern = std::uint32_t(at0) | std::uint32_t(at1) << 8 | std::uint32_t(at2) << 16 |
                                  std::uint32_t(at3) << 24;
    // The lane's first byte in its block added to each index: no carries,
    // and an index of kNoByte stays past the block's 16.
    const auto offsets = hn::Mul(hn::And(hn::Iota(du, 0u), hn::Set(du, 3u)), hn::Set(du, 0x04040404u));
    return hn::BitCast(d8, hn::Add(hn::Set(du, pattern), offsets));
}

// Runs pixels(opaque, r, g, b, a, i, put) (a ZV_INLINED_LAMBDA) over 8-bit
// pixels whose output keeps the input's alpha, a vector at a time; put(r, g,
// b, a) stores the colours, rounded as the float rows' store to bytes does,
// and alpha's byte is copied, which the float conversions give back
// unchanged (its a is not read). The channels are read as those conversions
// read them, by byte shuffles. Where every lane's alpha is 255, opaque is
// std::true_type and a is 1 without a decode. With `allOpaque` the caller
// knows every alpha is 255 and has no use for r, g and b: the input is not read.
template <class D, class F>
HWY_INLINE void ForEachRgbVectorKeepingAlpha(D d, const std::uint8_t* in, ByteOrder inOrder, std::uint8_t* out,
                                  ByteOrder outOrder, int count, bool stream, bool allOpaque, const F& pixels)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const hn::RebindToUnsigned<D> du;
    const hn::RebindToSigned<D> di;
    const hn::Repartition<std::uint8_t, D> d8;
    auto channel = [&](int at) { return LaneShuffle(du, at, kNoByte, kNoByte, kNoByte); };
    const auto inR = channel(inOrder.r), inG = channel(inOrder.g), inB = channel(inOrder.b), inA = channel(inOrder.a);
    auto alphaAt = [&](int k) { return k == outOrder.a ? inOrder.a : kNoByte; };
    const auto alphaBytes = LaneShuffle(du, alphaAt(0), alphaAt(1), alphaAt(2), alphaAt(3));
    const auto alphaMask = hn::Set(du, 0xffu << (8 * inOrder.a));
    const auto byteScale = hn::Set(d, 1.0f / 255.0f);
#if HWY_TARGET == HWY_AVX2
    // The colours' levels packed to bytes block by block: a 128-bit block
    // then holds its four pixels' red, green, blue and then blue again, or
    // 255s where every alpha is known to be 255, each four in a row, which
    // one shuffle puts in the output's order.
    auto orderOf = [&](int alphaAt) {
        auto levelAt = [&](int k) {
            return k == outOrder.r ? 0 : (k == outOrder.g ? 4 : (k == outOrder.b ? 8 : alphaAt));
        };
        const std::uint32_t levelPattern = std::uint32_t(levelAt(0)) | std::uint32_t(levelAt(1)) << 8 |
                                           std::uint32_t(levelAt(2)) << 16 | std::uint32_t(levelAt(3)) << 24;
        // Lane j takes byte j of each four (an index of kNoByte plus j stays unset).
        return hn::BitCast(d8, hn::Add(hn::Set(du, levelPattern),
                                       hn::Mul(hn::And(hn::Iota(du, 0u), hn::Set(du, 3u)), hn::Set(du, 0x01010101u))));
    };
    const auto pixelOrder = orderOf(kNoByte);
    const auto opaqueOrder = orderOf(12);
    const auto opaqueLevels = hn::Set(hn::RebindToSigned<D>(), 255);
#else
    const auto to = MakeByteShifts(du, outOrder);
#endif
    const auto opaqueAlpha = hn::Set(du, 0xffu << (8 * outOrder.a));
    auto each = [&](auto words, int i, auto known) ZV_INLINED_LAMBDA {
        constexpr bool kKnownOpaque = decltype(known)::value;
        const auto bytes = hn::BitCast(d8, words);
        auto decode = [&](auto control) ZV_INLINED_LAMBDA {
            return hn::Mul(hn::ConvertTo(d, hn::BitCast(di, hn::TableLookupBytesOr0(bytes, control))), byteScale);
        };
        hn::Vec<decltype(du)> result;
        auto put = [&](auto r, auto g, auto b, auto) ZV_INLINED_LAMBDA {
            auto level = [&](auto v) ZV_INLINED_LAMBDA {
                return TruncateInRange(d, hn::MulAdd(v, hn::Set(d, 255.0f), hn::Set(d, 0.5f)));
            };
#if HWY_TARGET == HWY_AVX2
            const __m256i blue = level(b).raw;
            const __m256i fourth = kKnownOpaque ? opaqueLevels.raw : blue;
            const auto packed = hn::Vec<decltype(d8)>{_mm256_packus_epi16(_mm256_packs_epi32(level(r).raw, level(g).raw),
                                                                          _mm256_packs_epi32(blue, fourth))};
            const auto colours =
                hn::BitCast(du, hn::TableLookupBytesOr0(packed, kKnownOpaque ? opaqueOrder : pixelOrder));
            if constexpr (kKnownOpaque) {
                result = colours;
                return;
            }
#else
            const auto colours = PackPixels(d, r, g, b, hn::Zero(d), to);
#endif
            if constexpr (kKnownOpaque)
                result = hn::Or(colours, opaqueAlpha);
            else
                result = hn::Or(colours, hn::BitCast(du, hn::TableLookupBytesOr0(bytes, alphaBytes)));
        };
        if constexpr (kKnownOpaque) {
            const auto none = hn::Zero(d);
            pixels(std::true_type(), none, none, none, hn::Set(d, 1.0f), i, put);
        } else {
            const auto r = decode(inR), g = decode(inG), b = decode(inB);
            if (AllBitsSet(du, words, alphaMask))
                pixels(std::true_type(), r, g, b, hn::Set(d, 1.0f), i, put);
            else
                pixels(std::false_type(), r, g, b, decode(inA), i, put);
        }
        return result;
    };
    if (allOpaque)
        ForEachPixelWords<false>(du, in, out, count, stream,
                                 [&](auto words, int i) ZV_INLINED_LAMBDA { return each(words, i, std::true_type()); });
    else
        ForEachPixelWords<true>(du, in, out, count, stream,
                                [&](auto words, int i) ZV_INLINED_LAMBDA { return each(words, i, std::false_type()); });
}

// Pattern coordinates offsets × step + start, rounded once as a fused
// multiply-add gives them, so every target places the same points as the
// plain loops' std::fma; where there is none, through doubles, where the
// product is exact.
template <class D, class V>
HWY_INLINE V PatternPoints(D d, V offsets, V step, V start)
{
    namespace hn = hwy::HWY_NAMESPACE;
#if HWY_NATIVE_FMA || !HWY_HAVE_FLOAT64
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

// The screens' soft edge for a value v, in units where `full` is 1: the
// coverage is 1 up to P = reach and falls to 0 over `width` before it,
// reach = v + edge n, width = 2 edge n + least, n = min(v, full − v): the
// edge narrows to black and white, which print solid, and `least` (above 0)
// leaves a step there.
template <class V>
HWY_INLINE void SoftEdge(V value, V full, V edge, V twoEdge, V least, V& reach, V& width)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const auto nearest = hn::Min(value, hn::Sub(full, value));
    reach = hn::MulAdd(nearest, edge, value);
    width = hn::MulAdd(nearest, twoEdge, least);
}

// The dot screen's P, the covered fraction of a cell, from a point's offsets
// (du, dv) from its cell's centre, s their squared distance. Within the
// inscribed circle the dot is round: P = π s, made as kDotPi × s, which a
// caller sure of the round part may make itself. Past
// it, with x = s − ¼, P = π s + x √x K(x): the clipped corners' loss is
// smooth in √x, and K, a polynomial fitted to it on 0 to ¼ (weighted by
// x √x), gives P within 6e-7 of the exact area. Gathers from a table cost
// more than this on the processors we have.
inline constexpr float kDotPi = 3.14159265f;
// The corners' term x √x K(x) as its two factors, both 0 within the circle.
template <class D, class V>
HWY_INLINE void DotCornerFactors(D d, V s, V& xRootX, V& k)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const auto x = hn::Max(hn::Sub(s, hn::Set(d, 0.25f)), hn::Zero(d));
    k = hn::MulAdd(x, hn::Set(d, -8.12146608f), hn::Set(d, 9.87627913f));
    k = hn::MulAdd(k, x, hn::Set(d, -6.61879381f));
    k = hn::MulAdd(k, x, hn::Set(d, 4.22924782f));
    k = hn::MulAdd(k, x, hn::Set(d, -5.33260513f));
    // A true root: its unit is apart from the multiply-adds, which an
    // estimate and its Newton step would load.
    xRootX = hn::Mul(x, hn::Sqrt(x));
}
template <class D, class V>
HWY_INLINE V DotFromCentre(D d, V du, V dv)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const auto s = hn::MulAdd(du, du, hn::Mul(dv, dv));
    V xRootX, k;
    DotCornerFactors(d, s, xRootX, k);
    return hn::MulAdd(xRootX, k, hn::Mul(s, hn::Set(d, kDotPi)));
}
#endif

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#endif
