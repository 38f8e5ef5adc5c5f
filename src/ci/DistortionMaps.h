#pragma once

// The distortions' mappings, destination point -> source point, in double
// precision. The filters run them in their warp kernels; the tests and the
// benchmark run the very same functions to build their references. In each,
// d = P − centre and r = |d|; a mapping that leaves a point alone answers it.

#include "ci/Geometry.h"
#include "ci/Kernel.h"
#include "ci/LineSampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ci::distortion {

// A source point outside every input: sampled, it is transparent.
inline constexpr double nowhere = -1e8;

// The smooth weight of the bumps, 1 at the centre and 0 (with a flat slope) at the rim.
inline double bumpWeight(double t)
{
    const double u = 1 - t * t;
    return u * u;
}

// The refraction of a lens whose thickness is 1 − t² (t = 0 on its axis, 1
// at its edge): the factor on the distance from the axis, 1 at the edge,
// below 1 (magnifying) on the axis for a positive refraction.
inline double lensFactor(double t, double refraction)
{
    return std::exp(-0.5 * refraction * (1 - t * t));
}

// Bump: r' = r (1 − scale · bumpWeight(r / radius)) inside the radius.
struct BumpMap {
    double cx, cy, radius, scale;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 < radius * radius))
            return {x, y};
        const double f = 1 - scale * bumpWeight(std::sqrt(r2) / radius);
        return {cx + dx * f, cy + dy * f};
    }
};

// Pinch: r' = radius · (r / radius)^p inside the radius, p = 1 / (1 + scale)
// for a positive scale (the centre drawn in) and 1 − scale for a negative one
// (the centre magnified); one-to-one for every scale.
struct PinchMap {
    double cx, cy, radius, scale;
    double exponent() const { return scale >= 0 ? 1 / (1 + scale) : 1 - scale; }
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 < radius * radius) || r2 == 0)
            return {x, y};
        const double t = std::sqrt(r2) / radius;
        const double f = std::pow(t, exponent() - 1);
        return {cx + dx * f, cy + dy * f};
    }
};

// Linear bump: the bump's factor on the signed distance u from the line
// through the centre at `angle`, inside the band |u| < radius.
struct LinearBumpMap {
    double cx, cy, radius, angle, scale;
    Point operator()(double x, double y) const
    {
        const double nx = -std::sin(angle), ny = std::cos(angle);
        const double u = (x - cx) * nx + (y - cy) * ny;
        if (!(std::abs(u) < radius))
            return {x, y};
        const double shift = u * scale * bumpWeight(std::abs(u) / radius);
        return {x - nx * shift, y - ny * shift};
    }
};

// A turn of d by −phi about the centre: the content turns by +phi.
inline Point turned(double cx, double cy, double dx, double dy, double phi)
{
    const double c = std::cos(phi), s = std::sin(phi);
    return {cx + dx * c + dy * s, cy - dx * s + dy * c};
}

// Twirl: turned by angle · (1 − r / radius)² inside the radius.
struct TwirlMap {
    double cx, cy, radius, angle;
    double turnAt(double r) const
    {
        const double u = 1 - std::min(r / radius, 1.0);
        return angle * u * u;
    }
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 < radius * radius))
            return {x, y};
        return turned(cx, cy, dx, dy, turnAt(std::sqrt(r2)));
    }
};

// Vortex: turned by angle · radius² / (radius² + r²), which never reaches 0.
struct VortexMap {
    double cx, cy, radius, angle;
    double turnAt(double r) const { return angle * radius * radius / (radius * radius + r * r); }
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        return turned(cx, cy, dx, dy, turnAt(std::sqrt(dx * dx + dy * dy)));
    }
};

// Hole: nothing within the radius; outside, r' = √(r² − radius²), so the
// rim shows the centre and far points are nearly left alone.
struct HoleMap {
    double cx, cy, radius;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 > radius * radius))
            return {nowhere, nowhere};
        const double f = std::sqrt(1 - radius * radius / r2);
        return {cx + dx * f, cy + dy * f};
    }
};

// Circle splash: the disc as it is; outside, r' = radius (the rim's point on the same ray).
struct CircleSplashMap {
    double cx, cy, radius;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r2 = dx * dx + dy * dy;
        if (!(r2 > radius * radius))
            return {x, y};
        const double f = radius / std::sqrt(r2);
        return {cx + dx * f, cy + dy * f};
    }
};

// Circular wrap: the input's row y = cy + (r − radius) wrapped around the
// circle of radius r; the angle a − angle, taken in [−π, π), reads
// x = cx + radius · (a − angle), so the row through the centre lies on the circle of `radius`.
struct CircularWrapMap {
    double cx, cy, radius, angle;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        double a = std::atan2(dy, dx) - angle;
        a -= 2 * std::numbers::pi * std::floor((a + std::numbers::pi) / (2 * std::numbers::pi));
        return {cx + radius * a, cy + std::sqrt(dx * dx + dy * dy) - radius};
    }
};

// The circular wrap's source points of the pixel centres (x + i, y), i in
// [0, count), into points (x, y pairs), a vector of them at a time.
void circularWrapRow(const CircularWrapMap& map, double x, double y, int count, double* points);

// Torus lens: in the ring |r − radius| < width / 2, the distance from the
// ring's middle u becomes u · lensFactor(2u / width, refraction).
struct TorusLensMap {
    double cx, cy, radius, width, refraction;
    Point operator()(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double half = width / 2;
        const double u = r - radius;
        if (!(std::abs(u) < half))
            return {x, y};
        const double rr = radius + u * lensFactor(u / half, refraction);
        if (r == 0)
            return {cx + rr, cy};
        return {cx + dx * rr / r, cy + dy * rr / r};
    }
};

// Glass lozenge: within `radius` of the segment from p0 to p1, the offset d
// from the segment's nearest point q becomes d · lensFactor(|d| / radius, refraction).
struct GlassLozengeMap {
    double x0, y0, x1, y1, radius, refraction;
    Point operator()(double x, double y) const
    {
        const double ax = x1 - x0, ay = y1 - y0;
        const double length2 = ax * ax + ay * ay;
        const double t = length2 > 0 ? std::clamp(((x - x0) * ax + (y - y0) * ay) / length2, 0.0, 1.0) : 0.0;
        const double qx = x0 + t * ax, qy = y0 + t * ay;
        const double dx = x - qx, dy = y - qy;
        const double dist2 = dx * dx + dy * dy;
        if (!(dist2 < radius * radius))
            return {x, y};
        const double k = lensFactor(std::sqrt(dist2) / radius, refraction);
        return {qx + dx * k, qy + dy * k};
    }
};

// ---- The second images ----

// A second image tiled with a tile's corner at (ox, oy), `tile` its whole
// pixels: where in the tile pixel (x, y) falls, and a walk along a row that
// wraps without dividing.
inline int tileIndex(int x, double origin, int first, int count)
{
    const long long v = (long long)std::floor(x - origin);
    return first + int(((v % count) + count) % count);
}

struct TileWalk {
    int index, first, end;
    void next()
    {
        if (++index == end)
            index = first;
    }
};

inline TileWalk tileWalk(int x, double origin, int first, int count)
{
    return {tileIndex(x, origin, first, count), first, first + count};
}

// Rows y0 to y1 of a general kernel's output, spread over the cores when the
// kernel runs once over everything a render needs.
void forRowBands(const KernelOutput& out, bool spread, const std::function<void(int y0, int y1)>& rows);
void forRowBands(const PixelRect& region, bool spread, const std::function<void(int y0, int y1)>& rows);

// An input of a kernel that reads inputs' bytes where they lie: its bytes,
// or none where it came as floats.
inline BytePixels heldBytes(const KernelOutput& out, std::span<const Sampler> inputs, std::size_t index)
{
    if (index >= out.inputBytes.size() || !out.inputBytes[index].bytes)
        return {};
    const KernelByteInput& view = out.inputBytes[index];
    return {view.bytes, view.rowStride, inputs[index].region(), view.format};
}

// The input a warp-like kernel samples bilinearly at each output pixel's
// source point: from its bytes where it came as them, else its floats,
// the same floats either way.
class WarpSource {
public:
    WarpSource(const Sampler& sampler, const BytePixels& bytes)
        : sampler_(sampler), bytes_(bytes), order_(byteOrder(bytes.format))
    {
    }
    void sample(double x, double y, float out[4]) const
    {
        if (bytes_.pixels)
            sampleBytesAt(bytes_, order_, x, y, out);
        else
            sampler_.sample(x, y, out);
    }

private:
    const Sampler& sampler_;
    BytePixels bytes_;
    ByteOrder order_;
};

// A second image's pixels worked out once each, over the region its sampler
// holds, for a kernel that reads each of them many times: value(p, cell)
// fills one cell from pixel p's floats (its bytes' floats where it came as
// bytes).
template <class Cell>
class PixelTable {
public:
    template <class Value>
    PixelTable(const Sampler& image, const BytePixels& bytes, bool spread, Value value)
        : region_(image.region()),
          cells_(std::size_t(std::max(region_.width, 0)) * std::size_t(std::max(region_.height, 0)))
    {
        forRowBands(region_, spread, [&](int y0, int y1) {
            std::vector<float> converted(bytes.pixels ? std::size_t(region_.width) * 4 : 0);
            for (int y = y0; y < y1; ++y) {
                const float* p = bytes.pixels ? nullptr : image.row(y);
                if (bytes.pixels) {
                    convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.pixels)
                                          + std::ptrdiff_t(y - region_.y) * bytes.stride,
                                      bytes.format, converted.data(), region_.width);
                    p = converted.data();
                }
                Cell* cell = cells_.data() + std::ptrdiff_t(y - region_.y) * region_.width;
                for (int x = 0; x < region_.width; ++x, p += 4)
                    value(p, cell[x]);
            }
        });
    }
    // Indexed by the image's x; y must lie in the region.
    const Cell* row(int y) const { return cells_.data() + std::ptrdiff_t(y - region_.y) * region_.width - region_.x; }

private:
    PixelRect region_;
    std::vector<Cell> cells_;
};

// Whether an image's pixels lie as 8-bit bytes a kernel can read in place.
bool heldAsBytes(const Image& image);

// A kernel that reads `reach` pixels around each output pixel: applied tile
// by tile while that margin is small against a tile, else once over the
// whole region a render needs, so the margins are not read again and again.
inline bool readsWideMargins(double reach)
{
    return reach > 8;
}

// The tile's pixels shown over the pixels `dest` touches: the rectangle
// moved into the tile, or the tile's whole width or height where it wraps.
Rect tiledSourceRect(const PixelRect& tile, double ox, double oy, const Rect& dest);

// ---- Regions of interest ----

// The nearest and farthest distance of a rectangle's points from c.
struct RadiusRange {
    double nearest = 0;
    double farthest = 0;
};
RadiusRange radiusRange(double cx, double cy, const Rect& rect);

// The directions from c that a rectangle spans, lo to hi (hi − lo < π);
// false when c lies in it (or on its edge), where every direction occurs.
bool angleSpan(double cx, double cy, const Rect& rect, double& lo, double& hi);

// The bounds of the points c + q · rot(−phi) · d / |d| for d = P − c, P in
// `dest`, q in [q0, q1] (a negative q lies on the opposite side) and phi in
// [phi0, phi1], grown by a pixel for the bilinear neighbours.
Rect radialSourceBounds(double cx, double cy, const Rect& dest, double q0, double q1, double phi0 = 0,
                        double phi1 = 0);
// The bounds of the points c + q · (cos a, sin a) for q in [q0, q1] and a in
// [a0, a1] (a1 − a0 < 2π), grown by a pixel for the bilinear neighbours.
Rect sectorBounds(double cx, double cy, double q0, double q1, double a0, double a1);

// The input over `extent` sampled bilinearly at the source points that
// rows(x, y, count, points) writes for the pixel centres (x + i, y).
template <class Rows, class Roi>
Image warpRows(const char* name, const Image& input, const Rect& extent, Rows rows, Roi roi)
{
    const WarpKernel kernel(name, [rows](const WarpKernelSpan& span) {
        rows(span.x, span.y, span.count, span.sourcePoints);
    });
    return kernel.apply(extent, Sampler(input), [roi](int, const Rect& dest) {
        return isInfiniteRect(dest) ? infiniteRect() : roi(dest);
    });
}

// The same at map(P) for each pixel centre P.
template <class Map, class Roi>
Image warp(const char* name, const Image& input, const Rect& extent, Map map, Roi roi)
{
    return warpRows(
        name, input, extent,
        [map](double x, double y, int count, double* p) {
            for (int i = 0; i < count; ++i, p += 2) {
                const Point s = map(x + i, y);
                p[0] = s.x;
                p[1] = s.y;
            }
        },
        roi);
}

} // namespace ci::distortion
