// CIColorMonochrome: the luma L of the unpremultiplied colour overlaid with
// the colour C (2LC below L = 0.5, else 1 − 2(1 − L)(1 − C)), mixed with
// the input by "inputIntensity"; alpha kept. Black and white stay.

#include "ci/AdjustmentRows.h"
#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <array>

namespace ci {
namespace {

Image colorMonochromeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const float intensity = float(in.number("inputIntensity"));
    if (intensity == 0)
        return input;
    const Color c = in.value("inputColor").toColor();
    const std::array<float, 3> colour{float(c.red()), float(c.green()), float(c.blue())};
    const ColorKernel kernel("CIColorMonochrome", 1, [colour, intensity](const ColorKernelSpan& span) {
        monochromeRow(span.inputs[0], span.output, span.count, colour.data(), intensity);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerColorMonochromeFilter()
{
    static const FilterDescription description{
        .name = "CIColorMonochrome",
        .displayName = "Color Monochrome",
        .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   colorInput("inputColor", Color(0.6, 0.45, 0.3, 1.0), "CIAttributeTypeOpaqueColor"),
                   numberInput("inputIntensity", "CIAttributeTypeScalar", 1.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, colorMonochromeOutput);
}

} // namespace ci
