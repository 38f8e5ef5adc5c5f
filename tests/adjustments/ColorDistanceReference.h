#pragma once

// The colour-range weight worked out in double precision with the usual HSV
// hue (the sector of the greatest component), for the distance and mask tests.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace colordistancetest {

// HSV with the hue in 0 to 6 from the greatest component; grey has none.
inline std::array<double, 3> referenceHsv(const std::array<double, 3>& c)
{
    const double v = std::max({c[0], c[1], c[2]}), x = std::min({c[0], c[1], c[2]}), d = v - x;
    if (d == 0)
        return {0, 0, v};
    double h;
    if (v == c[0])
        h = std::fmod((c[1] - c[2]) / d + 6, 6);
    else if (v == c[1])
        h = (c[2] - c[0]) / d + 2;
    else
        h = (c[0] - c[1]) / d + 4;
    return {h, d / v, v};
}

inline double referenceSimilarity(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const auto pa = referenceHsv(a), pb = referenceHsv(b);
    const double ta = pa[0] * std::numbers::pi / 3, tb = pb[0] * std::numbers::pi / 3;
    const double dx = pa[1] * std::cos(ta) - pb[1] * std::cos(tb), dy = pa[1] * std::sin(ta) - pb[1] * std::sin(tb);
    const double dv = pa[2] - pb[2];
    return 1 - std::sqrt(dv * dv + dx * dx + dy * dy) / std::sqrt(5.0);
}

inline double referenceWeight(const std::array<double, 3>& pixel, const std::array<double, 3>& target, double range)
{
    const double w = 1 - referenceSimilarity(pixel, target);
    const double full = range / 6, none = range / 3;
    if (w > none)
        return 0;
    if (w <= full)
        return 1;
    return 1 - (w - full) / (none - full);
}

} // namespace colordistancetest
