#pragma once

// ZV_CIF_LRotate: an image turned counter-clockwise about the origin by
// "inputAngle" degrees: the nearest whole quarter turn exactly, then the
// residual (at most 45°) as three shears sampled through the Lanczos table.
// The shear sums are not clamped.

#include "ci/Filter.h"
#include "ci/Image.h"

class ZV_CIF_LRotate final : public ci::Filter {
public:
    ZV_CIF_LRotate() : Filter(description()) {}
    static const ci::FilterDescription& description();

    ci::Image outputImage() const override;

    // The shared table as an image (512 × 2, 16-bit RGBA) over its bytes.
    static ci::Image lanczosTable();
    // The shear kernel's region of interest: the whole table for inputs 1 and
    // up; for the source, the destination mapped by x' = x + X·y, y' = y + Y·x
    // and widened by 4 along x when X is not 0, along y otherwise.
    static ci::Rect regionOf(int samplerIndex, const ci::Rect& destRect, const ci::Vector& shear);
    // One pass along `direction` ((1, 0) or (0, 1)) with `shear`; its domain is
    // the input's sheared forward and widened by 4 along the pass's axis.
    static ci::Image shearPass(const ci::Image& input, const ci::Vector& direction, const ci::Vector& shear);
};
