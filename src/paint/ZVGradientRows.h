#pragma once

// The gradient kernels a row at a time: what is constant for a render (the
// snapped line, each segment's end points and colours, the special cases) is
// worked out once, and the pixels of a row are evaluated a SIMD vector at a
// time. Every value is the per-pixel function's, but for the dither's noise
// (its sine may differ in the last bit) and, in the angle kernel, the
// arctangent's last bit.
//
//   const zvgradient::GradientRows rows(zvgradient::Kind::Linear, parameters);
//   rows.render(x, y, width, out); // pixels x ... x + width − 1 of row y

#include "paint/ZVGradientKernels.h"

#include <memory>

namespace zvgradient {

enum class Kind { Linear, Radial, Angular };

class GradientRows {
public:
    GradientRows(Kind kind, const ZVGradientParameters& parameters);

    // Premultiplied RGBA of `count` pixels from (x, y), evaluated at their
    // centres as the per-pixel function of the kind is.
    void render(int x, int y, int count, float* out) const;

    struct Setup;

private:
    std::shared_ptr<const Setup> m_setup;
};

} // namespace zvgradient
