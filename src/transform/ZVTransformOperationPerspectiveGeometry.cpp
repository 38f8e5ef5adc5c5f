// How a drag reshapes the box of the skew, distort and perspective
// transforms. Every case starts again from the box at the press, so the
// side a corner slides along may change during one drag; nothing here
// refuses a crossed or concave box, which the preview decides about.

#include "transform/ZVTransformOperationPerspectiveGroup.h"

#include <cmath>

namespace perspective_geometry {

namespace {

constexpr double kFlat = 0.0001;

int placeMod(int place) { return ((place % 8) + 8) % 8; }

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

// The perpendicular distance from q to the line through P with slope s and
// intercept c; the numerator in single precision.
double slopeDistance(Point q, double s, double c)
{
    return double(std::fabs(float(s * q.x - q.y + c))) / std::sqrt(s * s + 1);
}

// The side's two corners and the midpoints around them, after the corners
// moved: E the corner before A, F the one after B.
Points withSide(const Points& T, qint64 kind, Point A2, Point B2)
{
    const auto [a, b] = sideOfKind(kind);
    Points L = T;
    L[a] = A2;
    L[b] = B2;
    L[placeMod(a + 1)] = midpoint(A2, B2);
    L[placeMod(a - 1)] = midpoint(T[placeMod(a - 2)], A2);
    L[placeMod(b + 1)] = midpoint(B2, T[placeMod(b + 2)]);
    return L;
}

void centreOnDiagonal(Points& L) { L[8] = midpoint(L[0], L[4]); }

} // namespace

Point footOnLine(Point q, Point G, Point H)
{
    if (std::abs(G.x - H.x) < kFlat)
        return {G.x, q.y};
    if (std::abs(G.y - H.y) < kFlat)
        return {q.x, G.y};
    const double s = (H.y - G.y) / (H.x - G.x);
    const double c = G.y - s * G.x;
    const double n = -1 / s;
    const double x = (q.y - n * q.x - c) / (s - n);
    return {x, s * x + c};
}

std::pair<int, int> sideOfKind(qint64 kind)
{
    const int side = kind >= 8 ? int(kind - 8) : int(kind - 1) / 2;
    const int a = 2 * side;
    return {a, placeMod(a + 2)};
}

Points moved(const Points& T, Point delta)
{
    Points L = T;
    for (Point& p : L)
        p = plus(p, delta);
    return L;
}

Points distortCorner(const Points& L, int k, Point q)
{
    Points out = L;
    out[k] = q;
    out[placeMod(k - 1)] = midpoint(L[placeMod(k - 2)], q);
    out[placeMod(k + 1)] = midpoint(q, L[placeMod(k + 2)]);
    return out;
}

Points distortSide(const Points& T, qint64 kind, Point delta)
{
    const auto [a, b] = sideOfKind(kind);
    const Point A2 = plus(T[a], delta), B2 = plus(T[b], delta);
    Points L = withSide(T, kind, A2, B2);
    L[8] = midpoint(A2, T[placeMod(b + 2)]);
    return L;
}

Points slideSide(const Points& T, qint64 kind, Point q, Point distanceToA)
{
    const auto [a, b] = sideOfKind(kind);
    const Point A2 = plus(footOnLine(q, T[a], T[b]), distanceToA);
    const Point B2 = plus(A2, {T[b].x - T[a].x, T[b].y - T[a].y});
    Points L = withSide(T, kind, A2, B2);
    centreOnDiagonal(L);
    return L;
}

int slidingNeighbour(const Points& T, int k, Point q, Point* landing)
{
    const Point C = T[k], U = T[placeMod(k - 2)], V = T[placeMod(k + 2)];
    double distPrev = 0;
    if (std::abs(U.x - C.x) < kFlat)
        distPrev = std::abs(C.x - q.x);
    else if (std::abs(U.y - C.y) < kFlat)
        distPrev = std::abs(C.y - q.y);
    else {
        const double s = (C.y - U.y) / (C.x - U.x);
        distPrev = slopeDistance(q, s, U.y - s * U.x);
    }
    // Towards the next corner the horizontal case comes first.
    double distNext = 0;
    if (std::abs(C.y - V.y) < kFlat)
        distNext = std::abs(C.y - q.y);
    else if (std::abs(C.x - V.x) < kFlat)
        distNext = std::abs(C.x - q.x);
    else {
        const double s = (V.y - C.y) / (V.x - C.x);
        distNext = slopeDistance(q, s, C.y - s * C.x);
    }
    // A tie goes towards the previous corner.
    if (distPrev > distNext) {
        if (std::abs(C.y - V.y) < kFlat)
            *landing = {q.x, C.y};
        else if (std::abs(C.x - V.x) < kFlat)
            *landing = {C.x, q.y};
        else
            *landing = footOnLine(q, C, V);
        return placeMod(k + 2);
    }
    *landing = footOnLine(q, C, U);
    return placeMod(k - 2);
}

Points skewCorner(const Points& T, int k, Point q)
{
    Point C2;
    slidingNeighbour(T, k, q, &C2);
    Points L = T;
    L[k] = C2;
    L[placeMod(k - 1)] = midpoint(T[placeMod(k - 2)], C2);
    L[placeMod(k + 1)] = midpoint(C2, T[placeMod(k + 2)]);
    centreOnDiagonal(L);
    return L;
}

Points perspectiveCorner(const Points& T, int k, Point q)
{
    Point C2;
    const int X = slidingNeighbour(T, k, q, &C2);
    const bool towardsNext = X == placeMod(k + 2);
    const int Y = placeMod(towardsNext ? k - 2 : k + 2);
    const int O = placeMod(k + 4);
    const Point M = T[placeMod(towardsNext ? k + 1 : k - 1)];
    // The neighbour mirrors the corner about the side's midpoint.
    const Point X2{2 * M.x - C2.x, 2 * M.y - C2.y};
    Points L = T;
    L[k] = C2;
    L[X] = X2;
    L[placeMod(towardsNext ? k - 1 : k + 1)] = midpoint(C2, T[Y]);
    L[placeMod(towardsNext ? k + 3 : k + 5)] = midpoint(X2, T[O]);
    centreOnDiagonal(L);
    return L;
}

} // namespace perspective_geometry

// The three transforms.

namespace {

using platform::Point;
namespace geometry = perspective_geometry;

bool isCorner(qint64 kind) { return kind >= 0 && kind <= 6 && kind % 2 == 0; }
bool isSide(qint64 kind) { return (kind >= 1 && kind <= 7 && kind % 2 == 1) || (kind >= 8 && kind <= 11); }

} // namespace

bool ZVTransformOperationPerspectiveGroup::dragSlidingBox(Point p, quint32 modifiers, CornerGeometry corner)
{
    const qint64 kind = transformType();
    const Points T = copyControliPointsOfType(1);
    if (kind == kWholeBoxDrag)
        dragWholeBox(p, modifiers);
    else if (isCorner(kind))
        storeLiveBox(corner(T, int(kind), basePointOf(p, false)));
    else if (isSide(kind))
        storeLiveBox(geometry::slideSide(T, kind, basePointOf(p, false), perspectiveDistanceToA()));
    return true;
}

bool ZVTransformOperationSkew::_processMouseDragAtLocalPoint(Point p, quint32 modifiers)
{
    return dragSlidingBox(p, modifiers, &geometry::skewCorner);
}

bool ZVTransformOperationPerspective::_processMouseDragAtLocalPoint(Point p, quint32 modifiers)
{
    return dragSlidingBox(p, modifiers, &geometry::perspectiveCorner);
}

bool ZVTransformOperationDistort::_processMouseDragAtLocalPoint(Point p, quint32 modifiers)
{
    const qint64 kind = transformType();
    if (kind == kWholeBoxDrag) {
        dragWholeBox(p, modifiers);
    } else if (isCorner(kind)) {
        storeLiveBox(geometry::distortCorner(copyControliPointsOfType(2), int(kind), basePointOf(p, false)));
    } else if (isSide(kind)) {
        // Shift has no effect on a side.
        const Point down = mouseDownPoint();
        const double zoom = viewZoom();
        storeLiveBox(geometry::distortSide(copyControliPointsOfType(1), kind,
                                           {(p.x - down.x) / zoom, (p.y - down.y) / zoom}));
    }
    return true;
}
