#pragma once

// Points, sizes and rectangles in doubles, origin plus size, with the
// rectangle functions the editor's model and views use. They behave as the
// classic desktop geometry functions do: an empty rectangle has a width or a
// height of zero or less; no y flip happens here.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    QPointF toQPointF() const { return {x, y}; }
    static Point fromQPointF(const QPointF& p) { return {p.x(), p.y()}; }
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
    QSizeF toQSizeF() const { return {width, height}; }
    static Size fromQSizeF(const QSizeF& s) { return {s.width(), s.height()}; }
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height)
        : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    friend bool operator==(const Rect&, const Rect&) = default;
    QRectF toQRectF() const { return {origin.x, origin.y, size.width, size.height}; }
    static Rect fromQRectF(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
};

inline constexpr Rect zeroRect{};

inline double minX(const Rect& r) { return r.origin.x; }
inline double minY(const Rect& r) { return r.origin.y; }
inline double maxX(const Rect& r) { return r.origin.x + r.size.width; }
inline double maxY(const Rect& r) { return r.origin.y + r.size.height; }
inline double midX(const Rect& r) { return r.origin.x + r.size.width / 2; }
inline double midY(const Rect& r) { return r.origin.y + r.size.height / 2; }
inline double width(const Rect& r) { return r.size.width; }
inline double height(const Rect& r) { return r.size.height; }

inline Rect makeRect(double x, double y, double w, double h) { return {x, y, w, h}; }

inline bool isEmptyRect(const Rect& r) { return !(r.size.width > 0 && r.size.height > 0); }

inline bool equalRects(const Rect& a, const Rect& b) { return a == b; }

// Outward to whole numbers; an empty rectangle becomes the zero rectangle.
inline Rect integralRect(const Rect& r)
{
    if (isEmptyRect(r))
        return zeroRect;
    const double x0 = std::floor(minX(r));
    const double y0 = std::floor(minY(r));
    const double x1 = std::ceil(maxX(r));
    const double y1 = std::ceil(maxY(r));
    return {x0, y0, x1 - x0, y1 - y0};
}

// The overlap, or the zero rectangle when the two do not overlap.
inline Rect intersectionRect(const Rect& a, const Rect& b)
{
    const double x0 = std::max(minX(a), minX(b));
    const double y0 = std::max(minY(a), minY(b));
    const double x1 = std::min(maxX(a), maxX(b));
    const double y1 = std::min(maxY(a), maxY(b));
    if (!(x1 > x0 && y1 > y0))
        return zeroRect;
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty operand is ignored; two empty operands give the zero rectangle.
inline Rect unionRect(const Rect& a, const Rect& b)
{
    const bool aEmpty = isEmptyRect(a);
    const bool bEmpty = isEmptyRect(b);
    if (aEmpty && bEmpty)
        return zeroRect;
    if (aEmpty)
        return b;
    if (bEmpty)
        return a;
    const double x0 = std::min(minX(a), minX(b));
    const double y0 = std::min(minY(a), minY(b));
    const double x1 = std::max(maxX(a), maxX(b));
    const double y1 = std::max(maxY(a), maxY(b));
    return {x0, y0, x1 - x0, y1 - y0};
}

inline bool intersectsRect(const Rect& a, const Rect& b)
{
    if (isEmptyRect(a) || isEmptyRect(b))
        return false;
    return maxX(a) > minX(b) && maxX(b) > minX(a) && maxY(a) > minY(b) && maxY(b) > minY(a);
}

// True when b lies wholly inside a; an empty b is never contained.
inline bool containsRect(const Rect& a, const Rect& b)
{
    return !isEmptyRect(b) && minX(a) <= minX(b) && minY(a) <= minY(b)
        && maxX(b) <= maxX(a) && maxY(b) <= maxY(a);
}

// Half-open: the minimum edges are inside, the maximum edges are not.
inline bool pointInRect(const Point& p, const Rect& r)
{
    return p.x >= minX(r) && p.x < maxX(r) && p.y >= minY(r) && p.y < maxY(r);
}

inline Rect insetRect(const Rect& r, double dx, double dy)
{
    return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

inline Rect offsetRect(const Rect& r, double dx, double dy)
{
    return {r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height};
}

enum class RectEdge { MinX, MinY, MaxX, MaxY };

// Cuts `amount` off the given edge into `slice`; the rest goes to `remainder`.
inline void divideRect(const Rect& r, Rect* slice, Rect* remainder, double amount, RectEdge edge)
{
    Rect s = r;
    Rect rest = r;
    if (isEmptyRect(r)) {
        s = rest = zeroRect;
    } else {
        switch (edge) {
        case RectEdge::MinX:
            amount = std::clamp(amount, 0.0, r.size.width);
            s.size.width = amount;
            rest.origin.x += amount;
            rest.size.width -= amount;
            break;
        case RectEdge::MaxX:
            amount = std::clamp(amount, 0.0, r.size.width);
            s.origin.x = maxX(r) - amount;
            s.size.width = amount;
            rest.size.width -= amount;
            break;
        case RectEdge::MinY:
            amount = std::clamp(amount, 0.0, r.size.height);
            s.size.height = amount;
            rest.origin.y += amount;
            rest.size.height -= amount;
            break;
        case RectEdge::MaxY:
            amount = std::clamp(amount, 0.0, r.size.height);
            s.origin.y = maxY(r) - amount;
            s.size.height = amount;
            rest.size.height -= amount;
            break;
        }
    }
    if (slice)
        *slice = s;
    if (remainder)
        *remainder = rest;
}

} // namespace platform
