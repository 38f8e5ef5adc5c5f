// The shaper tables' rows, compiled once per SIMD target (Highway's
// foreach_target): one pixel a lane.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/ShaperRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ShaperRows.h"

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
template <class D, class V>
V LookUp(D d, const float* table, V v)
{
    const hn::RebindToSigned<D> di;
    const auto x = hn::Mul(v, hn::Set(d, float(ShaperTables::kSteps)));
    const auto index = hn::Min(hn::ConvertTo(di, x), hn::Set(di, ShaperTables::kSteps - 1));
    const auto f = hn::Sub(x, hn::ConvertTo(d, index));
    const auto p0 = hn::GatherIndex(d, table, index);
    const auto p1 = hn::GatherIndex(d, table, hn::Add(index, hn::Set(di, 1)));
    return hn::MulAdd(f, hn::Sub(p1, p0), p0);
}
#endif

int ShaperRow(const ShaperTables& t, float* pixels, int count, std::uint8_t* needsFloat)
{
    int i = 0, flagged = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const int n = int(hn::Lanes(d));
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    HWY_ALIGN float flags[hn::MaxLanes(d)];
    for (; i + n <= count; i += n) {
        float* p = pixels + 4 * i;
        hn::Vec<decltype(d)> r, g, b, a;
        hn::LoadInterleaved4(d, p, r, g, b, a);
        const auto k = hn::Div(one, hn::IfThenElse(hn::Gt(a, zero), a, one));
        const hn::Vec<decltype(d)> u[3] = {hn::Mul(r, k), hn::Mul(g, k), hn::Mul(b, k)};
        // Not (0 <= u <= 1), true for NaN.
        auto outside = hn::Not(hn::And(hn::Ge(u[0], zero), hn::Le(u[0], one)));
        for (int c = 1; c < 3; ++c)
            outside = hn::Or(outside, hn::Not(hn::And(hn::Ge(u[c], zero), hn::Le(u[c], one))));
        hn::Vec<decltype(d)> lin[3];
        for (int c = 0; c < 3; ++c)
            lin[c] = LookUp(d, t.linear[c], hn::IfThenZeroElse(outside, u[c]));
        hn::Vec<decltype(d)> v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = hn::MulAdd(hn::Set(d, t.matrix[c][0]), lin[0],
                              hn::MulAdd(hn::Set(d, t.matrix[c][1]), lin[1], hn::Mul(hn::Set(d, t.matrix[c][2]), lin[2])));
        const auto translucent = hn::And(hn::Gt(a, zero), hn::Lt(a, one));
        const auto past = hn::Or(hn::Gt(v[0], one), hn::Or(hn::Gt(v[1], one), hn::Gt(v[2], one)));
        const auto flag = hn::Or(outside, hn::And(translucent, past));
        hn::Vec<decltype(d)> out[3];
        for (int c = 0; c < 3; ++c) {
            const auto y = hn::Min(hn::Max(v[c], zero), one);
            out[c] = hn::Mul(LookUp(d, t.encoded[c], hn::Sqrt(y)), a);
        }
        hn::StoreInterleaved4(hn::IfThenElse(flag, r, out[0]), hn::IfThenElse(flag, g, out[1]),
                              hn::IfThenElse(flag, b, out[2]), a, d, p);
        if (hn::AllFalse(d, flag)) {
            std::fill(needsFloat + i, needsFloat + i + n, std::uint8_t(0));
            continue;
        }
        hn::Store(hn::IfThenElseZero(flag, one), d, flags);
        for (int j = 0; j < n; ++j) {
            needsFloat[i + j] = flags[j] != 0;
            flagged += flags[j] != 0;
        }
    }
#endif
    for (; i < count; ++i) {
        const bool converted = shaperPixel(t, pixels + 4 * i);
        needsFloat[i] = !converted;
        flagged += !converted;
    }
    return flagged;
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(ShaperRow);

int shaperRow(const ShaperTables& tables, float* pixels, int count, std::uint8_t* needsFloat)
{
    return HWY_DYNAMIC_DISPATCH(ShaperRow)(tables, pixels, count, needsFloat);
}

} // namespace ci
#endif
