// The distortions' mappings a row of points at a time, compiled once per
// SIMD target (Highway's foreach_target). Built without floating-point
// contraction: each step rounds as in the mapping of DistortionMaps.h, so
// the two agree to the bit but where the vector arctangent stands in for
// the C library's.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/DistortionRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "ci/DistortionMaps.h"

#include <algorithm>
#include <numbers>

HWY_BEFORE_NAMESPACE();
namespace ci::distortion {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void CircularWrapRow(const CircularWrapMap& map, double x, double y, int count, double* points)
{
    constexpr double pi = std::numbers::pi;
    const hn::ScalableTag<double> d;
    const int N = int(hn::Lanes(d));
    const auto cx = hn::Set(d, map.cx), cy = hn::Set(d, map.cy), radius = hn::Set(d, map.radius);
    const auto angle = hn::Set(d, map.angle), half = hn::Set(d, pi), turn = hn::Set(d, 2 * pi);
    const auto dy = hn::Sub(hn::Set(d, y), cy);
    const auto dy2 = hn::Mul(dy, dy);
    const auto start = hn::Set(d, x);
    // The last points through a whole vector too: a point's value must not
    // depend on where its span ends.
    HWY_ALIGN double rest[2 * hn::MaxLanes(d)];
    for (int i = 0; i < count; i += N) {
        const auto dx = hn::Sub(hn::Add(start, hn::Iota(d, double(i))), cx);
        auto a = hn::Sub(ci::HWY_NAMESPACE::Atan2(d, dy, dx), angle);
        a = hn::Sub(a, hn::Mul(turn, hn::Floor(hn::Div(hn::Add(a, half), turn))));
        const auto sx = hn::Add(cx, hn::Mul(radius, a));
        const auto sy = hn::Sub(hn::Add(cy, hn::Sqrt(hn::Add(hn::Mul(dx, dx), dy2))), radius);
        if (i + N <= count) {
            hn::StoreInterleaved2(sx, sy, d, points + 2 * i);
        } else {
            hn::StoreInterleaved2(sx, sy, d, rest);
            std::copy(rest, rest + 2 * (count - i), points + 2 * i);
        }
    }
}

} // namespace HWY_NAMESPACE
} // namespace ci::distortion
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci::distortion {

HWY_EXPORT(CircularWrapRow);

void circularWrapRow(const CircularWrapMap& map, double x, double y, int count, double* points)
{
    HWY_DYNAMIC_DISPATCH(CircularWrapRow)(map, x, y, count, points);
}

} // namespace ci::distortion
#endif
