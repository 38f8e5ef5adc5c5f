/*
 * Works out which source pixels a distortion can read for a given output rectangle, and runs row
 * loops either directly or over several threads. For radial mappings the rectangle is reduced to a
 * span of directions, turned by the mapping's angles and then boxed as a ring sector, with the
 * full disc's box as the fallback. Tiled second images get their own rectangle, folded back into
 * one tile.
 */
#include "ci/DistortionMaps.h"

#include "ci/ImageNode.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <numbers>

namespace ci::distortion {

RadiusRange radiusRange(double cx, double cy, const Rect& rect)
{
    // Clamping the centre into the rectangle gives its nearest point, so a centre inside yields 0.
    // The farthest point is a corner, found per axis: from (0, 0), x 3 to 6 and y 4 to 8 give 5
    // and 10.
    const double x0 = rect.origin.x, x1 = x0 + rect.size.width;
    const double y0 = rect.origin.y, y1 = y0 + rect.size.height;
    const double nx = std::clamp(cx, x0, x1) - cx, ny = std::clamp(cy, y0, y1) - cy;
    const double fx = std::max(std::abs(x0 - cx), std::abs(x1 - cx));
    const double fy = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
    return {std::sqrt(nx * nx + ny * ny), std::sqrt(fx * fx + fy * fy)};
}

bool angleSpan(double cx, double cy, const Rect& rect, double& lo, double& hi)
{
    constexpr double pi = std::numbers::pi;
    const double x0 = rect.origin.x, x1 = x0 + rect.size.width;
    const double y0 = rect.origin.y, y1 = y0 + rect.size.height;
    // lo and hi stay unwritten on this path, so callers must test the result before using them.
    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
        return false;
    // Corners measured from the middle's direction: the span is under π.
    const double mid = std::atan2((y0 + y1) / 2 - cy, (x0 + x1) / 2 - cx);
    double low = 0, high = 0;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) {
            double delta = std::atan2(y - cy, x - cx) - mid;
            // Brings the difference into a half turn either way, since atan2 jumps at ±π: with mid
            // = 3 and a corner at −3, −6 becomes about 0.28. The resulting lo and hi may therefore
            // pass ±π, but stay in order.
            delta -= 2 * pi * std::round(delta / (2 * pi));
            low = std::min(low, delta), high = std::max(high, delta);
        }
    lo = mid + low, hi = mid + high;
    return true;
}

Rect radialSourceBounds(double cx, double cy, const Rect& dest, double q0, double q1, double phi0, double phi1)
{
    constexpr double pi = std::numbers::pi;
    const double reach = std::max(std::abs(q0), std::abs(q1));
    const Rect whole = outsetRect(Rect(cx - reach, cy - reach, 2 * reach, 2 * reach), 1, 1);
    // Seen from a centre inside the rectangle, or with sources across the
    // centre, every direction occurs.
    double lo = 0, hi = 0;
    if (q0 < 0 || !angleSpan(cx, cy, dest, lo, hi))
        return whole;
    // A source direction is the destination's minus phi, so the largest phi sets the low end and
    // the smallest the high end.
    const double a0 = lo - std::max(phi0, phi1), a1 = hi - std::min(phi0, phi1);
    if (a1 - a0 >= 2 * pi)
        return whole;
    return sectorBounds(cx, cy, q0, q1, a0, a1);
}

Rect sectorBounds(double cx, double cy, double q0, double q1, double a0, double a1)
{
    constexpr double pi = std::numbers::pi;
    double bx0 = cx, bx1 = cx, by0 = cy, by1 = cy;
    // The first point replaces the starting box, so the centre is not counted in unless the sector
    // reaches it.
    bool first = true;
    const auto add = [&](double q, double a) {
        const double px = cx + q * std::cos(a), py = cy + q * std::sin(a);
        if (first)
            bx0 = bx1 = px, by0 = by1 = py, first = false;
        bx0 = std::min(bx0, px), bx1 = std::max(bx1, px), by0 = std::min(by0, py), by1 = std::max(by1, py);
    };
    for (const double q : {q0, q1})
        for (const double a : {a0, a1})
            add(q, a);
    // The outer arc's extremes where it crosses an axis.
    for (double k = std::ceil(a0 / (pi / 2)); k * (pi / 2) <= a1; ++k)
        add(std::max(q0, q1), k * (pi / 2));
    return outsetRect(Rect(bx0, by0, bx1 - bx0, by1 - by0), 1, 1);
}

void forRowBands(const KernelOutput& out, bool spread, const std::function<void(int y0, int y1)>& rows)
{
    forRowBands(out.region, spread, rows);
}

void forRowBands(const PixelRect& region, bool spread, const std::function<void(int y0, int y1)>& rows)
{
    if (region.isEmpty())
        return;
    if (!spread) {
        rows(region.y, region.maxY());
        return;
    }
    // Bands may run at the same time, so the callback must write only to its own rows; the call
    // returns once all have finished.
    tbb::parallel_for(tbb::blocked_range<int>(region.y, region.maxY(), 16),
                      [&](const tbb::blocked_range<int>& band) { rows(band.begin(), band.end()); });
}

bool heldAsBytes(const Image& image)
{
    if (image.isNull() || image.node()->pixelExtent().isEmpty())
        return false;
    const std::uint8_t* bytes = nullptr;
    std::ptrdiff_t stride = 0;
    PixelFormat format = PixelFormat::RGBA8;
    // Pixels of any size but four bytes are refused, even when a view exists.
    return image.node()->viewBytes(image.node()->pixelExtent(), &bytes, &stride, &format)
        && bytesPerPixel(format) == 4;
}

Rect tiledSourceRect(const PixelRect& tile, double ox, double oy, const Rect& dest)
{
    const PixelRect touched = pixelsTouchedBy(dest);
    const auto span = [](int first, int count, double origin, int tileFirst, int tileCount, double& start, double& size) {
        const long long index = (long long)std::floor(first - origin);
        // The second modulo keeps negative positions in range: −3 in a tile of 10 gives 7. Three
        // pixels then fit exactly, while five would wrap and take the whole width.
        const int offset = int(((index % tileCount) + tileCount) % tileCount);
        if (offset + count <= tileCount)
            start = tileFirst + offset, size = count;
        else
            start = tileFirst, size = tileCount;
    };
    Rect r;
    span(touched.x, touched.width, ox, tile.x, tile.width, r.origin.x, r.size.width);
    span(touched.y, touched.height, oy, tile.y, tile.height, r.origin.y, r.size.height);
    return r;
}

} // namespace ci::distortion
