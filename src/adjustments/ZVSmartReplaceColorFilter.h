#pragma once

// The Replace Color kernel, registered with the other adjustment filters:
//
//   auto replace = ci::Filter::filterWithName("ZVSmartReplaceColorFilter",
//       {{"inputImage", layerImage}, {"targetColor", target}, {"diameter", 50},
//        {"hue", wheelDegrees}, {"saturation", 0}, {"lightness", 0}});

#include "adjustments/ZVSmartColorDistance.h"

namespace replacecolor {

// The kernel's values: the range and the three shifts, hue in turns.
struct Shifts {
    float range = 0;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
};

// The wheel's hue in degrees as the kernel's shift: rounded, wrapped,
// negated, in turns within −0.5 (included) and 0.5 (excluded).
float hueShiftOfWheelHue(double degrees);
// Premultiplied RGBA in and out; in and out may not overlap.
void replaceRow(const float* in, float* out, int count, const colordistance::ColorPoint& target, const Shifts& shifts);

} // namespace replacecolor

void registerZVSmartReplaceColorFilter();
