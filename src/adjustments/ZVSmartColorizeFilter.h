#pragma once

// The Colorize kernel's row, for the filter and its tests and benchmarks:
//
//   const auto values = adjustments::colorizeValues(330, 25, 0);   // wheel degrees, 0–100, −100–100
//   adjustments::smartColorizeRow(in, out, count, values);         // RGBA premultiplied floats

namespace adjustments {

// The kernel's hue in turns, saturation and lightness in units.
struct ColorizeValues {
    float hue;
    float saturation;
    float lightness;
};

// The hue turned back to the colour's, in double precision.
ColorizeValues colorizeValues(double hue, double saturation, double lightness);
void smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& values);

} // namespace adjustments
