#pragma once

// A colour for filter inputs: red, green, blue, alpha in 0 to 1, not
// premultiplied, in the working colour space of the context that renders.
//
//   ci::Color red(1, 0, 0);               // alpha 1
//   auto px = red.premultiplied();        // {r·a, g·a, b·a, a} as kernels use it

#include <QString>

#include <array>

namespace ci {

class Color {
public:
    Color() = default;
    Color(double red, double green, double blue, double alpha = 1.0)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }

    // Premultiplied float RGBA, the engine's pixel layout.
    std::array<float, 4> premultiplied() const
    {
        const float a = float(alpha_);
        return {float(red_) * a, float(green_) * a, float(blue_) * a, a};
    }
    // "r g b a", as Core Image writes colours.
    QString stringRepresentation() const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 0;
};

} // namespace ci
