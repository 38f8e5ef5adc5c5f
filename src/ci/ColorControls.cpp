// CIColorControls: unpremultiplied colour mixed with the grey of its luma by
// the saturation (extrapolating above 1), then (c − 0.5) × contrast + 0.5,
// then + brightness; alpha kept. All three are one colour matrix.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/ColorMatrixKernel.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image colorControlsOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double saturation = in.number("inputSaturation");
    const double brightness = in.number("inputBrightness");
    const double contrast = in.number("inputContrast");
    // At the neutral values the matrix would be the identity, so the input goes back without a
    // kernel.
    if (saturation == 1 && brightness == 0 && contrast == 1)
        return input;
    const double luma[3] = {kLumaRed, kLumaGreen, kLumaBlue};
    double rgb[3][3];
    // Each row is contrast × ((1 − s) × luma weights + s × identity). Saturation 0 makes all three
    // rows equal, hence grey. Saturation 2 at contrast 1 gives the red row 1.7875, −0.7154,
    // −0.0721, which still sums to 1, so greys stay as they are.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rgb[row][column] = contrast * ((1 - saturation) * luma[column] + (row == column ? saturation : 0.0));
    // The constants of (c − 0.5) × contrast + 0.5 + brightness, gathered. Contrast 2 and
    // brightness 0.1 give 0.5 × (−1) + 0.1 = −0.4, so 0.5 maps to 2 × 0.5 − 0.4 = 0.6.
    const double shift = 0.5 * (1 - contrast) + brightness;
    const double bias[3] = {shift, shift, shift};
    return applyColorMatrix("CIColorControls", colourOnlyMatrix(rgb, bias), input, input.extent());
}

} // namespace

void registerColorControlsFilter()
{
    static const FilterDescription description{
        .name = "CIColorControls",
        .displayName = "Color Controls",
        .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputSaturation", "CIAttributeTypeScalar", 1.0, 0.0, 2.0),
                   numberInput("inputBrightness", "CIAttributeTypeScalar", 0.0, -1.0, 1.0),
                   numberInput("inputContrast", "CIAttributeTypeScalar", 1.0, 0.25, 4.0)},
    };
    registerFilterFunction(description, colorControlsOutput);
}

} // namespace ci
