#pragma once

// The colour distance of the colour-range palettes: how close a pixel lies
// to a target colour, measured in HSV, and the weight a range gives it.
// The mask preview's diameter filters and the Select and Replace Color
// kernels all weigh pixels through this one piece.
//
//   const auto target = colordistance::pointOf(colordistance::hsvOf(r, g, b));
//   float q = colordistance::pixelWeight(premultipliedRGBA, target, range);
//
// The hue, 0 to 6, is an angle of h × π / 3: one turn of hue is one turn of
// the circle, so the reds either side of pure red lie close together. A
// fully transparent pixel has no colour to compare and weighs 0.

namespace colordistance {

// Hue −1 and saturation 0 for greys; otherwise hue in [0, 6).
struct HSV {
    float h = -1;
    float s = 0;
    float v = 0;
};

// A colour as a point of the HSV cone: the chroma (s cos θ, s sin θ) and v.
struct ColorPoint {
    float x = 0;
    float y = 0;
    float v = 0;
};

HSV hsvOf(float red, float green, float blue);
ColorPoint pointOf(const HSV& hsv);
// 1 for equal colours down to 0 for the farthest apart.
float similarity(const ColorPoint& a, const ColorPoint& b);
// The weight for a dissimilarity w = 1 − similarity and a range r: 1 up to
// r / 6, 0 beyond r / 3, linear between. Range 0 keeps w = 0 alone.
float weightForDissimilarity(float w, float range);
// The weight of one premultiplied RGBA pixel.
float pixelWeight(const float* rgba, const ColorPoint& target, float range);
// (q, q, q, 1) for each premultiplied RGBA pixel, q its weight; vectorised
// with Highway, chosen for the processor at run time.
void weightRow(const float* in, float* out, int count, const ColorPoint& target, float range);

namespace reference {
// The same, pixel by pixel through pixelWeight.
void weightRow(const float* in, float* out, int count, const ColorPoint& target, float range);
} // namespace reference

} // namespace colordistance
