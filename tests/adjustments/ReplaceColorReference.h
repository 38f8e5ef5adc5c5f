#pragma once

// The Replace Color kernel worked out in double precision: the range's
// weight, the lightness shift, then hue and saturation in HSL, for the
// kernel and palette tests.

#include "ColorDistanceReference.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace replacecolortest {

using Unit = std::array<double, 3>;

struct Settings {
    Unit target;
    double diameter, hue, saturation, lightness;
};

// HSL in double precision; grey has hue −1, as the kernel's conversion gives.
inline std::array<double, 3> referenceHsl(const Unit& c)
{
    const double max = std::max({c[0], c[1], c[2]}), min = std::min({c[0], c[1], c[2]}), d = max - min;
    const double l = (max + min) / 2;
    if (d == 0)
        return {-1, 0, l};
    const double s = l <= 0.5 ? d / (2 * l) : d / (2 - 2 * l);
    double h;
    if (max == c[0])
        h = std::fmod((c[1] - c[2]) / d + 6, 6) / 6;
    else if (max == c[1])
        h = ((c[2] - c[0]) / d + 2) / 6;
    else
        h = ((c[0] - c[1]) / d + 4) / 6;
    return {h, s, l};
}

// The standard HSL to RGB channel in double precision, hue in turns.
inline double channel(double p, double q, double t)
{
    t = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * 6 * (2.0 / 3 - t);
    return p;
}

// The unpremultiplied colour a pixel ends with.
inline Unit referenceReplace(const Unit& c, const Settings& s)
{
    const double q = colordistancetest::referenceWeight(c, s.target, s.diameter / 200);
    const double wheel = std::fmod(std::fmod(-std::round(s.hue), 360) + 360, 360) / 360;
    const double hueShift = wheel >= 0.5 ? wheel - 1 : wheel;
    const double light = s.lightness / 100 * q;
    Unit shifted;
    for (int k = 0; k < 3; ++k)
        shifted[k] = light <= 0 ? c[k] * (1 + light) : c[k] + (1 - c[k]) * light;
    auto [h, sat, l] = referenceHsl(shifted);
    h += hueShift * q;
    h = h < 0 ? h + 1 : h >= 1 ? h - 1 : h;
    sat = std::clamp(sat + s.saturation / 100 * q, 0.0, 1.0);
    const double qq = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, p = 2 * l - qq;
    return {channel(p, qq, h + 1.0 / 3), channel(p, qq, h), channel(p, qq, h - 1.0 / 3)};
}

} // namespace replacecolortest
