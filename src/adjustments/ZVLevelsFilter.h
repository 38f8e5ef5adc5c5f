#pragma once

// ZVLevelsFilter ("levels"): the Levels palette's tone map of black, grey
// and white points on the 0 to 1 scale, passed as four vectors:
//
//   const LevelsVectors v = levelsVectors(black, gray, white);
//   auto levels = ci::Filter::filterWithName("ZVLevelsFilter", v.inputs());
//
// Per unpremultiplied colour component p: the line linear.x + linear.y p,
// plus, for each of midtone, dark and light, the bump
// delta(u) = 1 − (3 + 2u) u² (0 for u < −1) of u = (p − v.x) scaled by v.y
// left of the centre and v.z right of it, weighted by v.w. Alpha kept; no
// clamp (the chain's clamp follows).

#include "ci/Filter.h"

#include <array>

struct LevelsVectors {
    std::array<float, 2> linear{};  // offset, slope
    std::array<float, 4> midtone{}; // centre, left scale, right scale, weight
    std::array<float, 4> dark{};    // the same, centred between black and grey
    std::array<float, 4> light{};   // the same, centred between grey and white

    // "linear", "midtone", "dark" and "light" as vectors.
    ci::ValueMap inputs() const;
};

// Each component worked out in double precision, stored as a float. The
// points need W − B, G − B and W − G apart from zero, as the slider keeps them.
LevelsVectors levelsVectors(double black, double gray, double white);
