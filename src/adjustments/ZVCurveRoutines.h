#pragma once

// The curve routines of the curves adjustment, shared by the values
// calculator and the curves editor so that the maths exists once. A curve is
// a natural cubic spline through control points on the scale 0 to 255,
// sampled into a 256-entry table; four curves (0 composite, 1 red, 2 green,
// 3 blue) fold into one 256 × 1 values image that the curves filter looks
// every pixel up in:
//
//   ZVCurveChannel channel;
//   channel.points = {{0, 0}, {64, 128}, {255, 255}};
//   recalculateCurveValues(channel);          // channel.table[64] == 128
//   ci::Image ramp = floatValuesImage(channels);
//
// Single precision throughout, with the two steps of the coefficients that
// need it in double.

#include "ci/Image.h"

#include <array>
#include <vector>

struct ZVCurvePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Channel numbers, as the palettes use them.
enum ZVCurveChannelNumber : int { ZVCurveComposite = 0, ZVCurveRed = 1, ZVCurveGreen = 2, ZVCurveBlue = 3 };
inline constexpr int kCurveChannelCount = 4;

using ZVCurveTable = std::array<float, 256>;

// One channel: its points (x strictly increasing, at least two, or the
// two-point step of the same x), the coefficients of each segment and the table.
struct ZVCurveChannel {
    std::vector<ZVCurvePoint> points{{0.0f, 0.0f}, {255.0f, 255.0f}};
    std::vector<float> A, B, C, D;
    ZVCurveTable table{};
};

using ZVCurveChannels = std::array<ZVCurveChannel, kCurveChannelCount>;

// The natural spline's coefficients of the `count` points into the four
// arrays of count − 1 entries each; segment i runs from point i to point
// i + 1. A segment of zero width (the step) keeps zeros.
void fillCurveValuesIntoA(float* A, float* B, float* C, float* D, const ZVCurvePoint* points, int count);
// The table value at x: the first or last point's level outside them (as it
// is), else the spline rounded half away from zero and clamped to 0 to 255.
// 0 with fewer than two points.
float getCurveValueAtX(float x, const ZVCurvePoint* points, int count, const float* A, const float* B,
                       const float* C, const float* D);
// The same without rounding or clamping: the spline itself between the
// points, for drawing.
float getRealCurveValueAtX(float x, const ZVCurvePoint* points, int count, const float* A, const float* B,
                           const float* C, const float* D);
float clamp0255(float value);
// The channel's coefficients and table from its points.
void recalculateCurveValues(ZVCurveChannel& channel);

// For each input level, red, green and blue: the component's own table
// entry (clamped, fraction dropped) looked up in the composite table, clamped.
using ZVCurveEntries = std::array<std::array<float, 3>, 256>;
ZVCurveEntries combinedCurveEntries(const ZVCurveChannels& channels);

// The values image of the four tables, 256 × 1 over a buffer it owns: float
// RGBA with the entries / 255 and alpha 1, or ARGB8 with alpha 255 and the
// entries as bytes.
ci::Image floatValuesImage(const ZVCurveChannels& channels);
ci::Image byteValuesImage(const ZVCurveChannels& channels);
