#pragma once

// A vector of numbers, as filters take them for positions, offsets,
// rectangles (x, y, width, height) and colour-matrix rows.
//
//   ci::Vector centre(150, 150);
//   ci::Vector rectangle = ci::Vector::fromRect(ci::Rect(0, 0, 10, 20));
//   double w = rectangle.Z();          // components past count() read as 0

#include "ci/Geometry.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace ci {

class Vector {
public:
    Vector() = default;
    explicit Vector(double x) : values_{x} {}
    Vector(double x, double y) : values_{x, y} {}
    Vector(double x, double y, double z) : values_{x, y, z} {}
    Vector(double x, double y, double z, double w) : values_{x, y, z, w} {}
    static Vector withValues(const double* values, int count)
    {
        return Vector(std::vector<double>(values, values + (count > 0 ? count : 0)));
    }
    static Vector withValues(std::initializer_list<double> values)
    {
        return Vector(std::vector<double>(values));
    }
    static Vector fromPoint(const Point& p) { return {p.x, p.y}; }
    static Vector fromRect(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
    // a, b, c, d, tx, ty.
    static Vector fromTransform(const AffineTransform& t) { return withValues({t.a, t.b, t.c, t.d, t.tx, t.ty}); }

    // The numbers of a text such as "10 20 30 40" or "[10 20]", separated by
    // blanks; reading stops at the first word that is not a number.
    static Vector fromString(const QString& text);

    int count() const { return int(values_.size()); }
    double valueAtIndex(int index) const { return index >= 0 && index < count() ? values_[size_t(index)] : 0.0; }
    double X() const { return valueAtIndex(0); }
    double Y() const { return valueAtIndex(1); }
    double Z() const { return valueAtIndex(2); }
    double W() const { return valueAtIndex(3); }

    Point toPoint() const { return {X(), Y()}; }
    Rect toRect() const { return {X(), Y(), Z(), W()}; }
    AffineTransform toTransform() const
    {
        return {valueAtIndex(0), valueAtIndex(1), valueAtIndex(2), valueAtIndex(3), valueAtIndex(4), valueAtIndex(5)};
    }
    // "[x y z w]", as Core Image writes vectors.
    QString stringRepresentation() const;

    friend bool operator==(const Vector&, const Vector&) = default;

private:
    explicit Vector(std::vector<double> values) : values_(std::move(values)) {}
    std::vector<double> values_;
};

} // namespace ci
