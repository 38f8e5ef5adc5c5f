#pragma once

// The Colorize kernel's row, for the filter and its tests and benchmarks:
//
//   const auto values = adjustments::colorizeValues(330, 25, 0);   // wheel degrees, 0–100, −100–100
//   adjustments::smartColorizeRow(in, out, count, values);         // RGBA premultiplied floats
//
// With one hue for every pixel, each channel of the HSL to RGB step is
// p + (q − p) k for a weight k of the hue alone, worked out once.

#include <array>

namespace adjustments {

struct ColorizeValues {
    // The kernel's hue in turns, saturation and lightness in units.
    float hue;
    float saturation;
    float lightness;
    // The lightness shift c × gain + offset, and each channel's weight k.
    float gain;
    float offset;
    std::array<float, 3> weights;
};

// The hue turned back to the colour's, in double precision.
ColorizeValues colorizeValues(double hue, double saturation, double lightness);
// Vectorised where the machine allows.
void smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& values);

namespace reference {
// One pixel at a time.
void smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& values);
} // namespace reference

} // namespace adjustments
