#pragma once

// ci::Value: what a filter input holds. A number, a ci::Vector, a ci::Color,
// a ci::Image, an affine transform, a string, a filter (shared, for filters
// that run another one, such as a compositing filter), or nothing.
//
//   filter->setValue(12.0, "inputRadius");
//   filter->setValue(image, "inputImage");
//   double r = filter->valueForKey("inputRadius").toNumber();

#include "ci/Color.h"
#include "ci/Geometry.h"
#include "ci/Image.h"
#include "ci/Vector.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <variant>

namespace ci {

class Filter;

class Value {
public:
    enum class Kind { None, Number, Vector, Color, Image, Transform, String, Filter };

    Value() = default;
    // Every arithmetic type is a number (booleans 0 and 1).
    template <class Number, std::enable_if_t<std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool>, int> = 0>
    Value(Number number) : value_(double(number)) {}
    Value(bool flag) : value_(flag ? 1.0 : 0.0) {}
    Value(const ci::Vector& vector) : value_(vector) {}
    Value(const ci::Color& color) : value_(color) {}
    Value(const ci::Image& image) : value_(image) {}
    Value(const AffineTransform& transform) : value_(transform) {}
    Value(const QString& string) : value_(string) {}
    Value(const char* string) : value_(QString::fromUtf8(string)) {}
    // Any filter class; a null pointer is nothing.
    template <class FilterClass, std::enable_if_t<std::is_base_of_v<ci::Filter, FilterClass>, int> = 0>
    Value(std::shared_ptr<FilterClass> filter)
    {
        if (filter)
            value_ = std::shared_ptr<ci::Filter>(std::move(filter));
    }

    Kind kind() const { return Kind(value_.index()); }
    // Nothing, or a null image.
    bool isNull() const;

    bool isNumber() const { return kind() == Kind::Number; }
    // Numbers as they are; anything else gives `fallback`.
    double toNumber(double fallback = 0) const;
    bool toBool() const { return toNumber() != 0; }
    // A vector as it is, a number as a vector of one; anything else: empty.
    ci::Vector toVector() const;
    // A colour as it is; a vector of 3 or 4 as r, g, b (, a); else clear.
    ci::Color toColor() const;
    ci::Image toImage() const;
    // A transform as it is, a vector of six as a, b, c, d, tx, ty; else identity.
    AffineTransform toTransform() const;
    QString toString() const;
    std::shared_ptr<ci::Filter> toFilter() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, double, ci::Vector, ci::Color, ci::Image, AffineTransform, QString,
                 std::shared_ptr<ci::Filter>>
        value_;
};

} // namespace ci
