#pragma once

// Row routines of the adjustments' own kernels, on premultiplied float RGBA.
// Each works as on unpremultiplied colour and keeps alpha; on premultiplied
// colour a clamp to 0 to 1 is a clamp to 0 to alpha, so a row that only
// clamps need not divide.
// Vectorised with Highway, chosen for the processor at run time; the plain
// versions (namespace reference) are what the tests compare against.

struct LevelsVectors;

namespace adjustments {

// Each colour channel x to clamp((x − 0.5) × contrast + 0.5 + brightness, 0, 1).
void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast);
// White where the luma 0.299 R + 0.587 G + 0.114 B reaches `threshold`,
// black below it.
void thresholdRow(const float* in, float* out, int count, float threshold);
// Each unpremultiplied colour channel c to its entry of `entries` (256
// reds, then 256 greens, then 256 blues, 0 to 1) at level c × 255, read
// linearly between levels and clamped to the first and last; then clamped
// to 0 to 1 and premultiplied by alpha clamped to 0 to 1.
void curvesRow(const float* in, float* out, int count, const float* entries);
// The levels tone map of `v` (see ZVLevelsFilter.h) on each unpremultiplied
// colour channel (0 where alpha is not above 0), premultiplied again;
// alpha kept, no clamp.
void levelsRow(const float* in, float* out, int count, const LevelsVectors& v);

// The lookup image of the hue and saturation filter as tables, a column per
// source hue: the new hue (0 to 1, from the top row's red), the saturation
// change and the colour lightness change (top row's green and blue), and
// the Master lightness change (bottom row's blue), the changes 0 to 1 with
// 0.5 for none.
struct HueSaturationTables {
    float hue[360];
    float saturation[360];
    float lightness[360];
    float master[360];
};
// The four stages of the hue and saturation filter on unpremultiplied
// colour: to hue, saturation, lightness and chroma; the source hue's column
// gives the new hue and the saturation change, faded with the square of the
// chroma below 0.01; back to RGB; the new hue's column's colour lightness
// pulls the channels to their minimum or maximum and the Master lightness
// to black or white; clamped and premultiplied by the input's alpha.
void hueSaturationRow(const float* in, float* out, int count, const HueSaturationTables& tables);

// The threshold's luma weights.
inline constexpr float kThresholdRed = 0.299f;
inline constexpr float kThresholdGreen = 0.587f;
inline constexpr float kThresholdBlue = 0.114f;
// The lumas of 8-bit colours lie on a grid of 1/255000; half a step below
// the threshold still reaches it, so a luma exactly at the threshold counts
// as reaching it whatever the float rounding of the sum.
inline constexpr float kThresholdSlack = 0.5f / 255000.0f;

namespace reference {
void brightnessContrastRow(const float* in, float* out, int count, float brightness, float contrast);
void thresholdRow(const float* in, float* out, int count, float threshold);
void curvesRow(const float* in, float* out, int count, const float* entries);
void hueSaturationRow(const float* in, float* out, int count, const HueSaturationTables& tables);
void levelsRow(const float* in, float* out, int count, const LevelsVectors& v);
} // namespace reference

} // namespace adjustments
