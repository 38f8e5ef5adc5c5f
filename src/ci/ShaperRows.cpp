// The shaper tables' rows, compiled once per SIMD target (Highway's
// foreach_target): one pixel a lane.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ShaperRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ShaperRows.h"

#include "ci/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#ifndef ZV_CI_SHAPER_ROWS_ONCE
#define ZV_CI_SHAPER_ROWS_ONCE
namespace ci {
namespace {

float lookUp(const float* table, float v) // v in 0 to 1
{
    const float x = v * ShaperTables::kSteps;
    const int i = std::min(int(x), ShaperTables::kSteps - 1);
    return table[i] + (table[i + 1] - table[i]) * (x - float(i));
}

bool inUnitRange(float v)
{
    return v >= 0.0f && v <= 1.0f; // false for NaN
}

// One pixel; false (the pixel untouched) where the tables cannot stand for it.
bool shaperPixel(const ShaperTables& t, float* p)
{
    const float a = p[3];
    const float k = a > 0 ? 1.0f / a : 1.0f;
    const float u[3] = {p[0] * k, p[1] * k, p[2] * k};
    if (!(inUnitRange(u[0]) && inUnitRange(u[1]) && inUnitRange(u[2])))
        return false;
    const float lin[3] = {lookUp(t.linear[0], u[0]), lookUp(t.linear[1], u[1]), lookUp(t.linear[2], u[2])};
    float v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = t.matrix[c][0] * lin[0] + t.matrix[c][1] * lin[1] + t.matrix[c][2] * lin[2];
    if (a > 0 && a < 1 && (v[0] > 1 || v[1] > 1 || v[2] > 1))
        return false;
    for (int c = 0; c < 3; ++c) {
        const float y = v[c] > 0 ? std::min(v[c], 1.0f) : 0.0f;
        p[c] = lookUp(t.encoded[c], std::sqrt(y)) * a;
    }
    return true;
}

} // namespace
} // namespace ci
#endif

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// Each lane's step fetched as one 64-bit pair of its ends by a plain load:
// on the processors we run on that beats gathering each end, eight lanes at
// a time, several times over; the sums are the same. K vectors at a time,
// step by step: one vector's chain of look-ups is longer than the processor
// looks ahead, so vectors done one after another wait on every load.
template <int K, class D, class V>
HWY_INLINE void LookUp(D d, const float* ends, const V (&v)[K], V (&out)[K])
{
    const hn::RebindToSigned<D> di;
    V f[K];
    HWY_ALIGN std::int32_t steps[K][hn::MaxLanes(d)];
    for (int k = 0; k < K; ++k) {
        const auto x = hn::Mul(v[k], hn::Set(d, float(ShaperTables::kSteps)));
        const auto index = hn::Min(hn::ConvertTo(di, x), hn::Set(di, ShaperTables::kSteps - 1));
        f[k] = hn::Sub(x, hn::ConvertTo(d, index));
        hn::Store(index, di, steps[k]);
    }
#if HWY_TARGET == HWY_AVX2
    // Pairs 0, 1, 4, 5 in one vector and 2, 3, 6, 7 in the other part into
    // ends in order within each half: no shuffle across the halves, and no
    // round trip of the pairs through memory.
    const auto* allPairs = reinterpret_cast<const std::uint64_t*>(ends);
    for (int k = 0; k < K; ++k) {
        const std::int32_t* at = steps[k];
        const auto two = [&](int j) {
            const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(allPairs + at[j]));
            return _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(allPairs + at[j + 1]));
        };
        const auto halves = [&](int j) {
            return _mm256_castpd_ps(_mm256_insertf128_pd(_mm256_castpd128_pd256(two(j)), two(j + 4), 1));
        };
        const __m256 first = halves(0), second = halves(2);
        const hn::Vec256<float> p0{_mm256_shuffle_ps(first, second, 0x88)};
        const hn::Vec256<float> p1{_mm256_shuffle_ps(first, second, 0xDD)};
        out[k] = hn::MulAdd(f[k], hn::Sub(p1, p0), p0);
    }
#else
    const hn::Repartition<std::int64_t, D> di64;
    const int n = int(hn::Lanes(d));
    HWY_ALIGN std::int64_t pairs[K][hn::MaxLanes(d)];
    const auto* allPairs = reinterpret_cast<const std::int64_t*>(ends);
    for (int k = 0; k < K; ++k)
        for (int j = 0; j < n; ++j)
            pairs[k][j] = allPairs[steps[k][j]];
    for (int k = 0; k < K; ++k) {
        const auto lower = hn::BitCast(d, hn::Load(di64, pairs[k]));
        const auto upper = hn::BitCast(d, hn::Load(di64, pairs[k] + n / 2));
        const auto p0 = hn::ConcatEven(d, upper, lower);
        const auto p1 = hn::ConcatOdd(d, upper, lower);
        out[k] = hn::MulAdd(f[k], hn::Sub(p1, p0), p0);
    }
#endif
}

// K vectors of pixels (red, green, blue, alpha each): the converted colour,
// and the lanes the tables cannot stand for. Opaque vectors skip the
// division and the products by alpha, which would leave them as they are.
template <int K, class D, class V>
HWY_INLINE void ConvertPixels(D d, const ShaperTables& t, const V (&pixels)[K][4], V (&out)[K][3],
                              hn::Mask<D> (&flags)[K])
{
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    bool opaque[K];
    V u[3][K];
    for (int k = 0; k < K; ++k) {
        const V a = pixels[k][3];
        opaque[k] = hn::AllTrue(d, hn::Eq(a, one));
        for (int c = 0; c < 3; ++c)
            u[c][k] = pixels[k][c];
        if (!opaque[k]) {
            const auto reciprocal = hn::Div(one, hn::IfThenElse(hn::Gt(a, zero), a, one));
            for (int c = 0; c < 3; ++c)
                u[c][k] = hn::Mul(u[c][k], reciprocal);
        }
    }
    // Not (0 <= u <= 1), true for NaN.
    hn::Mask<D> outside[K];
    for (int k = 0; k < K; ++k) {
        outside[k] = hn::Not(hn::And(hn::Ge(u[0][k], zero), hn::Le(u[0][k], one)));
        for (int c = 1; c < 3; ++c)
            outside[k] = hn::Or(outside[k], hn::Not(hn::And(hn::Ge(u[c][k], zero), hn::Le(u[c][k], one))));
    }
    V lin[3][K];
    for (int c = 0; c < 3; ++c) {
        V in[K];
        for (int k = 0; k < K; ++k)
            in[k] = hn::IfThenZeroElse(outside[k], u[c][k]);
        LookUp<K>(d, t.linearEnds[t.sharedCurves ? 0 : c], in, lin[c]);
    }
    V v[3][K];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < K; ++k)
            v[c][k] = hn::MulAdd(hn::Set(d, t.matrix[c][0]), lin[0][k],
                                 hn::MulAdd(hn::Set(d, t.matrix[c][1]), lin[1][k],
                                            hn::Mul(hn::Set(d, t.matrix[c][2]), lin[2][k])));
    for (int c = 0; c < 3; ++c) {
        V root[K], encoded[K];
        for (int k = 0; k < K; ++k)
            root[k] = hn::Sqrt(hn::Min(hn::Max(v[c][k], zero), one));
        LookUp<K>(d, t.encodedEnds[t.sharedCurves ? 0 : c], root, encoded);
        for (int k = 0; k < K; ++k)
            out[k][c] = opaque[k] ? encoded[k] : hn::Mul(encoded[k], pixels[k][3]);
    }
    for (int k = 0; k < K; ++k) {
        flags[k] = outside[k];
        if (opaque[k])
            continue;
        const V a = pixels[k][3];
        const auto translucent = hn::And(hn::Gt(a, zero), hn::Lt(a, one));
        const auto past = hn::Or(hn::Gt(v[0][k], one), hn::Or(hn::Gt(v[1][k], one), hn::Gt(v[2][k], one)));
        flags[k] = hn::Or(outside[k], hn::And(translucent, past));
    }
}

// The flags of one vector's pixels, one byte each; answers how many are set.
template <class D>
int RecordFlags(D d, hn::Mask<D> flag, std::uint8_t* needsFloat)
{
    const int n = int(hn::Lanes(d));
    if (hn::AllFalse(d, flag)) {
        std::fill(needsFloat, needsFloat + n, std::uint8_t(0));
        return 0;
    }
    HWY_ALIGN float flags[hn::MaxLanes(d)];
    hn::Store(hn::IfThenElseZero(flag, hn::Set(d, 1.0f)), d, flags);
    int flagged = 0;
    for (int j = 0; j < n; ++j) {
        needsFloat[j] = flags[j] != 0;
        flagged += flags[j] != 0;
    }
    return flagged;
}
#endif

int ShaperRow(const ShaperTables& t, float* pixels, int count, std::uint8_t* needsFloat)
{
    int i = 0, flagged = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const int n = int(hn::Lanes(d));
    for (; i + n <= count; i += n) {
        float* p = pixels + 4 * i;
        hn::Vec<decltype(d)> in[1][4], out[1][3];
        hn::Mask<decltype(d)> flag[1];
        hn::LoadInterleaved4(d, p, in[0][0], in[0][1], in[0][2], in[0][3]);
        ConvertPixels<1>(d, t, in, out, flag);
        hn::StoreInterleaved4(hn::IfThenElse(flag[0], in[0][0], out[0][0]), hn::IfThenElse(flag[0], in[0][1], out[0][1]),
                              hn::IfThenElse(flag[0], in[0][2], out[0][2]), in[0][3], d, p);
        flagged += RecordFlags(d, flag[0], needsFloat + i);
    }
#endif
    for (; i < count; ++i) {
        const bool converted = shaperPixel(t, pixels + 4 * i);
        needsFloat[i] = !converted;
        flagged += !converted;
    }
    return flagged;
}

// Each channel rounded and clamped as convertRowFromFloat's vectors do it,
// the four put at their bytes of one 32-bit word a pixel.
ShaperBytes ShaperRowToBytes(const ShaperTables& t, const float* pixels, int count, int r, int g, int b, int a,
                             std::uint8_t* bytes, std::uint8_t* needsFloat)
{
    ShaperBytes done;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const hn::RebindToUnsigned<decltype(d)> du;
    const hn::Repartition<std::uint8_t, decltype(d)> du8;
    const int n = int(hn::Lanes(d));
    const auto scale = hn::Set(d, 255.0f), half = hn::Set(d, 0.5f), zero = hn::Zero(d), top = hn::Set(d, 255.0f);
    const auto byteAt = [&](hn::Vec<decltype(d)> v, int position) {
        const auto rounded = hn::ConvertTo(di, hn::Min(hn::Max(hn::MulAdd(v, scale, half), zero), top));
        return hn::ShiftLeftSame(hn::BitCast(du, rounded), 8 * position);
    };
    // Four vectors at a time while they last, then one.
    const auto convert = [&](auto vectors, int at) {
        constexpr int K = decltype(vectors)::value;
        hn::Vec<decltype(d)> in[K][4], out[K][3];
        hn::Mask<decltype(d)> flag[K];
        for (int k = 0; k < K; ++k)
            hn::LoadInterleaved4(d, pixels + 4 * (at + k * n), in[k][0], in[k][1], in[k][2], in[k][3]);
        ConvertPixels<K>(d, t, in, out, flag);
        for (int k = 0; k < K; ++k) {
            const auto words = hn::Or(hn::Or(byteAt(out[k][0], r), byteAt(out[k][1], g)),
                                      hn::Or(byteAt(out[k][2], b), byteAt(in[k][3], a)));
            hn::StoreU(hn::BitCast(du8, words), du8, bytes + 4 * (at + k * n));
            done.flagged += RecordFlags(d, flag[k], needsFloat + at + k * n);
        }
    };
    int i = 0;
    for (; i + 4 * n <= count; i += 4 * n)
        convert(std::integral_constant<int, 4>(), i);
    for (; i + n <= count; i += n)
        convert(std::integral_constant<int, 1>(), i);
    done.converted = i;
#endif
    return done;
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(ShaperRow);
HWY_EXPORT(ShaperRowToBytes);

void ShaperTables::pairEnds()
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kSteps; ++i) {
            linearEnds[c][2 * i] = linear[c][i];
            linearEnds[c][2 * i + 1] = linear[c][i + 1];
            encodedEnds[c][2 * i] = encoded[c][i];
            encodedEnds[c][2 * i + 1] = encoded[c][i + 1];
        }
    const auto same = [](const float (&a)[kSteps + 1], const float (&b)[kSteps + 1]) {
        return std::memcmp(a, b, sizeof a) == 0;
    };
    sharedCurves = same(linear[0], linear[1]) && same(linear[0], linear[2]) && same(encoded[0], encoded[1])
        && same(encoded[0], encoded[2]);
}

int shaperRow(const ShaperTables& tables, float* pixels, int count, std::uint8_t* needsFloat)
{
    return HWY_DYNAMIC_DISPATCH(ShaperRow)(tables, pixels, count, needsFloat);
}

ShaperBytes shaperRowToBytes(const ShaperTables& tables, const float* pixels, int count, PixelFormat format,
                             std::byte* bytes, std::uint8_t* needsFloat)
{
    const ByteOrder o = byteOrder(format);
    return HWY_DYNAMIC_DISPATCH(ShaperRowToBytes)(tables, pixels, count, o.r, o.g, o.b, o.a,
                                                  reinterpret_cast<std::uint8_t*>(bytes), needsFloat);
}

} // namespace ci
#endif
