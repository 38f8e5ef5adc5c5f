#pragma once

// What the pattern generators share: the band rule of the checkerboard and
// the stripes, and the rows of the three light generators (lenticular halo,
// star shine, sunbeams), which give a light ℓ in 0 to 1 per pixel and output
// the colour times ℓ, premultiplied.

#include "ci/Color.h"
#include "ci/Filter.h"
#include "ci/Geometry.h"
#include "ci/Image.h"
#include "ci/Kernel.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ci {

// The band rule along one axis, p measured from a boundary: +1 on the
// bands [0, width), [2 width, 3 width)..., −1 on the others, and within
// `halfBand` of a boundary a linear ramp between them, so neighbouring bands
// blend over 2 × halfBand. A width ≤ 0 is the caller's to refuse.
inline double bandValue(double p, double width, double halfBand)
{
    const double u = p / width;
    const double cell = std::floor(u);
    const double sign = std::fmod(cell, 2.0) == 0 ? 1.0 : -1.0;
    if (halfBand <= 0)
        return sign;
    const double edge = std::min(u - cell, cell + 1 - u) * width;
    return sign * std::min(edge / halfBand, 1.0);
}

// The inputs of the checkerboard and the stripes, which are the same.
std::vector<InputDescription> bandPatternInputs();

// Two premultiplied colours mixed by a band value t: colour0 at 1, colour1 at −1.
inline void mixBandColours(const std::array<float, 4>& colour0, const std::array<float, 4>& colour1, double t,
                           float* out)
{
    const float mix = float((t + 1) / 2);
    for (std::size_t c = 0; c < 4; ++c)
        out[c] = colour1[c] + (colour0[c] - colour1[c]) * mix;
}

// A generator colour as the light generators paint it: each component kept
// within 0 to 1 (so the colour never exceeds its alpha), premultiplied.
std::array<float, 4> lightColour(const Color& colour);

// Light below this is none, so that far from the centre the output is
// exactly transparent.
inline constexpr float kLightFloor = 1.0f / 512;

// A centre split into its whole part and 0.5 minus its fraction: the offset
// of pixel x's centre is (x − whole) + fraction, so that moving the centre
// by whole pixels moves every offset with it, bit for bit.
struct LightCentre {
    std::int64_t x = 0, y = 0;
    float fx = 0.5f, fy = 0.5f;

    LightCentre() = default;
    explicit LightCentre(const Point& p);
    float dx(int px) const { return float(std::int64_t(px) - x) + fx; }
    float dy(int py) const { return float(std::int64_t(py) - y) + fy; }
};

// The striations of the halo and the sunbeams: a periodic value noise in 0
// to 1 over 64 cells of the angle θ (radians), smooth-stepped between the
// cells' hashed values, its phase shifted by `time` turns.
float striationNoise(float theta, float time);

struct Striation {
    float strength = 0;
    float contrast = 1; // ≥ 0
    float time = 0;
};

struct HaloShape {
    LightCentre centre;
    std::array<float, 4> colour{};  // lightColour
    std::array<float, 3> ringRadius{}; // red, green, blue
    float halfWidth = 1;            // > 0
    Striation striation;
};

struct StarShineShape {
    LightCentre centre;
    std::array<float, 4> colour{};
    float radius = 1;       // > 0
    float cosAngle = 1, sinAngle = 0;
    float rayWidth = 0;     // ≤ 0: no rays
    float rayLength = 0;    // crossScale × radius; ≤ 0: no rays
    float rayOpacity = 0;   // e^crossOpacity
    float fadeEnd = 1;      // e^epsilon
};

struct SunbeamsShape {
    LightCentre centre;
    std::array<float, 4> colour{};
    float sunRadius = 1;    // > 0
    float reach = 1;        // sunRadius × (1 + maxStriationRadius)
    Striation striation;
};

// One row of `count` pixels from pixel (x, y), 4 floats each.
void haloRow(const HaloShape& shape, float* out, int x, int y, int count);
void starShineRow(const StarShineShape& shape, float* out, int x, int y, int count);
void sunbeamsRow(const SunbeamsShape& shape, float* out, int x, int y, int count);

// The offsets dx from the centre outside which row y is transparent, a
// bound the rows themselves need not know: lo > hi for a transparent row.
struct LitOffsets {
    double lo = 1, hi = 0;
};
LitOffsets haloLitOffsets(const HaloShape& shape, int y);
LitOffsets starShineLitOffsets(const StarShineShape& shape, int y);
LitOffsets sunbeamsLitOffsets(const SunbeamsShape& shape, int y);

// An infinite generator image whose pixels are made a row at a time; only
// the pixels within each row's lit offsets are asked for, the others are
// transparent. It renders to 8-bit memory through the same rows.
struct GeneratorRows {
    LightCentre centre;
    std::function<void(float* out, int x, int y, int count)> row;
    std::function<LitOffsets(int y)> lit;
};
Image generatorImage(const QString& name, GeneratorRows rows);

} // namespace ci
