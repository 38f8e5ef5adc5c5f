// CIHueAdjust: the hue rotation matrix of the Filter Effects hueRotate
// operation on unpremultiplied colour, "inputAngle" in radians; alpha kept.

#include "ci/BuiltInFilters.h"
#include "ci/ColorMatrixKernel.h"
#include "ci/Filter.h"

#include <cmath>
#include <numbers>

namespace ci {
namespace {

Image hueAdjustOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double angle = in.number("inputAngle");
    // At angle 0 the matrix below comes out as the identity (first row 0.213 + 0.787 = 1, then 0
    // and 0), so the input is returned without a kernel. Other full turns still go through the
    // matrix.
    if (angle == 0)
        return input;
    const double c = std::cos(angle), s = std::sin(angle);
    // Each row sums to 1 at any angle, because its cosine terms cancel and so do its sine terms;
    // this keeps greys unchanged, so an edited coefficient needs a matching change in its row. At
    // π/2 the first row is {0, 0, 1}. Some coefficients turn negative, and nothing here clamps the
    // result.
    const double rgb[3][3] = {
        {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928},
        {0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283},
        {0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072},
    };
    const double bias[3] = {0, 0, 0};
    return applyColorMatrix("CIHueAdjust", colourOnlyMatrix(rgb, bias), input, input.extent());
}

} // namespace

void registerHueAdjustFilter()
{
    static const FilterDescription description{
        .name = "CIHueAdjust",
        .displayName = "Hue Adjust",
        .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, -std::numbers::pi, std::numbers::pi)},
    };
    registerFilterFunction(description, hueAdjustOutput);
}

} // namespace ci
