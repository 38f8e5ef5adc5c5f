#pragma once

// A projective map of the plane: x' = (m0 x + m1 y + m2) / w,
// y' = (m3 x + m4 y + m5) / w, w = m6 x + m7 y + m8.

#include "ci/Geometry.h"

#include <array>
#include <optional>

namespace ci {

struct ProjectiveMap {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    // The unit square's corners (0, 0), (1, 0), (1, 1), (0, 1) onto quad[0..3];
    // nothing when the corners make no map.
    static std::optional<ProjectiveMap> fromUnitSquareTo(const Point quad[4]);
    std::optional<ProjectiveMap> inverted() const;
    // The inverse of fromUnitSquareTo, scaled so that w is positive inside
    // the quadrilateral; nothing when three of its corners lie on one line
    // (against its size) or a coordinate is not finite.
    static std::optional<ProjectiveMap> toUnitSquareFrom(const Point quad[4]);
    double w(double x, double y) const { return m[6] * x + m[7] * y + m[8]; }
    Point apply(double x, double y) const
    {
        const double k = 1 / w(x, y);
        return {(m[0] * x + m[1] * y + m[2]) * k, (m[3] * x + m[4] * y + m[5]) * k};
    }
};

} // namespace ci
