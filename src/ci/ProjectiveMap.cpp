/*
 * Builds 3 × 3 projective matrices, stored row by row, between the unit square and a
 * quadrilateral. toUnitSquareFrom refuses unsuitable corners, builds the forward map with
 * fromUnitSquareTo, inverts it and settles its sign. A determinant that is zero or not finite
 * gives no map, so callers must test the result.
 */
#include "ci/ProjectiveMap.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

// Leaves out each corner in turn and requires the other three not to be nearly in line. The limit
// grows with the square of the size, so scale does not matter: at size 100 a cross product up to
// 0.00001 fails.
bool isProperQuad(const Point p[4])
{
    double size = 0;
    for (int i = 0; i < 4; ++i)
        size = std::max({size, std::abs(p[i].x - p[0].x), std::abs(p[i].y - p[0].y)});
    if (!(size > 0) || !std::isfinite(size))
        return false;
    for (int skip = 0; skip < 4; ++skip) {
        Point q[3];
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != skip)
                q[n++] = p[i];
        const double cross = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
        if (std::abs(cross) <= 1e-9 * size * size)
            return false;
    }
    return true;
}

} // namespace

// Corners 0 to 3 are the images of (0,0), (1,0), (1,1) and (0,1). For a parallelogram sx and sy
// are 0, so g and h vanish and the map is affine.
std::optional<ProjectiveMap> ProjectiveMap::fromUnitSquareTo(const Point p[4])
{
    const double sx = p[0].x - p[1].x + p[2].x - p[3].x;
    const double sy = p[0].y - p[1].y + p[2].y - p[3].y;
    const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x;
    const double dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    return ProjectiveMap{{p[1].x - p[0].x + g * p[1].x, p[3].x - p[0].x + h * p[3].x, p[0].x,
                          p[1].y - p[0].y + g * p[1].y, p[3].y - p[0].y + h * p[3].y, p[0].y, g, h, 1}};
}

// The adjugate divided by the determinant; c0 to c2 are the first row's cofactors and serve both.
std::optional<ProjectiveMap> ProjectiveMap::inverted() const
{
    const double c0 = m[4] * m[8] - m[5] * m[7], c1 = m[5] * m[6] - m[3] * m[8], c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    const double k = 1 / det;
    return ProjectiveMap{{c0 * k, (m[2] * m[7] - m[1] * m[8]) * k, (m[1] * m[5] - m[2] * m[4]) * k,
                          c1 * k, (m[0] * m[8] - m[2] * m[6]) * k, (m[2] * m[3] - m[0] * m[5]) * k,
                          c2 * k, (m[1] * m[6] - m[0] * m[7]) * k, (m[0] * m[4] - m[1] * m[3]) * k}};
}

std::optional<ProjectiveMap> ProjectiveMap::toUnitSquareFrom(const Point quad[4])
{
    if (!isProperQuad(quad))
        return std::nullopt;
    const std::optional<ProjectiveMap> forward = fromUnitSquareTo(quad);
    std::optional<ProjectiveMap> backward = forward ? forward->inverted() : std::nullopt;
    if (!backward)
        return std::nullopt;
    // The scale of the inverse is free: w is made positive inside.
    const double cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    const double cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4;
    if (backward->w(cx, cy) < 0)
        for (double& v : backward->m)
            v = -v;
    return backward;
}

} // namespace ci
