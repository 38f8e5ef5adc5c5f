// Row routines, compiled once per SIMD target (Highway's foreach_target).

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each SIMD target, so the row loops
// between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE are compiled once per target. The byte
// helpers and the public functions must exist only once, which ZV_CI_PIXEL_ROWS_ONCE and HWY_ONCE
// see to. The public functions choose a compiled loop at run time; the plain loops in namespace
// reference take the 16-bit and float formats and the tail of the colour matrix.
#define HWY_TARGET_INCLUDE "ci/PixelRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/PixelRows.h"

#include "ci/AdjustmentRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if HWY_ARCH_X86
#include <immintrin.h>
#endif

#ifndef ZV_CI_PIXEL_ROWS_ONCE
#define ZV_CI_PIXEL_ROWS_ONCE
namespace ci {
namespace {

// Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp
// comes before the cast, as a float outside the byte's range has no defined conversion; 1.0 gives
// 255.5 and is cut to 255.
inline std::uint8_t toByte(float v)
{
    v = v * 255.0f + 0.5f;
    v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return std::uint8_t(v);
}

// The same rounding on the 16-bit scale: 0.5 gives 32767.5 + 0.5 = 32768, and 1.0 gives 65535.5,
// cut to 65535.
inline std::uint16_t toShort(float v)
{
    v = v * 65535.0f + 0.5f;
    v = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
    return std::uint16_t(v);
}

} // namespace
} // namespace ci
#endif

// Functions from here to HWY_AFTER_NAMESPACE are compiled with the current target's instructions
// enabled, so nothing here may be called directly from ordinary code; it goes through the dispatch
// further down.
HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// 8-bit pixels to float RGBA; `order` gives each channel's byte.
void ToFloat8(const std::uint8_t* src, float* dst, int count, int r, int g, int b, int a)
{
    // Counts channels, not pixels, through the vector loops. Each loop takes what the one before
    // left, from the widest step to single pixels.
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const int order[4] = {r, g, b, a};
    const int total = count * 4;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    // Four pixels from one 16-byte load held in both halves of a vector: a
    // byte shuffle puts each channel's byte, in float order, at the bottom
    // of its own 32-bit lane with zeros above, two pixels a vector.
    {
        alignas(32) std::int8_t pick[2][32];
        // The shuffle works inside each 128-bit half, which is why both halves hold the same 16
        // bytes. An index with its top bit set (-128) writes zero. For BGRA, order is 2, 1, 0, 3,
        // so pick[0] has 2, 1, 0, 3 at the bottom of the first four lanes and 6, 5, 4, 7 in the
        // next four; pick[1] starts at 10.
        for (int k = 0; k < 32; ++k) {
            const int pixel = k / 16, channel = k % 16 / 4;
            const bool low = k % 4 == 0;
            pick[0][k] = low ? std::int8_t(4 * pixel + order[channel]) : std::int8_t(-128);
            pick[1][k] = low ? std::int8_t(4 * (pixel + 2) + order[channel]) : std::int8_t(-128);
        }
        const __m256i firstPair = _mm256_load_si256(reinterpret_cast<const __m256i*>(pick[0]));
        const __m256i secondPair = _mm256_load_si256(reinterpret_cast<const __m256i*>(pick[1]));
        const __m256 scale8 = _mm256_set1_ps(1.0f / 255.0f);
        // One byte per channel, so i indexes source bytes and output floats alike, and the bound
        // keeps the 16-byte load inside the row.
        for (; i + 16 <= total; i += 16) {
            const __m256i four = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
            _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(four, firstPair)), scale8));
            _mm256_storeu_ps(dst + i + 8,
                             _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(four, secondPair)), scale8));
        }
    }
#endif
    const hn::ScalableTag<float> df;
    const hn::Rebind<std::int32_t, decltype(df)> di;
    const hn::Rebind<std::uint8_t, decltype(df)> du8;
    const int N = int(hn::Lanes(df));
    // Lane k of the output takes lane (k & ~3) + order[k & 3] of the input.
    HWY_ALIGN std::int32_t indices[hn::MaxLanes(df)];
    // The lookup stays within a pixel: with order 2, 1, 0, 3, output lane 4 takes input lane 4 + 2
    // = 6.
    for (int k = 0; k < N; ++k)
        indices[k] = (k & ~3) + order[k & 3];
    const auto table = hn::SetTableIndices(df, indices);
    const auto scale = hn::Set(df, 1.0f / 255.0f);
    for (; i + N <= total; i += N) {
        const auto bytes = hn::LoadU(du8, src + i);
        // The bytes are widened unsigned and then reinterpreted as signed, which changes nothing
        // for values up to 255 and suits the signed conversion to float.
        const auto values = hn::ConvertTo(df, hn::BitCast(di, hn::PromoteTo(hn::Rebind<std::uint32_t, decltype(df)>(), bytes)));
        hn::StoreU(hn::Mul(hn::TableLookupLanes(values, table), scale), df, dst + i);
    }
    // From channels to pixels. The vector steps cover whole pixels, so nothing is lost in the
    // division.
    i /= 4;
#endif
    // The remaining pixels, or the whole row on the scalar target, with the same multiplication by
    // 1/255 as above.
    for (; i < count; ++i) {
        const std::uint8_t* p = src + 4 * i;
        float* q = dst + 4 * i;
        q[0] = p[r] * (1.0f / 255.0f);
        q[1] = p[g] * (1.0f / 255.0f);
        q[2] = p[b] * (1.0f / 255.0f);
        q[3] = p[a] * (1.0f / 255.0f);
    }
}

// Float RGBA to 8-bit pixels, rounded and clamped; channel c goes to byte
// order[c]. With kClampColours the pixels are first clamped as
// clampColorsRow does where alpha is at most 1 (colour to 0 ... alpha);
// the answer is false, the row unfinished, where an alpha above 1 needs
// that clamp's other way.
template <bool kClampColours>
HWY_INLINE bool StoreBytes(const float* src, std::uint8_t* dst, int count, int r, int g, int b, int a)
{
    // Again a channel count until it is divided by 4 before the last loop. A false answer may come
    // after bytes were stored, so the caller has to write the whole row again from an intact
    // source.
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const hn::Rebind<std::int32_t, decltype(df)> di;
    const hn::Rebind<std::uint8_t, decltype(df)> du8;
    const int N = int(hn::Lanes(df));
    // Byte k of a pixel comes from the channel whose order is k.
    int inverse[4];
    // The arguments say where each channel goes, while a shuffle needs to know where each byte
    // comes from. For ARGB (r, g, b, a = 1, 2, 3, 0) inverse becomes 3, 0, 1, 2: byte 0 comes from
    // channel 3, alpha.
    inverse[r] = 0;
    inverse[g] = 1;
    inverse[b] = 2;
    inverse[a] = 3;
    HWY_ALIGN std::int32_t indices[hn::MaxLanes(df)];
    for (int k = 0; k < N; ++k)
        indices[k] = (k & ~3) + inverse[k & 3];
    const auto table = hn::SetTableIndices(df, indices);
    const auto scale = hn::Set(df, 255.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto zero = hn::Zero(df);
    const auto top = hn::Set(df, 255.0f);
    const auto one = hn::Set(df, 1.0f);
    const int total = count * 4;
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
    // Eight pixels at a time: four vectors packed to bytes in two steps and
    // put back in pixel order, then one byte shuffle for the channel order.
    {
        const hn::Full256<float> d8;
        const auto scale8 = hn::Set(d8, 255.0f), half8 = hn::Set(d8, 0.5f), zero8 = hn::Zero(d8),
                   top8 = hn::Set(d8, 255.0f);
        // Each lane's largest bits taken as an integer: positive floats keep
        // their order that way, a NaN cannot hide a larger value, and a
        // step's four vectors meet in a tree, not in a chain of maxima.
        __m256i peak = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::min());
        __m256i bits[4];
        // The arithmetic of toByte on two pixels: scale, add 0.5, clamp, truncate. The bits are
        // kept from before the clamp, which would hide an alpha above 1.
        const auto quantize = [&](const float* p, int k) {
            const auto v = hn::LoadU(d8, p);
            if constexpr (kClampColours)
                bits[k] = _mm256_castps_si256(v.raw);
            return _mm256_cvttps_epi32(hn::Min(hn::Max(hn::MulAdd(v, scale8, half8), zero8), top8).raw);
        };
        // Packing works on each 128-bit half separately, so after two packs the pixels lie as 0,
        // 2, 4, 6 | 1, 3, 5, 7. Taking the 32-bit lanes 0, 4, 1, 5, 2, 6, 3, 7 restores 0 to 7.
        const __m256i pixelOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        alignas(32) std::int8_t shuffle[32], alphaShuffle[32];
        // Indices run to 31, but the shuffle uses only their low four bits within each half, so 16
        // to 31 address the upper half's own bytes. alphaShuffle repeats a pixel's alpha byte over
        // its four bytes, and looks for it at position a because it is applied after the channels
        // are reordered.
        for (int k = 0; k < 32; ++k) {
            shuffle[k] = std::int8_t((k & ~3) + inverse[k & 3]);
            alphaShuffle[k] = std::int8_t((k & ~3) + a);
        }
        const __m256i channelOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle));
        const __m256i alphaBytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(alphaShuffle));
        const bool reorder = r != 0 || g != 1 || b != 2 || a != 3;
        for (; i + 32 <= total; i += 32) {
            // The values are already 0 to 255, so neither saturating pack alters them.
            const __m256i low = _mm256_packs_epi32(quantize(src + i, 0), quantize(src + i + 8, 1));
            const __m256i high = _mm256_packs_epi32(quantize(src + i + 16, 2), quantize(src + i + 24, 3));
            if constexpr (kClampColours)
                peak = _mm256_max_epi32(peak, _mm256_max_epi32(_mm256_max_epi32(bits[0], bits[1]),
                                                               _mm256_max_epi32(bits[2], bits[3])));
            __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), pixelOrder);
            if (reorder)
                bytes = _mm256_shuffle_epi8(bytes, channelOrder);
            // Rounding to bytes keeps order, so the byte of min(max(c, 0), a)
            // is the smaller of c's byte and a's.
            if constexpr (kClampColours)
                bytes = _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alphaBytes));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), bytes);
        }
        // Only the alpha lanes count: a colour above 1 is clamped in the
        // bytes. Above 1.0f's bits is above 1 or a NaN: the clamp's own
        // pass takes both.
        if constexpr (kClampColours) {
            alignas(32) std::int32_t peaks[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(peaks), peak);
            constexpr std::int32_t oneBits = 0x3f800000;
            // Each vector holds two pixels, with alpha in lanes 3 and 7.
            if (peaks[3] > oneBits || peaks[7] > oneBits)
                return false;
        }
    }
#endif
    // 1 < 1 is false in every lane: an empty mask for the loop to gather into.
    auto over = hn::Lt(one, one);
    for (; i + N <= total; i += N) {
        auto v = hn::LoadU(df, src + i);
        if constexpr (kClampColours) {
            const auto alpha = hn::Broadcast<3>(v);
            over = hn::Or(over, hn::Gt(alpha, one));
            // Done before the channels are reordered, while alpha is still in lane 3. A negative
            // alpha makes the upper limit 0, so the whole pixel becomes 0.
            v = hn::Min(hn::Max(v, zero), hn::Max(alpha, zero));
        }
        v = hn::TableLookupLanes(v, table);
        v = hn::Min(hn::Max(hn::MulAdd(v, scale, half), zero), top);
        // The conversion to integer truncates, which completes the rounding begun by adding one
        // half.
        hn::StoreU(hn::DemoteTo(du8, hn::ConvertTo(di, v)), du8, dst + i);
    }
    if (!hn::AllFalse(df, over))
        return false;
    i /= 4;
#endif
    for (; i < count; ++i) {
        // A copy, so the clamp leaves the source row as it was for a caller that has to start
        // over.
        float p[4] = {src[4 * i], src[4 * i + 1], src[4 * i + 2], src[4 * i + 3]};
        if constexpr (kClampColours) {
            // A NaN too: std::max and std::min treat it unlike the vectors.
            if (!(p[3] <= 1))
                return false;
            const float alpha = std::max(p[3], 0.0f);
            for (float& c : p)
                c = std::min(std::max(c, 0.0f), alpha);
        }
        std::uint8_t* q = dst + 4 * i;
        q[r] = toByte(p[0]);
        q[g] = toByte(p[1]);
        q[b] = toByte(p[2]);
        q[a] = toByte(p[3]);
    }
    return true;
}

void FromFloat8(const float* src, std::uint8_t* dst, int count, int r, int g, int b, int a)
{
    // The answer can be dropped: without the colour clamp, StoreBytes has no path that returns
    // false.
    StoreBytes<false>(src, dst, count, r, g, b, a);
}

bool FromFloat8ClampingColours(const float* src, std::uint8_t* dst, int count, int r, int g, int b, int a)
{
    return StoreBytes<true>(src, dst, count, r, g, b, a);
}

// Both inputs are loaded before the store, which is what lets out be either of them. For example
// (0.5, 0, 0, 0.5) over (0, 1, 0, 1) gives (0.5, 0.5, 0, 1). MulAdd may round once where the plain
// loop rounds twice, so the last bits can differ between targets and from the reference.
void SourceOver(const float* top, const float* bottom, float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    const auto one = hn::Set(df, 1.0f);
    const int total = count * 4;
    for (; i + N <= total; i += N) {
        const auto t = hn::LoadU(df, top + i);
        const auto b = hn::LoadU(df, bottom + i);
        // Alpha is lane 3 of each 128-bit block, one pixel per block.
        const auto alpha = hn::Broadcast<3>(t);
        hn::StoreU(hn::MulAdd(b, hn::Sub(one, alpha), t), df, out + i);
    }
    i /= 4;
#endif
    for (; i < count; ++i) {
        // Read before the pixel is written, since out may be top.
        const float k = 1.0f - top[4 * i + 3];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = top[4 * i + c] + bottom[4 * i + c] * k;
    }
}

// The weight is not clamped. Bottom 0.2, top 0.6 and weight 0.25 give 0.2 + 0.4 × 0.25 = 0.3.
// Alpha is mixed like any colour channel, so pixel boundaries do not matter to the arithmetic.
void MixRows(const float* bottom, const float* top, float weight, float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    const auto w = hn::Set(df, weight);
    const int total = count * 4;
    for (; i + N <= total; i += N) {
        const auto b = hn::LoadU(df, bottom + i);
        hn::StoreU(hn::MulAdd(hn::Sub(hn::LoadU(df, top + i), b), w, b), df, out + i);
    }
    i /= 4;
#endif
    for (; i < count; ++i) {
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = bottom[4 * i + c] + (top[4 * i + c] - bottom[4 * i + c]) * weight;
    }
}

void Scale(const float* in, float factor, float* out, int count)
{
    int i = 0;
    const int total = count * 4;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    const auto f = hn::Set(df, factor);
    for (; i + N <= total; i += N)
        hn::StoreU(hn::Mul(hn::LoadU(df, in + i), f), df, out + i);
#endif
    // No division by 4 here: all channels are treated alike, so the tail goes on channel by
    // channel from the same i.
    for (; i < total; ++i)
        out[i] = in[i] * factor;
}

void Invert(const float* in, float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    HWY_ALIGN float colourLanes[hn::MaxLanes(df)];
    // 1 in the colour lanes and 0 in the alpha lane turn the single expression alpha − c × colour
    // into a − c for colour and plain a for alpha. (0.2, 0.1, 0, 0.5) becomes (0.3, 0.4, 0.5,
    // 0.5).
    for (int k = 0; k < N; ++k)
        colourLanes[k] = (k & 3) == 3 ? 0.0f : 1.0f;
    const auto colour = hn::Load(df, colourLanes);
    const int total = count * 4;
    for (; i + N <= total; i += N) {
        const auto c = hn::LoadU(df, in + i);
        hn::StoreU(hn::NegMulAdd(c, colour, hn::Broadcast<3>(c)), df, out + i);
    }
    i /= 4;
#endif
    for (; i < count; ++i) {
        const float a = in[4 * i + 3];
        out[4 * i + 0] = a - in[4 * i + 0];
        out[4 * i + 1] = a - in[4 * i + 1];
        out[4 * i + 2] = a - in[4 * i + 2];
        out[4 * i + 3] = a;
    }
}

// Columns of the matrix repeated in every pixel's lanes: output lane c of a
// pixel is the sum over k of rows[c][k] × input channel k.
void ColorMatrix(const ColorMatrixRows& m, const float* in, float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    HWY_ALIGN float lanes[6][hn::MaxLanes(df)];
    // Storing by column lets a pixel's four outputs be built at once, as each broadcast input
    // channel times its column. lanes[4] holds the bias and lanes[5] a mask, 1 for colour and 0
    // for alpha.
    for (int k = 0; k < N; ++k) {
        const int c = k & 3;
        for (int column = 0; column < 4; ++column)
            lanes[column][k] = m.rows[c][column];
        lanes[4][k] = m.bias[c];
        lanes[5][k] = c == 3 ? 0.0f : 1.0f;
    }
    const auto col0 = hn::Load(df, lanes[0]), col1 = hn::Load(df, lanes[1]);
    const auto col2 = hn::Load(df, lanes[2]), col3 = hn::Load(df, lanes[3]);
    const auto bias = hn::Load(df, lanes[4]);
    const auto colour = hn::Load(df, lanes[5]);
    const auto alphaLane = hn::Sub(hn::Set(df, 1.0f), colour);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const int total = count * 4;
    // With unpremultiplied colour c / a, the result a × (M·(c / a) + a M.w + bias) loses its
    // division, so this branch needs no guard for zero alpha.
    if (m.keepsAlpha()) {
        // Premultiplied: out = M·c + a (a M.w + bias); alpha lane: a.
        const auto biasAndAlpha = hn::Add(hn::Mul(bias, colour), alphaLane);
        for (; i + N <= total; i += N) {
            const auto c = hn::LoadU(df, in + i);
            const auto a = hn::Broadcast<3>(c);
            // In the alpha lane the masked terms vanish and biasAndAlpha is 1, which leaves a × 1
            // = a.
            auto v = hn::Mul(a, hn::MulAdd(a, hn::Mul(col3, colour), biasAndAlpha));
            v = hn::MulAdd(hn::Broadcast<0>(c), hn::Mul(col0, colour), v);
            v = hn::MulAdd(hn::Broadcast<1>(c), hn::Mul(col1, colour), v);
            v = hn::MulAdd(hn::Broadcast<2>(c), hn::Mul(col2, colour), v);
            hn::StoreU(v, df, out + i);
        }
    } else {
        for (; i + N <= total; i += N) {
            const auto c = hn::LoadU(df, in + i);
            const auto a = hn::Broadcast<3>(c);
            // A lane with alpha 0 or less gets 0 as its inverse, and so colour 0. The lower limit
            // on the divisor keeps those lanes from dividing by zero before they are masked.
            const auto inverse = hn::IfThenElseZero(hn::Gt(a, zero), hn::Div(one, hn::Max(a, hn::Set(df, 1e-30f))));
            // Unpremultiplied colour with its alpha in lane 3.
            const auto s = hn::MulAdd(hn::Mul(c, inverse), colour, hn::Mul(a, alphaLane));
            auto v = hn::MulAdd(hn::Broadcast<0>(s), col0, bias);
            v = hn::MulAdd(hn::Broadcast<1>(s), col1, v);
            v = hn::MulAdd(hn::Broadcast<2>(s), col2, v);
            v = hn::MulAdd(hn::Broadcast<3>(s), col3, v);
            // The new alpha is clamped first, because the colour on the next line is multiplied by
            // it.
            const auto na = hn::Min(hn::Max(hn::Broadcast<3>(v), zero), one);
            hn::StoreU(hn::MulAdd(hn::Mul(v, na), colour, hn::Mul(na, alphaLane)), df, out + i);
        }
    }
    i /= 4;
#endif
    // The leftover pixels, and the whole row on the scalar target, where i is still 0.
    reference::colorMatrixRow(m, in + 4 * i, out + 4 * i, count - i);
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

// Each export builds the table of one function's per-target versions that HWY_DYNAMIC_DISPATCH
// reads, so a new row routine needs its own line here.
HWY_EXPORT(ToFloat8);
HWY_EXPORT(FromFloat8);
HWY_EXPORT(FromFloat8ClampingColours);
HWY_EXPORT(SourceOver);
HWY_EXPORT(MixRows);
HWY_EXPORT(Scale);
HWY_EXPORT(Invert);
HWY_EXPORT(ColorMatrix);

// The comparisons are exact: an alpha row only close to (0, 0, 0, 1) takes the general branch.
// When this holds, alpha passes through as it is, without the clamp to 0 to 1.
bool ColorMatrixRows::keepsAlpha() const
{
    return rows[3][0] == 0 && rows[3][1] == 0 && rows[3][2] == 0 && rows[3][3] == 1 && bias[3] == 0;
}

// Only the 8-bit formats have a vector version here; the others go to the plain loops.
void convertRowToFloat(const std::byte* source, PixelFormat format, float* destination, int count)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::ARGB8:
    case PixelFormat::RGBA8: {
        const ByteOrder o = byteOrder(format);
        HWY_DYNAMIC_DISPATCH(ToFloat8)(reinterpret_cast<const std::uint8_t*>(source), destination, count, o.r, o.g,
                                       o.b, o.a);
        return;
    }
    case PixelFormat::RGBA16:
    case PixelFormat::RGBAf:
        reference::convertRowToFloat(source, format, destination, count);
        return;
    }
}

void convertRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::ARGB8:
    case PixelFormat::RGBA8: {
        const ByteOrder o = byteOrder(format);
        HWY_DYNAMIC_DISPATCH(FromFloat8)(source, reinterpret_cast<std::uint8_t*>(destination), count, o.r, o.g, o.b,
                                         o.a);
        return;
    }
    case PixelFormat::RGBA16:
    case PixelFormat::RGBAf:
        reference::convertRowFromFloat(source, format, destination, count);
        return;
    }
}

void convertClampedRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count)
{
    const ByteOrder o = byteOrder(format);
    // The size is tested first, so the vector routine never sees a wider format, for which the
    // byte order means nothing. If it answers false, the loop below writes the row from its start,
    // over any bytes already stored; destination must therefore not overlap source.
    if (bytesPerPixel(format) == 4
        && HWY_DYNAMIC_DISPATCH(FromFloat8ClampingColours)(source, reinterpret_cast<std::uint8_t*>(destination), count,
                                                           o.r, o.g, o.b, o.a))
        return;
    // The clamp's own pass, a piece of the row at a time.
    constexpr int piece = 64;
    HWY_ALIGN float clamped[4 * piece];
    const int bpp = bytesPerPixel(format);
    for (int i = 0; i < count; i += piece) {
        const int n = std::min(piece, count - i);
        clampColorsRow(source + 4 * std::ptrdiff_t(i), clamped, n);
        // The offset is widened before it is multiplied, so a long row cannot overflow int.
        convertRowFromFloat(clamped, format, destination + std::ptrdiff_t(i) * bpp, n);
    }
}

// Like the wrappers after it, this only picks the version for the running processor; the aliasing
// rules are those of the loop it calls.
void sourceOverRow(const float* top, const float* bottom, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(SourceOver)(top, bottom, out, count);
}

void mixRows(const float* bottom, const float* top, float weight, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(MixRows)(bottom, top, weight, out, count);
}

void scaleRow(const float* in, float factor, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(Scale)(in, factor, out, count);
}

void invertRow(const float* in, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(Invert)(in, out, count);
}

void colorMatrixRow(const ColorMatrixRows& matrix, const float* in, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(ColorMatrix)(matrix, in, out, count);
}

namespace reference {

void convertRowToFloat(const std::byte* source, PixelFormat format, float* destination, int count)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::ARGB8:
    case PixelFormat::RGBA8: {
        const ByteOrder o = byteOrder(format);
        const auto* p = reinterpret_cast<const std::uint8_t*>(source);
        for (int i = 0; i < count; ++i, p += 4) {
            destination[4 * i + 0] = p[o.r] * (1.0f / 255.0f);
            destination[4 * i + 1] = p[o.g] * (1.0f / 255.0f);
            destination[4 * i + 2] = p[o.b] * (1.0f / 255.0f);
            destination[4 * i + 3] = p[o.a] * (1.0f / 255.0f);
        }
        return;
    }
    case PixelFormat::RGBA16:
        for (int i = 0; i < count * 4; ++i) {
            std::uint16_t v;
            // Copied rather than read through a pointer, so the row needs no 2-byte alignment.
            std::memcpy(&v, source + 2 * i, 2);
            destination[i] = v / 65535.0f;
        }
        return;
    case PixelFormat::RGBAf:
        // Four floats a pixel, copied as they are: values below 0 or above 1 survive, as they do
        // in the opposite direction.
        std::memcpy(destination, source, std::size_t(count) * 16);
        return;
    }
}

void convertRowFromFloat(const float* source, PixelFormat format, std::byte* destination, int count)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::ARGB8:
    case PixelFormat::RGBA8: {
        const ByteOrder o = byteOrder(format);
        auto* q = reinterpret_cast<std::uint8_t*>(destination);
        for (int i = 0; i < count; ++i, q += 4) {
            q[o.r] = toByte(source[4 * i + 0]);
            q[o.g] = toByte(source[4 * i + 1]);
            q[o.b] = toByte(source[4 * i + 2]);
            q[o.a] = toByte(source[4 * i + 3]);
        }
        return;
    }
    case PixelFormat::RGBA16:
        for (int i = 0; i < count * 4; ++i) {
            // Unlike the float format, this one clamps to 0 to 1.
            const std::uint16_t v = toShort(source[i]);
            std::memcpy(destination + 2 * i, &v, 2);
        }
        return;
    case PixelFormat::RGBAf:
        std::memcpy(destination, source, std::size_t(count) * 16);
        return;
    }
}

void sourceOverRow(const float* top, const float* bottom, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const float k = 1.0f - top[4 * i + 3];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = top[4 * i + c] + bottom[4 * i + c] * k;
    }
}

void mixRows(const float* bottom, const float* top, float weight, float* out, int count)
{
    for (int i = 0; i < count * 4; ++i)
        out[i] = bottom[i] + (top[i] - bottom[i]) * weight;
}

void scaleRow(const float* in, float factor, float* out, int count)
{
    for (int i = 0; i < count * 4; ++i)
        out[i] = in[i] * factor;
}

void invertRow(const float* in, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        // Taken first, so the four writes below do not depend on their order.
        const float a = in[4 * i + 3];
        out[4 * i + 0] = a - in[4 * i + 0];
        out[4 * i + 1] = a - in[4 * i + 1];
        out[4 * i + 2] = a - in[4 * i + 2];
        out[4 * i + 3] = a;
    }
}

// Doubling the colour with bias 0.1 on (0.2, 0.2, 0.2, 0.5): the short branch gives 0.4 + 0.5 ×
// 0.1 = 0.45, the same as unpremultiplying to 0.4, mapping to 0.9 and multiplying by 0.5.
void colorMatrixRow(const ColorMatrixRows& m, const float* in, float* out, int count)
{
    const bool keepsAlpha = m.keepsAlpha();
    for (int i = 0; i < count; ++i) {
        const float* c = in + 4 * i;
        float* o = out + 4 * i;
        const float a = c[3];
        if (keepsAlpha) {
            for (int row = 0; row < 3; ++row) {
                const float* r = m.rows[row];
                // Later rows still read c[0] after o[0] is written, so in and out have to be
                // separate rows.
                o[row] = r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + a * (r[3] * a + m.bias[row]);
            }
            o[3] = a;
            continue;
        }
        // Zero or negative alpha makes the colour 0, and the bias can still give such a pixel a
        // colour and an alpha.
        const float k = a > 0 ? 1.0f / a : 0.0f;
        const float s[4] = {c[0] * k, c[1] * k, c[2] * k, a};
        float v[4];
        for (int row = 0; row < 4; ++row) {
            const float* r = m.rows[row];
            v[row] = r[0] * s[0] + r[1] * s[1] + r[2] * s[2] + r[3] * s[3] + m.bias[row];
        }
        const float na = std::clamp(v[3], 0.0f, 1.0f);
        o[0] = v[0] * na;
        o[1] = v[1] * na;
        o[2] = v[2] * na;
        o[3] = na;
    }
}

} // namespace reference
} // namespace ci
#endif
