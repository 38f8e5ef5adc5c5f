#pragma once

// The per-pixel functions of the gradient filters' kernels, and the pieces
// they share. Each evaluates one destination point P (a pixel centre, Core
// Image space, y up) from the filter's parameters and writes a premultiplied
// RGBA colour. The ramps are byte tables of alpha, red, green, blue per
// entry; the kernels read them at pixel centres only, and an entry outside a
// table reads 0.
//
//   ZVGradientParameters parameters;   // ramps, start, end, switches
//   float rgba[4];
//   zvgradient::linearGradient(parameters, x + 0.5, y + 0.5, rgba);

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct ZVGradientTable {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // width × 4: a, r, g, b
    int width = 0;

    bool isNull() const { return !bytes; }
    // Channel c (0 alpha, 1 red, 2 green, 3 blue) of entry k, as k / 255; 0 outside.
    double channel(double k, int c) const
    {
        if (!bytes || !(k >= 0) || k >= width)
            return 0;
        return (*bytes)[std::size_t(k) * 4 + std::size_t(c)] * (1 / 255.0);
    }
    bool hasSameEntries(const ZVGradientTable& other) const;
};

struct ZVGradientParameters {
    float debug = 0;
    float stickToAngle = 0;
    float ditherState = 0;
    ZVGradientTable colors;
    ZVGradientTable distances;
    ZVGradientTable leftStops;
    ZVGradientTable opacity;
    ZVGradientTable opacityDistances;
    ZVGradientTable opacityLeftStops;
    double startX = 0, startY = 0;
    double endX = 0, endY = 0;

    // Set by the filter when the opacity's positions and left stops are the
    // colour's: one segment serves both.
    bool opacitySegmentsAreColors = false;

    bool hasRamps() const;
};

namespace zvgradient {

inline constexpr double pi = 3.141592653589793238462643;

struct Vec2 {
    double x = 0, y = 0;
};

// The line a kernel works along: the end snapped when asked, and what a pixel
// centre's y gains (0.5 unless the line is horizontal or vertical).
struct Line {
    Vec2 start;
    Vec2 end;
    double yOffset = 0;
};
Line line(const ZVGradientParameters& parameters, bool specialCase);

inline bool toBool(double v)
{
    return v >= 0.95;
}
// Halves round down.
inline double toInt(double v)
{
    const double t = std::fabs(v) < 1e15 ? double(std::int64_t(v)) : std::trunc(v);
    return v - t > 0.5 ? t + 1 : t;
}
double cubic(double x);
// atan2, or with the special case for |x| <= 0.001.
double angle(Vec2 v, bool specialCase);
double angleBetweenVec(Vec2 p, Vec2 q, bool specialCase);
Vec2 discreteAngle(Vec2 v, bool specialCase);
// Red of pixel k − 1 of a ramp.
double getRatio(const ZVGradientTable& image, double k);
double getLeftStop(double r, double n, const ZVGradientTable& table);
bool behind(Vec2 p, Vec2 a, Vec2 b);
double rand(Vec2 c, int channel);
// Red, green and blue moved by up to one 8-bit step, from the pixel's position.
void dither(double rgb[3], Vec2 p);

// The three kernels; the linear and radial ones take angles with the special
// case, the angle kernel plainly.
void linearGradient(const ZVGradientParameters& parameters, double x, double y, float out[4]);
void radialGradient(const ZVGradientParameters& parameters, double x, double y, float out[4]);
void angularGradient(const ZVGradientParameters& parameters, double x, double y, float out[4]);

} // namespace zvgradient
