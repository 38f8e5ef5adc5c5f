/*
 * Works out the premultiplied colour of one point of a linear, radial or angular gradient from the
 * ramp tables. Each gradient function takes its line from geometry, answers a plain start or end
 * colour where no blending applies, and otherwise reduces the point to a share from 0 to 1. A
 * left-stop table turns that share into a segment, and shade blends the segment's two stops. Stop
 * numbers are one-based, so stop i is ramp entry i − 1. Nothing is kept between calls.
 */
#include "paint/ZVGradientKernels.h"

#include <algorithm>
#include <cmath>

using zvgradient::Vec2;

bool ZVGradientTable::hasSameEntries(const ZVGradientTable& other) const
{
    return width == other.width && bytes && other.bytes && *bytes == *other.bytes;
}

bool ZVGradientParameters::hasRamps() const
{
    return !colors.isNull() && !distances.isNull() && !leftStops.isNull() && !opacity.isNull()
        && !opacityDistances.isNull() && !opacityLeftStops.isNull();
}

namespace {

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
double lengthSquared(Vec2 v) { return v.x * v.x + v.y * v.y; }
double length(Vec2 v) { return std::sqrt(lengthSquared(v)); }
// The length must not be zero: 1 / 0 times 0 gives NaN components.
Vec2 normalized(Vec2 v) { return v * (1.0 / length(v)); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct Geometry {
    Vec2 start;
    Vec2 end;
    Vec2 point;
};

Geometry geometry(const ZVGradientParameters& parameters, double x, double y, bool specialCase)
{
    const zvgradient::Line line = zvgradient::line(parameters, specialCase);
    return {line.start, line.end, {x, y + line.yOffset}};
}

// Left stop, right stop and blend factor of one ramp.
struct Segment {
    double left = 0;
    double right = 0;
    double factor = 0;
};

// Colour ramp pixel left − 1 blended towards pixel right − 1 (through the
// cubic, dithered when asked and the stops differ), with the opacity blended
// likewise on its own ramp (straight); premultiplied.
void blend(const ZVGradientParameters& parameters, double x, double y, const Segment& colour,
           const Segment& opacity, float out[4])
{
    const double k = colour.left, l = colour.right, b = colour.factor;
    const double ko = opacity.left, lo = opacity.right, bo = opacity.factor;
    double s[3], e[3], rgb[3];
    double difference = 0;
    for (int c = 0; c < 3; ++c) {
        s[c] = parameters.colors.channel(k - 1, c + 1);
        e[c] = parameters.colors.channel(l - 1, c + 1);
        // The largest channel gap between the two stops, in percent; under 1 the dither below is
        // skipped.
        difference = std::max(difference, 100 * std::fabs(s[c] - e[c]));
    }
    const double factor = zvgradient::cubic(b);
    for (int c = 0; c < 3; ++c)
        rgb[c] = s[c] + (e[c] - s[c]) * factor;
    if (zvgradient::toBool(parameters.ditherState) && difference >= 1)
        zvgradient::dither(rgb, {x, y});
    const double so = parameters.opacity.channel(ko - 1, 1);
    const double eo = parameters.opacity.channel(lo - 1, 1);
    const double alpha = so + (eo - so) * clamp01(bo);
    for (int c = 0; c < 3; ++c)
        out[c] = float(rgb[c] * alpha);
    out[3] = float(alpha);
}

// The segments of colour and of opacity, each from its own positions and
// left-stop table, blended.
template <class SegmentOf>
void shade(const ZVGradientParameters& parameters, double x, double y, const SegmentOf& segment, float out[4])
{
    const Segment colour = segment(parameters.distances, parameters.leftStops, parameters.colors.width);
    // The stop count takes part in finding a segment, so equal tables are not enough: the two
    // ramps need equal widths too.
    if (parameters.opacitySegmentsAreColors && parameters.opacity.width == parameters.colors.width)
        return blend(parameters, x, y, colour, colour, out);
    const Segment opacity = segment(parameters.opacityDistances, parameters.opacityLeftStops, parameters.opacity.width);
    blend(parameters, x, y, colour, opacity, out);
}

// The right stop of a segment whose left stop is i.
double rightStop(double i, int n)
{
    // With n = 4, stop 3 pairs with 4, and 4 stays on itself instead of running past the ramp.
    // With n = 40 the bound is 38, so stops 38 and 39 pair with themselves and give one flat
    // colour.
    return i >= 0.95 * n ? i : i + 1;
}

// Ramp pixel k with the opacity of opacity pixel k, undithered.
void flat(const ZVGradientParameters& parameters, double k, double ko, float out[4])
{
    const double alpha = parameters.opacity.channel(ko, 1);
    for (int c = 0; c < 3; ++c)
        out[c] = float(parameters.colors.channel(k, c + 1) * alpha);
    out[3] = float(alpha);
}

void startColor(const ZVGradientParameters& parameters, float out[4])
{
    flat(parameters, 0, 0, out);
}

void endColor(const ZVGradientParameters& parameters, float out[4])
{
    flat(parameters, parameters.colors.width - 1, parameters.opacity.width - 1, out);
}

} // namespace

namespace zvgradient {

Line line(const ZVGradientParameters& parameters, bool specialCase)
{
    Line l;
    l.start = {parameters.startX, parameters.startY};
    l.end = {parameters.endX, parameters.endY};
    if (toBool(parameters.stickToAngle))
        l.end = l.start + discreteAngle(l.end - l.start, specialCase);
    // Compared after snapping: a line snapped to an axis has one coordinate equal at both ends and
    // gets no offset.
    if (l.start.x != l.end.x && l.start.y != l.end.y)
        l.yOffset = 0.5;
    return l;
}

double cubic(double x)
{
    // An S-shaped curve that only nearly meets its ends: 0 gives 0.0005, 0.5 gives 0.4976 and 1
    // gives 0.9973. The clamp bounds factors that fall outside 0 to 1.
    return std::clamp(0.0004781135 + 0.4950692 * x + 1.495183 * x * x - 0.993463 * x * x * x, 0.0, 1.0);
}

double angle(Vec2 v, bool specialCase)
{
    // Drops the sign of x, so a vector a hair left of the vertical counts as its mirror image on
    // the right.
    if (specialCase && std::fabs(v.x) <= 0.001)
        return pi / 2 - std::atan2(std::fabs(v.x), v.y);
    return std::atan2(v.y, v.x);
}

double angleBetweenVec(Vec2 p, Vec2 q, bool specialCase)
{
    const double delta = angle(q, specialCase) - angle(p, specialCase);
    const double da = delta < 0 ? delta + 2 * pi : delta;
    // The share of a full turn from p to q, clockwise with y up. From (0, 1) to (1, 0) delta is
    // −π/2, da is 3π/2 and f is 0.25; less the correction of 0.0049 that gives 0.2451. Equal
    // directions give 0.9943, not 0.
    const double f = 1 - da / (2 * pi);
    const double correction = 0.0049 - 0.0008 * (std::fabs(delta) / (pi / 2) - 1);
    return std::clamp(f - correction, 0.0, 1.0);
}

Vec2 discreteAngle(Vec2 v, bool specialCase)
{
    static constexpr double r = 0.70710678118654752440;
    // Clockwise from (0, 1) in eighth turns, the order in which angleBetweenVec measures. For (1,
    // 0) the share 0.2451 × 8 is 1.96, next to index 2. (0, 1) itself comes out at 7.95, which is
    // why it is listed again at index 8.
    static constexpr Vec2 directions[9] = {{0, 1}, {r, r}, {1, 0}, {r, -r}, {0, -1}, {-r, -r}, {-1, 0}, {-r, r}, {0, 1}};
    const double size = length(v);
    const double a = 2 * pi * angleBetweenVec({0, 1}, normalized(v), specialCase);
    const double k = toInt(a / (pi / 4));
    for (int index = 0; index <= 8; ++index) {
        if (std::fabs(k - index) < 0.01)
            return directions[index] * size;
    }
    return Vec2{-100, -100} * size;
}

double getRatio(const ZVGradientTable& image, double k)
{
    return image.channel(k - 1, 1);
}

double getLeftStop(double r, double n, const ZVGradientTable& table)
{
    // Undoes the scaling of the left-stop table: with four stops, an entry of 127 gives 127 / 255
    // × 4 = 1.99, standing for stop 2.
    return toInt(table.channel(toInt(255 * r), 1) * n);
}

bool behind(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 u = p - a;
    const Vec2 w = b - a;
    const Vec2 q{-w.y, w.x};
    // Expands to the dot product of p − a and b − a, negative when p lies before a. The callers
    // measure unsigned distances, so without this test such a point would blend forwards into the
    // segment.
    const double t = (q.x - u.x) * (0 - u.y) - (0 - u.x) * (q.y - u.y);
    return t < 0;
}

double rand(Vec2 c, int channel)
{
    static constexpr double factors[3][3] = {
        {32.9898, 78.233, 235842.175}, {53.247, 49.5452, 41245.584}, {75.542, 35.7124, 22854.812}};
    const double* f = factors[channel];
    const double v = std::sin(c.x * f[0] + c.y * f[1]) * f[2];
    // |v| stays below the largest factor: a whole-number cast floors it.
    const double t = double(std::int64_t(v));
    // The cast cuts towards zero, so a negative v needs one less: −2.25 gives −2, then −3, and a
    // fraction of 0.75. The result depends on the position and channel alone, which keeps the
    // noise the same on every redraw.
    return v - (t > v ? t - 1 : t);
}

void dither(double rgb[3], Vec2 p)
{
    const Vec2 c = p - Vec2{0.5, 0.5};
    // The noise is at most one level of 255 either way, drawn separately for each channel.
    for (int channel = 0; channel < 3; ++channel)
        rgb[channel] = clamp01(toInt(255 * rgb[channel] + 2 * (rand(c, channel) - 0.5)) / 255);
}

void linearGradient(const ZVGradientParameters& parameters, double x, double y, float out[4])
{
    const Geometry g = geometry(parameters, x, y, true);
    const Vec2 S = g.start, E = g.end, P = g.point;
    const double G = length(E - S);
    if (G < 0.1)
        return startColor(parameters, out);
    // d is the distance from P to the line; x1 and x2 are the distances along it from S and E,
    // without sign. From (0, 0) to (100, 0), the point (−20, 30) has d = 30, x1 = 20 and x2 = 120,
    // so it lies before the start. fabs keeps rounding from putting a negative number under the
    // root.
    const double d = std::fabs((E.x - S.x) * (S.y - P.y) - (S.x - P.x) * (E.y - S.y)) / G;
    const double x1 = std::sqrt(std::fabs(lengthSquared(P - S) - d * d));
    const double x2 = std::sqrt(std::fabs(lengthSquared(P - E) - d * d));
    if (x2 > G && x2 > x1)
        return startColor(parameters, out);
    if (x1 > G && x1 > x2)
        return endColor(parameters, out);
    const Vec2 u = (E - S) * (1 / G);
    const auto segment = [&](const ZVGradientTable& positions, const ZVGradientTable& table, int n) {
        const double i = getLeftStop(x1 / G, n, table);
        const Vec2 A = S + u * (G * getRatio(positions, i));
        const Vec2 B = S + u * (G * getRatio(positions, i + 1));
        const double t = behind(P, A, B) ? 0 : std::sqrt(std::fabs(lengthSquared(A - P) - d * d));
        // With stops at 24.7 and 74.9 along the line, a point at 50 gets 25.3 / 50.2 = 0.50. The
        // tiny addend avoids 0 / 0 when both stops coincide.
        return Segment{i, i + 1, t / (length(B - A) + 1e-20)};
    };
    shade(parameters, x, y, segment, out);
}

void radialGradient(const ZVGradientParameters& parameters, double x, double y, float out[4])
{
    const Geometry g = geometry(parameters, x, y, true);
    const Vec2 S = g.start, E = g.end, P = g.point;
    const double G = length(E - S);
    const double r = length(P - S);
    // Also covers a zero radius, where each point away from S takes the end colour.
    if (r > G)
        return endColor(parameters, out);
    const Vec2 u = (P - S) * (1 / r);
    const auto segment = [&](const ZVGradientTable& positions, const ZVGradientTable& table, int n) {
        const double i = getLeftStop(r / G, n, table);
        const double j = rightStop(i, n);
        const Vec2 A = S + u * (G * getRatio(positions, i));
        const Vec2 B = S + u * (G * getRatio(positions, j));
        // A, B and P lie on one ray from S, so plain distances serve and no perpendicular part has
        // to be removed.
        const double t = behind(P, A, B) ? 0 : length(A - P);
        return Segment{i, j, t / (length(B - A) + 1e-20)};
    };
    shade(parameters, x, y, segment, out);
}

void angularGradient(const ZVGradientParameters& parameters, double x, double y, float out[4])
{
    const Geometry g = geometry(parameters, x, y, false);
    const Vec2 S = g.start, E = g.end, P = g.point;
    if (S.x == E.x && S.y == E.y)
        return startColor(parameters, out);
    const double a = angleBetweenVec(normalized(E - S), normalized(P - S), false);
    const auto segment = [&](const ZVGradientTable& positions, const ZVGradientTable& table, int n) {
        const double i = getLeftStop(a, n, table);
        const double j = rightStop(i, n);
        const double a0 = getRatio(positions, i);
        const double a1 = getRatio(positions, j);
        // Shares are compared directly, without points; the clamp does the work of behind, turning
        // a point before its left stop into factor 0.
        return Segment{i, j, clamp01(a - a0) / (clamp01(a1 - a0) + 1e-20)};
    };
    shade(parameters, x, y, segment, out);
}

} // namespace zvgradient
