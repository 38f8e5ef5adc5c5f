#pragma once

// Rectangles and transforms in Core Image space: image pixels, origin bottom
// left, y up. Pixel (i, j) covers [i, i + 1) x [j, j + 1); its centre is
// (i + 0.5, j + 0.5).
//
// An extent may be infinite (`infiniteRect()`: constant colours, clamped
// images) or null (`nullRect()`: the empty image, the intersection of two
// rectangles that do not meet). Use `intersectRects` and `uniteRects` here
// rather than the platform's functions when either side may be infinite or
// null: they keep those two apart from the zero rectangle.
//
//   ci::Rect r = ci::intersectRects(image.extent(), ci::Rect(0, 0, 10, 10));
//   if (ci::isNullRect(r)) ...
//   ci::AffineTransform t = ci::AffineTransform::translation(3, 4).scaledBy(2, 2);

#include "platform/Geometry.h"

#include <cmath>
#include <limits>

namespace ci {

using platform::Point;
using platform::Rect;
using platform::Size;

// Whole pixels in Core Image space (y up): what a kernel writes or reads.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    Rect toRect() const { return {double(x), double(y), double(width), double(height)}; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline constexpr double infiniteOrigin = -std::numeric_limits<double>::max() / 2;
inline constexpr double infiniteSize = std::numeric_limits<double>::max();

inline Rect infiniteRect() { return {infiniteOrigin, infiniteOrigin, infiniteSize, infiniteSize}; }
inline Rect nullRect()
{
    return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0};
}

// Infinite along at least one axis (a clamped band is infinite sideways).
inline bool isInfiniteRect(const Rect& r)
{
    return r.size.width >= infiniteSize / 4 || r.size.height >= infiniteSize / 4;
}
inline bool isNullRect(const Rect& r) { return std::isinf(r.origin.x) && r.origin.x > 0; }
// Null, or without area.
inline bool isEmptyExtent(const Rect& r) { return isNullRect(r) || !(r.size.width > 0 && r.size.height > 0); }

// The overlap; null when the two do not overlap or either is null.
Rect intersectRects(const Rect& a, const Rect& b);
// The bounding rectangle; a null operand is ignored; infinite absorbs.
Rect uniteRects(const Rect& a, const Rect& b);
// Grown (or shrunk, for negative amounts) on every side; infinite and null stay so.
Rect outsetRect(const Rect& r, double dx, double dy);
// The whole pixels touched by r (outward); empty for an empty or null rectangle.
// An infinite r is not representable: callers intersect it with a finite one first.
PixelRect pixelsTouchedBy(const Rect& r);
// The pixels whose centres lie inside r (the rule for fractional render bounds).
PixelRect pixelsCentredIn(const Rect& r);

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    // This transform followed by `then`.
    AffineTransform concatenated(const AffineTransform& then) const;
    AffineTransform translatedBy(double x, double y) const { return concatenated(translation(x, y)); }
    AffineTransform scaledBy(double sx, double sy) const { return concatenated(scale(sx, sy)); }
    AffineTransform rotatedBy(double radians) const { return concatenated(rotation(radians)); }
    // The inverse; identity and *ok = false when the matrix is singular.
    AffineTransform inverted(bool* ok = nullptr) const;

    bool isIdentity() const { return *this == AffineTransform(); }
    bool isTranslationOnly() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    double determinant() const { return a * d - b * c; }

    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle; null stays null, infinite stays infinite.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace ci
