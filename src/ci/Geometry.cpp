/*
 * Combines rectangles, rounds them to whole pixels and moves them through affine transforms. Two
 * special cases run through all of it: the null rectangle stands for nothing, and a side of at
 * least infiniteSize / 4 counts as unbounded, judged separately for each axis. Unbounded sides are
 * written back as the fixed constants instead of computed values, so repeated operations do not
 * wear them down to large finite sizes.
 */
#include "ci/Geometry.h"

#include <algorithm>

namespace ci {
namespace {

// Whole-pixel rectangles stay within ±2^29 so their sizes fit an int; an
// infinite extent is cut there (far beyond any image the editor holds).
constexpr double pixelLimit = double(1 << 29);

// The edges must already be whole numbers, since the casts would cut fractions off. After the
// clamp a side is at most 2^30. Edges that meet or cross give the empty rectangle.
PixelRect pixelRectFromEdges(double x0, double y0, double x1, double y1)
{
    x0 = std::clamp(x0, -pixelLimit, pixelLimit);
    y0 = std::clamp(y0, -pixelLimit, pixelLimit);
    x1 = std::clamp(x1, -pixelLimit, pixelLimit);
    y1 = std::clamp(y1, -pixelLimit, pixelLimit);
    if (!(x1 > x0 && y1 > y0))
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

} // namespace

// Rectangles that only share an edge have no area in common and give the null rectangle; 0 to 10
// and 5 to 20 give 5 to 10.
Rect intersectRects(const Rect& a, const Rect& b)
{
    if (isNullRect(a) || isNullRect(b))
        return nullRect();
    const double x0 = std::max(minX(a), minX(b));
    const double y0 = std::max(minY(a), minY(b));
    const double x1 = std::min(maxX(a), maxX(b));
    const double y1 = std::min(maxY(a), maxY(b));
    if (!(x1 > x0 && y1 > y0))
        return nullRect();
    // An axis stays unbounded only if it is so in both; one finite side is enough to bound the
    // result.
    const bool infiniteX = a.size.width >= infiniteSize / 4 && b.size.width >= infiniteSize / 4;
    const bool infiniteY = a.size.height >= infiniteSize / 4 && b.size.height >= infiniteSize / 4;
    return {infiniteX ? infiniteOrigin : x0, infiniteY ? infiniteOrigin : y0, infiniteX ? infiniteSize : x1 - x0,
            infiniteY ? infiniteSize : y1 - y0};
}

// The bounding box of both, including any gap: 0 to 10 and 20 to 30 give 0 to 30. A null operand
// is skipped so that its coordinates cannot stretch the box, and one unbounded side makes that
// axis unbounded.
Rect uniteRects(const Rect& a, const Rect& b)
{
    if (isNullRect(a))
        return b;
    if (isNullRect(b))
        return a;
    const bool infiniteX = a.size.width >= infiniteSize / 4 || b.size.width >= infiniteSize / 4;
    const bool infiniteY = a.size.height >= infiniteSize / 4 || b.size.height >= infiniteSize / 4;
    const double x0 = std::min(minX(a), minX(b));
    const double y0 = std::min(minY(a), minY(b));
    const double x1 = std::max(maxX(a), maxX(b));
    const double y1 = std::max(maxY(a), maxY(b));
    return {infiniteX ? infiniteOrigin : x0, infiniteY ? infiniteOrigin : y0, infiniteX ? infiniteSize : x1 - x0,
            infiniteY ? infiniteSize : y1 - y0};
}

// Grows each finite side at both ends: 0 to 10 with dx = 3 becomes −3 to 13. Negative amounts
// shrink, and a side that reaches 0, as with dx = −5 here, gives the null rectangle.
Rect outsetRect(const Rect& r, double dx, double dy)
{
    if (isNullRect(r))
        return r;
    Rect out = r;
    if (r.size.width < infiniteSize / 4) {
        out.origin.x -= dx;
        out.size.width += 2 * dx;
    }
    if (r.size.height < infiniteSize / 4) {
        out.origin.y -= dy;
        out.size.height += 2 * dy;
    }
    if (!(out.size.width > 0 && out.size.height > 0))
        return nullRect();
    return out;
}

// Rounds outwards, so a partly covered pixel counts: 0.2 to 2.1 gives pixels 0, 1 and 2.
PixelRect pixelsTouchedBy(const Rect& r)
{
    if (isEmptyExtent(r))
        return {};
    const bool infiniteX = r.size.width >= infiniteSize / 4;
    const bool infiniteY = r.size.height >= infiniteSize / 4;
    return pixelRectFromEdges(infiniteX ? -pixelLimit : std::floor(minX(r)), infiniteY ? -pixelLimit : std::floor(minY(r)),
                              infiniteX ? pixelLimit : std::ceil(maxX(r)), infiniteY ? pixelLimit : std::ceil(maxY(r)));
}

PixelRect pixelsCentredIn(const Rect& r)
{
    if (isEmptyExtent(r))
        return {};
    const bool infiniteX = r.size.width >= infiniteSize / 4;
    const bool infiniteY = r.size.height >= infiniteSize / 4;
    // Pixel i is inside when minX <= i + 0.5 < maxX.
    return pixelRectFromEdges(infiniteX ? -pixelLimit : std::ceil(minX(r) - 0.5),
                              infiniteY ? -pixelLimit : std::ceil(minY(r) - 0.5),
                              infiniteX ? pixelLimit : std::ceil(maxX(r) - 0.5),
                              infiniteY ? pixelLimit : std::ceil(maxY(r) - 0.5));
}

// A positive angle turns the x axis towards the y axis: at 90 degrees (1, 0) goes to (0, 1).
AffineTransform AffineTransform::rotation(double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// Applies this transform first and t second, so order matters: a move by 10 followed by a scale of
// 2 has tx = 20, the reverse order tx = 10.
AffineTransform AffineTransform::concatenated(const AffineTransform& t) const
{
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// A transform that flattens the plane has no inverse; it yields a default transform with *ok
// false. Callers that pass no ok cannot tell this from a real result.
AffineTransform AffineTransform::inverted(bool* ok) const
{
    const double det = determinant();
    if (det == 0 || !std::isfinite(det)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The old translation is sent through the inverted linear part and negated: for 2x + 10 the
    // inverse is 0.5x − 5.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const
{
    if (isNullRect(r))
        return r;
    if (isInfiniteRect(r)) {
        // A pure translation or axis scale keeps a band a band; anything else fills the plane.
        if (b == 0 && c == 0 && a != 0 && d != 0) {
            Rect out = infiniteRect();
            // Only the finite axis of a band is transformed; the unbounded one keeps its
            // constants. With d = −2 and ty = 0, a band from y = 0 to 10 becomes −20 to 0, so the
            // ends must be sorted again.
            if (r.size.width < infiniteSize / 4) {
                const double x0 = a * minX(r) + tx;
                const double x1 = a * maxX(r) + tx;
                out.origin.x = std::min(x0, x1);
                out.size.width = std::abs(x1 - x0);
            }
            if (r.size.height < infiniteSize / 4) {
                const double y0 = d * minY(r) + ty;
                const double y1 = d * maxY(r) + ty;
                out.origin.y = std::min(y0, y1);
                out.size.height = std::abs(y1 - y0);
            }
            return out;
        }
        return infiniteRect();
    }
    // An affine map takes its extremes at the corners, so their bounding box holds the whole image
    // of the rectangle. It can be larger than that image: a square of side 2 turned by 45 degrees
    // gets a box of side 2.83.
    const Point corners[4] = {apply(Point{minX(r), minY(r)}), apply(Point{maxX(r), minY(r)}),
                              apply(Point{minX(r), maxY(r)}), apply(Point{maxX(r), maxY(r)})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // A transform that flattens the rectangle to a line or a point leaves no area, hence null.
    if (!(x1 > x0 && y1 > y0))
        return nullRect();
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace ci
