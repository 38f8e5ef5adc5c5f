#pragma once

// The transitions' geometry in double precision: where a point lies in a
// sweeping band, a flash, a ring or a curl at a time t (0 to 1). The filters
// run these in their kernels; the tests and the benchmark build their
// references from the same functions. Each filter's own file states how it
// mixes the source, the target and its colours with them.

#include "ci/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace ci::transition {

inline constexpr double pi = std::numbers::pi;

// A unit direction at an angle, counter-clockwise from +x.
struct Direction {
    double c = 1;
    double s = 0;
    static Direction at(double angle) { return {std::cos(angle), std::sin(angle)}; }
    double along(double x, double y) const { return x * c + y * s; }
    double across(double x, double y) const { return y * c - x * s; }
};

// The lowest and highest x·c + y·s over a rectangle's corners.
struct Span {
    double low = 0;
    double high = 0;
    double length() const { return high - low; }
};

inline Span spanAlong(const Rect& r, Direction d)
{
    const double x0 = r.origin.x, x1 = x0 + r.size.width, y0 = r.origin.y, y1 = y0 + r.size.height;
    const double a = d.along(x0, y0), b = d.along(x1, y0), e = d.along(x0, y1), f = d.along(x1, y1);
    return {std::min({a, b, e, f}), std::max({a, b, e, f})};
}

// The farthest a rectangle's corners lie from a point (1 when that is 0).
inline double farthestCorner(const Rect& r, double cx, double cy)
{
    const double dx = std::max(std::abs(r.origin.x - cx), std::abs(r.origin.x + r.size.width - cx));
    const double dy = std::max(std::abs(r.origin.y - cy), std::abs(r.origin.y + r.size.height - cy));
    const double d = std::sqrt(dx * dx + dy * dy);
    return d > 0 ? d : 1;
}

// How much of a pixel at (x, y) a rectangle covers, with a one-pixel ramp at
// its edges: 1 at every pixel centre inside, 0 half a pixel outside.
inline double inside(const Rect& r, double x, double y)
{
    const auto edge = [](double v, double low, double high) {
        return std::clamp(v - low + 0.5, 0.0, 1.0) * std::clamp(high - v + 0.5, 0.0, 1.0);
    };
    return edge(x, r.origin.x, r.origin.x + r.size.width) * edge(y, r.origin.y, r.origin.y + r.size.height);
}

// Copy machine and swipe: a band of `width` (kept to at least 0.001) moving
// along the direction. Its front f = low + t · (length + width) lies at the
// extent's low end at t = 0, and the band [f − width, f] has left past the
// high end at t = 1. behind() is u = (f − p) / width kept to 0 to 1, p the
// point's projection: 0 ahead of the band, 1 behind it.
struct SweepBand {
    Direction d;
    double front = 0;
    double width = 1;

    static SweepBand at(const Rect& extent, double angle, double width, double t)
    {
        const Direction d = Direction::at(angle);
        const Span span = spanAlong(extent, d);
        const double w = std::max(width, 0.001);
        return {d, span.low + t * (span.length() + w), w};
    }
    double behind(double x, double y) const { return std::clamp((front - d.along(x, y)) / width, 0.0, 1.0); }
};

// Flash: a light grows from the centre with striations and fills the extent
// at the fade threshold, then fades while the target replaces the source.
//   before the threshold (t ≤ T): fade m = 0, growth g = t / T (0 when T = 0);
//     light L = clamp(4 (ρ − q), 0, 1), q = r / D, D the farthest extent
//     corner from the centre, ρ = 1.25 g (1 + maxRadius · σ(φ)),
//     σ(φ) = strength · ((1 + cos 12φ) / 2)^contrast, φ the point's direction;
//   after it: m = (t − T) / (1 − T), L = 1 − m; at t = 1: m = 1, L = 0.
// So at g = 1 every point of the extent is fully lit (ρ ≥ 1.25 ≥ q + 1/4).
struct Flash {
    double cx = 0, cy = 0, reach = 1;
    double maxRadius = 0, strength = 0, contrast = 1, threshold = 1;
    double t = 0;

    double fade() const
    {
        if (t >= 1)
            return 1;
        return t <= threshold ? 0 : (t - threshold) / (1 - threshold);
    }
    // Whether the light depends on the point (before the threshold).
    bool growing() const { return t < 1 && t <= threshold; }
    double growth() const { return threshold > 0 ? t / threshold : 0; }
    double light(double x, double y) const
    {
        if (t >= 1)
            return 0;
        if (!growing())
            return 1 - fade();
        const double dx = x - cx, dy = y - cy;
        const double q = std::sqrt(dx * dx + dy * dy) / reach;
        const double ray = std::pow(0.5 + 0.5 * std::cos(12 * std::atan2(dy, dx)), contrast);
        const double rho = 1.25 * growth() * (1 + maxRadius * strength * ray);
        return std::clamp(4 * (rho - q), 0.0, 1.0);
    }
};

// Flash::light with the same results, cheaper where the light is plainly 0 or
// 1: ρ rises with the striation's base b = (1 + cos 12φ) / 2, so each band of
// q has a b below which the light is 0 and one above which it is 1, with
// margins far wider than the rounding of either path. b is found from the
// offset's twelfth power, without atan2, cos or pow; the points between the
// two, and any settings it cannot bound, take Flash::light.
class FlashShortcut {
public:
    explicit FlashShortcut(const Flash& flash) : flash_(flash)
    {
        const double a = 1.25 * flash.growth(), k = flash.maxRadius * flash.strength, c = flash.contrast;
        // ρ is kept small enough for its rounding to stay far inside the margin.
        if (!flash.growing() || !(a > 0) || !(k > 0) || !(a * (1 + k) <= 1e3) || !(c >= 1e-3) || !(c <= 1e3)
            || !(flash.reach > 0))
            return;
        // The base at which ρ reaches `target`: −infinity below every base, +infinity above.
        const auto baseFor = [&](double target) {
            const double ray = (target / a - 1) / k;
            if (ray <= 0)
                return -std::numeric_limits<double>::infinity();
            if (ray >= 1)
                return std::numeric_limits<double>::infinity();
            return std::pow(ray, 1 / c);
        };
        zeroBelow_.resize(kBands);
        oneFrom_.resize(kBands);
        for (int i = 0; i < kBands; ++i) {
            zeroBelow_[std::size_t(i)] = baseFor(i * kStep - kRho) - kBase;
            oneFrom_[std::size_t(i)] = baseFor((i + 1) * kStep + 0.25 + kRho) + kBase;
        }
    }

    double light(double x, double y) const
    {
        if (zeroBelow_.empty())
            return flash_.light(x, y);
        const double dx = x - flash_.cx, dy = y - flash_.cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        const double band = r / flash_.reach / kStep;
        if (!(band >= 0 && band < kBands))
            return flash_.light(x, y);
        const auto i = std::size_t(band);
        if (oneFrom_[i] == -std::numeric_limits<double>::infinity())
            return 1;
        if (zeroBelow_[i] == std::numeric_limits<double>::infinity())
            return 0;
        if (r > 0) {
            // cos 12φ as the real part of the unit offset's twelfth power.
            const double c1 = dx / r, s1 = dy / r;
            const double c2 = c1 * c1 - s1 * s1, s2 = 2 * c1 * s1;
            const double c4 = c2 * c2 - s2 * s2, s4 = 2 * c2 * s2;
            const double c8 = c4 * c4 - s4 * s4, s8 = 2 * c4 * s4;
            const double base = 0.5 + 0.5 * (c8 * c4 - s8 * s4);
            if (base < zeroBelow_[i])
                return 0;
            if (base >= oneFrom_[i])
                return 1;
        }
        return flash_.light(x, y);
    }

private:
    static constexpr int kBands = 1100;
    static constexpr double kStep = 1.0 / 1024; // in q, past the farthest corner
    static constexpr double kRho = 1e-9;        // ρ's margin, over its rounding
    static constexpr double kBase = 1e-9;       // the base's margin, over both paths' error
    Flash flash_;
    std::vector<double> zeroBelow_;
    std::vector<double> oneFrom_;
};

// Mod: elliptic rings about the centre, `radius` apart along the angle's
// direction and radius² / compression across it: ρ = √(u² + (v · compression
// / radius)²), (u, v) the offset from the centre along and across. In each
// ring, m = ρ mod radius, the target grows from the ring's middle:
//   cover = clamp(t (radius / 2 + 1) − |m − radius / 2|, 0, 1),
// and the ring's source is pressed towards its two edges: a point reads the
// source at ring offset m / (1 − t) on the inner side and radius − (radius −
// m) / (1 − t) on the outer (each kept to the middle), along its own ray.
struct ModRings {
    double cx = 0, cy = 0;
    Direction d;
    double radius = 1, squeeze = 1; // compression / radius
    double t = 0;

    double ring(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        const double u = d.along(dx, dy), v = d.across(dx, dy) * squeeze;
        return std::sqrt(u * u + v * v);
    }
    double cover(double rho) const
    {
        const double half = radius / 2;
        const double m = rho - std::floor(rho / radius) * radius;
        return std::clamp(t * (half + 1) - std::abs(m - half), 0.0, 1.0);
    }
    Point source(double x, double y) const
    {
        const double rho = ring(x, y);
        if (!(rho > 0) || t >= 1)
            return {x, y};
        const double half = radius / 2;
        const double base = std::floor(rho / radius) * radius;
        const double m = rho - base;
        const double from = m < half ? std::min(m / (1 - t), half) : std::max(radius - (radius - m) / (1 - t), half);
        const double k = (base + from) / rho;
        return {cx + (x - cx) * k, cy + (y - cy) * k};
    }
};

// Bars Swipe: bars of `width` across the direction (bar k holds the points
// whose projection across it lies in [k · width, (k + 1) · width)) slide
// along it: even bars by t (L + offset), odd ones by max(0, t (L + offset) −
// offset), L the length of the images' union along the direction. A point
// reads the source at P − shift · direction while that lies on the sheet
// (its projection at least the span's low end), with a one-pixel ramp:
//   weight = clamp(p − shift − low + 0.5, 0, 1); the target shows the rest.
struct BarsSwipe {
    Direction d;
    double width = 1, offset = 0, low = 0, length = 0;
    double t = 0;

    double shift(double x, double y) const
    {
        const long long bar = (long long)std::floor(d.across(x, y) / width);
        const double lead = t * (length + offset);
        return (bar & 1) ? std::max(0.0, lead - offset) : lead;
    }
    double weight(double x, double y, double shift) const
    {
        return std::clamp(d.along(x, y) - shift - low + 0.5, 0.0, 1.0);
    }
};

// Ripple: a ring of `width` whose front lies at t (D + width) from the
// centre, D the farthest extent corner: ahead of it the source, behind it
// the target. Inside, u = (front − r) / width runs 0 to 1 from the front;
// the point reads both images at the radius r − scale · sin²(πu) on its own
// ray and mixes them by u; the wave's slope is sin(2πu).
struct Ripple {
    double cx = 0, cy = 0, front = 0, width = 1, scale = 0;

    double across(double x, double y) const
    {
        const double dx = x - cx, dy = y - cy;
        return (front - std::sqrt(dx * dx + dy * dy)) / width;
    }
    Point source(double x, double y, double u) const
    {
        const double dx = x - cx, dy = y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (!(r > 0))
            return {x, y};
        const double w = std::sin(pi * u);
        const double k = (r - scale * w * w) / r;
        return {cx + dx * k, cy + dy * k};
    }
    static double slope(double u) { return std::sin(2 * pi * u); }
};

// Page curl: the sheet (the source within the extent) is lifted from the
// extent's high end along the direction and rolled over a cylinder of
// `radius` lying on the fold line p = f, f = high − t (length + radius).
// For a point at d = p − f (p its projection; the projection across is kept):
//   front side, underneath: d < 0 the flat sheet at the point itself;
//     0 ≤ d < radius the cylinder's lower half, read at f + radius · asin(d / radius);
//     beyond, no sheet;
//   back side, on top: d < 0 the sheet turned over, read at f + π radius − d;
//     0 ≤ d < radius the upper half, read at f + π radius − radius · asin(d / radius).
// A side is there as much as the point it reads lies inside the extent
// (inside()). At t = 1 the fold lies a radius before the low end: nothing is left.
struct PageCurl {
    Direction d;
    double fold = 0, radius = 1;

    static PageCurl at(const Rect& extent, double angle, double radius, double t)
    {
        const Direction d = Direction::at(angle);
        const Span span = spanAlong(extent, d);
        const double r = std::max(radius, 0.001);
        return {d, span.high - t * (span.length() + r), r};
    }
    double distance(double x, double y) const { return d.along(x, y) - fold; }
    // The point moved along the direction to projection p.
    Point at(double x, double y, double p) const
    {
        const double move = p - d.along(x, y);
        return {x + move * d.c, y + move * d.s};
    }
    // Front side: false where no sheet lies underneath.
    bool front(double x, double y, Point& read) const
    {
        const double dd = distance(x, y);
        if (dd < 0) {
            read = {x, y};
            return true;
        }
        if (dd >= radius)
            return false;
        read = at(x, y, fold + radius * std::asin(dd / radius));
        return true;
    }
    bool back(double x, double y, Point& read) const
    {
        const double dd = distance(x, y);
        if (dd >= radius)
            return false;
        read = at(x, y, dd < 0 ? fold + pi * radius - dd : fold + pi * radius - radius * std::asin(dd / radius));
        return true;
    }
};

// The shading images: a row across the middle of the image, read at
// x = left + (0.5 + 0.5 s) · width for a slope s in −1 to 1; its colour
// (unpremultiplied) times 2 multiplies the colour it shades, so mid grey
// leaves it and white doubles it (never past its alpha).
struct ShadingRow {
    double left = 0, width = 0, y = 0;
    bool flat = true;

    static ShadingRow of(const Rect& extent)
    {
        if (isEmptyExtent(extent) || isInfiniteRect(extent))
            return {0, 1, 0.5, isEmptyExtent(extent)};
        return {extent.origin.x, extent.size.width, extent.origin.y + extent.size.height / 2, false};
    }
    double x(double slope) const { return left + (0.5 + 0.5 * std::clamp(slope, -1.0, 1.0)) * width; }
    Rect readRect() const { return Rect(left - 1, y - 1, width + 2, 2); }
};

// ---- Colours, on premultiplied float RGBA ----

// out = a + (b − a) · u, channel by channel.
inline void mixPixels(const float* a, const float* b, float u, float* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = a[c] + (b[c] - a[c]) * u;
}

// The colour moved towards `color` (unpremultiplied) at the pixel's own
// alpha by k: rgb += k (color · a − rgb); alpha kept.
inline void tintPixel(float* p, const float* color, float k)
{
    for (int c = 0; c < 3; ++c)
        p[c] += k * (color[c] * p[3] - p[c]);
}

// A light of `color` screened over the pixel at its own alpha by k:
// rgb += k · color · (a − rgb); alpha kept.
inline void screenPixel(float* p, const float* color, float k)
{
    for (int c = 0; c < 3; ++c)
        p[c] += k * color[c] * (p[3] - p[c]);
}

// The shading factor of a shading sample (premultiplied): 2 × its colour
// unpremultiplied; a transparent sample leaves the colour as it is.
inline void shadingFactor(const float sample[4], float factor[3])
{
    for (int c = 0; c < 3; ++c)
        factor[c] = sample[3] > 0 ? 2 * sample[c] / sample[3] : 1.0f;
}

// `top` over `under` (source over), its alpha kept to the larger of the two:
// a sheet seen through a fold of itself is no more opaque than the sheet.
inline void overKeepingAlpha(const float* top, float weight, float* under)
{
    const float a = top[3] * weight;
    const float most = std::max(a, under[3]);
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = top[c] * weight + under[c] * (1 - a);
    const float scale = out[3] > most && out[3] > 0 ? most / out[3] : 1.0f;
    for (int c = 0; c < 4; ++c)
        under[c] = out[c] * scale;
}

// rgb × factor, kept to the pixel's alpha.
inline void shadePixel(float* p, const float factor[3])
{
    for (int c = 0; c < 3; ++c)
        p[c] = std::min(p[c] * factor[c], p[3]);
}

} // namespace ci::transition
