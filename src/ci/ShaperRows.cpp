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
// a time, several times over; the sums are the same.
template <class D, class V>
HWY_INLINE V LookUp(D d, const float* ends, V v)
{
    const hn::RebindToSigned<D> di;
    const hn::Repartition<std::int64_t, D> di64;
    const int n = int(hn::Lanes(d));
    const auto x = hn::Mul(v, hn::Set(d, float(ShaperTables::kSteps)));
    const auto index = hn::Min(hn::ConvertTo(di, x), hn::Set(di, ShaperTables::kSteps - 1));
    const auto f = hn::Sub(x, hn::ConvertTo(d, index));
    HWY_ALIGN std::int32_t steps[hn::MaxLanes(d)];
    HWY_ALIGN std::int64_t pairs[hn::MaxLanes(d)];
    hn::Store(index, di, steps);
    const auto* allPairs = reinterpret_cast<const std::int64_t*>(ends);
    for (int j = 0; j < n; ++j)
        pairs[j] = allPairs[steps[j]];
    const auto lower = hn::BitCast(d, hn::Load(di64, pairs));
    const auto upper = hn::BitCast(d, hn::Load(di64, pairs + n / 2));
    const auto p0 = hn::ConcatEven(d, upper, lower);
    const auto p1 = hn::ConcatOdd(d, upper, lower);
    return hn::MulAdd(f, hn::Sub(p1, p0), p0);
}

// One vector of pixels: the converted colour, and the lanes the tables
// cannot stand for. Opaque pixels skip the division and the products by
// alpha, which would leave them as they are.
template <class D, class V>
HWY_INLINE hn::Mask<D> ConvertPixels(D d, const ShaperTables& t, V r, V g, V b, V a, V out[3])
{
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    const bool opaque = hn::AllTrue(d, hn::Eq(a, one));
    V u[3] = {r, g, b};
    if (!opaque) {
        const auto k = hn::Div(one, hn::IfThenElse(hn::Gt(a, zero), a, one));
        for (V& channel : u)
            channel = hn::Mul(channel, k);
    }
    // Not (0 <= u <= 1), true for NaN.
    auto outside = hn::Not(hn::And(hn::Ge(u[0], zero), hn::Le(u[0], one)));
    for (int c = 1; c < 3; ++c)
        outside = hn::Or(outside, hn::Not(hn::And(hn::Ge(u[c], zero), hn::Le(u[c], one))));
    V lin[3];
    for (int c = 0; c < 3; ++c)
        lin[c] = LookUp(d, t.linearEnds[c], hn::IfThenZeroElse(outside, u[c]));
    V v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = hn::MulAdd(hn::Set(d, t.matrix[c][0]), lin[0],
                          hn::MulAdd(hn::Set(d, t.matrix[c][1]), lin[1], hn::Mul(hn::Set(d, t.matrix[c][2]), lin[2])));
    for (int c = 0; c < 3; ++c) {
        const auto y = hn::Min(hn::Max(v[c], zero), one);
        out[c] = LookUp(d, t.encodedEnds[c], hn::Sqrt(y));
        if (!opaque)
            out[c] = hn::Mul(out[c], a);
    }
    if (opaque)
        return outside;
    const auto translucent = hn::And(hn::Gt(a, zero), hn::Lt(a, one));
    const auto past = hn::Or(hn::Gt(v[0], one), hn::Or(hn::Gt(v[1], one), hn::Gt(v[2], one)));
    return hn::Or(outside, hn::And(translucent, past));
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
        hn::Vec<decltype(d)> r, g, b, a, out[3];
        hn::LoadInterleaved4(d, p, r, g, b, a);
        const auto flag = ConvertPixels(d, t, r, g, b, a, out);
        hn::StoreInterleaved4(hn::IfThenElse(flag, r, out[0]), hn::IfThenElse(flag, g, out[1]),
                              hn::IfThenElse(flag, b, out[2]), a, d, p);
        flagged += RecordFlags(d, flag, needsFloat + i);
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
    int i = 0;
    for (; i + n <= count; i += n) {
        hn::Vec<decltype(d)> red, green, blue, alpha, out[3];
        hn::LoadInterleaved4(d, pixels + 4 * i, red, green, blue, alpha);
        const auto flag = ConvertPixels(d, t, red, green, blue, alpha, out);
        const auto words = hn::Or(hn::Or(byteAt(out[0], r), byteAt(out[1], g)),
                                  hn::Or(byteAt(out[2], b), byteAt(alpha, a)));
        hn::StoreU(hn::BitCast(du8, words), du8, bytes + 4 * i);
        done.flagged += RecordFlags(d, flag, needsFloat + i);
    }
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
