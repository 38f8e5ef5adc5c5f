// The screens' rows, compiled once per SIMD target (Highway's
// foreach_target): one pixel per lane, in single precision from the span's
// first pattern point reduced to its cell.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/HalftoneRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/ColorEffectRows.h"
#include "ci/HalftoneScreens.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace ci::halftone {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
template <class D, class V>
V Frac(D, V x)
{
    return hn::Sub(x, hn::Floor(x));
}

template <class D, class V>
V LineP(D d, V v)
{
    return hn::Mul(hn::Set(d, 2.0f), hn::Abs(hn::Sub(Frac(d, v), hn::Set(d, 0.5f))));
}

template <class D, class V>
V DotP(D d, V u, V v)
{
    const hn::RebindToSigned<D> di;
    const auto du = hn::Sub(Frac(d, u), hn::Set(d, 0.5f)), dv = hn::Sub(Frac(d, v), hn::Set(d, 0.5f));
    const auto s = hn::Min(hn::MulAdd(du, du, hn::Mul(dv, dv)), hn::Set(d, 0.5f));
    const auto position = hn::Mul(s, hn::Set(d, 2.0f * detail::kDotSteps));
    const auto index = hn::Min(hn::ConvertTo(di, position), hn::Set(di, detail::kDotSteps));
    const auto f = hn::Sub(position, hn::ConvertTo(d, index));
    const float* table = detail::dotTable.data();
    const auto p0 = hn::GatherIndex(d, table, index);
    const auto p1 = hn::GatherIndex(d, table, hn::Add(index, hn::Set(di, 1)));
    return hn::MulAdd(f, hn::Sub(p1, p0), p0);
}

// Runs pixels(r, g, b, a, offsets, target) over whole vectors of pixels, one
// pixel a lane, offsets holding each lane's pixel offset (first + i); the
// last partial vector goes through a padded copy so every pixel takes the
// same path.
template <class D, class F>
void ForEachPixelVector(D d, const float* in, float* out, int count, int first, const F& pixels)
{
    const int n = int(hn::Lanes(d));
    const auto iota = hn::Iota(d, 0.0f);
    auto run = [&](const float* source, float* target, int offset) {
        hn::Vec<D> r, g, b, a;
        hn::LoadInterleaved4(d, source, r, g, b, a);
        pixels(r, g, b, a, hn::Add(iota, hn::Set(d, float(offset))), target);
    };
    int i = 0;
    for (; i + n <= count; i += n)
        run(in + 4 * i, out + 4 * i, first + i);
    if (i < count) {
        HWY_ALIGN float padded[4 * hn::MaxLanes(d)] = {};
        std::copy(in + 4 * i, in + 4 * count, padded);
        run(padded, padded, first + i);
        std::copy(padded, padded + 4 * (count - i), out + 4 * i);
    }
}

// The same as coverage() in HalftoneScreens.h, a lane at a time.
template <class D, class V>
V Coverage(D d, V value, V p, V edge)
{
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    const auto width = hn::Mul(edge, hn::Min(one, hn::Mul(hn::Set(d, 2.0f), hn::Min(value, hn::Sub(one, value)))));
    const auto soft = hn::Gt(width, zero);
    const auto ramp = hn::Div(hn::Sub(value, p), hn::IfThenElse(soft, width, one));
    const auto smooth = hn::Min(hn::Max(hn::Add(hn::Set(d, 0.5f), ramp), zero), one);
    const auto step = hn::IfThenElseZero(hn::Or(hn::Ge(value, one), hn::Lt(p, value)), one);
    return hn::IfThenElse(soft, smooth, step);
}
#endif

void PeriodicRow(int screen, const float* in, float* out, int count, int first, float u0, float v0, float stepU,
                 float stepV, float edgeValue)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const auto edge = hn::Set(d, edgeValue);
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    auto pixels = [&](auto r, auto g, auto b, auto a, auto i, float* target) {
        const auto u = hn::MulAdd(i, hn::Set(d, stepU), hn::Set(d, u0));
        const auto v = hn::MulAdd(i, hn::Set(d, stepV), hn::Set(d, v0));
        hn::Vec<decltype(d)> p;
        if (screen == int(Screen::Dot)) {
            p = DotP(d, u, v);
        } else if (screen == int(Screen::Line)) {
            p = LineP(d, v);
        } else if (screen == int(Screen::Hatched)) {
            const auto q = hn::Max(LineP(d, u), LineP(d, v));
            p = hn::Mul(q, q);
        } else {
            p = LineP(d, hn::Sqrt(hn::MulAdd(u, u, hn::Mul(v, v))));
        }
        const auto hasAlpha = hn::Gt(a, zero);
        auto luma = hn::Mul(r, hn::Set(d, kLumaRed));
        luma = hn::MulAdd(g, hn::Set(d, kLumaGreen), luma);
        luma = hn::MulAdd(b, hn::Set(d, kLumaBlue), luma);
        luma = hn::Min(hn::Max(hn::Div(luma, hn::IfThenElse(hasAlpha, a, one)), zero), one);
        const auto alpha = hn::IfThenElseZero(hasAlpha, a);
        const auto grey = hn::Mul(Coverage(d, luma, p, edge), alpha);
        hn::StoreInterleaved4(grey, grey, grey, alpha, d, target);
    };
    ForEachPixelVector(d, in, out, count, first, pixels);
#else
    periodicScreenRowReference(Screen(screen), in, out, count, first, u0, v0, stepU, stepV, edgeValue);
#endif
}

void CmykRow(const float* in, float* out, int count, int first, const InkPoints& inks, float edgeValue, float gcr,
             float ucr)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const auto edge = hn::Set(d, edgeValue);
    const auto zero = hn::Zero(d), one = hn::Set(d, 1.0f);
    auto pixels = [&](auto r, auto g, auto b, auto a, auto i, float* target) {
        const auto hasAlpha = hn::Gt(a, zero);
        const auto unpremultiply = hn::Div(one, hn::IfThenElse(hasAlpha, a, one));
        auto inkOf = [&](auto channel) { return hn::Sub(one, hn::Min(hn::Max(hn::Mul(channel, unpremultiply), zero), one)); };
        auto c = inkOf(r), m = inkOf(g), y = inkOf(b);
        const auto k = hn::Mul(hn::Set(d, gcr), hn::Min(c, hn::Min(m, y)));
        const auto removed = hn::Mul(hn::Set(d, ucr), k);
        c = hn::Max(hn::Sub(c, removed), zero);
        m = hn::Max(hn::Sub(m, removed), zero);
        y = hn::Max(hn::Sub(y, removed), zero);
        auto printed = [&](int ink, auto value) {
            const auto u = hn::MulAdd(i, hn::Set(d, inks.stepU[ink]), hn::Set(d, inks.u0[ink]));
            const auto v = hn::MulAdd(i, hn::Set(d, inks.stepV[ink]), hn::Set(d, inks.v0[ink]));
            return Coverage(d, value, DotP(d, u, v), edge);
        };
        const auto alpha = hn::IfThenElseZero(hasAlpha, a);
        const auto paper = hn::Mul(hn::Sub(one, printed(3, k)), alpha);
        hn::StoreInterleaved4(hn::Mul(hn::Sub(one, printed(0, c)), paper), hn::Mul(hn::Sub(one, printed(1, m)), paper),
                              hn::Mul(hn::Sub(one, printed(2, y)), paper), alpha, d, target);
    };
    ForEachPixelVector(d, in, out, count, first, pixels);
#else
    cmykRowReference(in, out, count, first, inks, edgeValue, gcr, ucr);
#endif
}

} // namespace HWY_NAMESPACE
} // namespace ci::halftone
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci::halftone {

HWY_EXPORT(PeriodicRow);
HWY_EXPORT(CmykRow);

void cmykRow(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr, float ucr)
{
    HWY_DYNAMIC_DISPATCH(CmykRow)(in, out, count, first, inks, edge, gcr, ucr);
}

void periodicScreenRow(Screen screen, const float* in, float* out, int count, int first, float u0, float v0,
                       float stepU, float stepV, float edge)
{
    HWY_DYNAMIC_DISPATCH(PeriodicRow)(int(screen), in, out, count, first, u0, v0, stepU, stepV, edge);
}

} // namespace ci::halftone
#endif
