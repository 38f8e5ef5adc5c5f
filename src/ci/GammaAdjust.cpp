// CIGammaAdjust: each unpremultiplied colour channel c becomes c^power;
// alpha is kept. Channels at or below 0 stay 0. A negative power would send
// dark colour to infinity, so powers below 0 are taken as 0.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

Image gammaAdjustOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const float power = float(std::max(in.number("inputPower"), 0.0));
    if (power == 1)
        return input;
    const ColorKernel kernel("CIGammaAdjust", 1, [power](const ColorKernelSpan& span) {
        gammaRow(span.inputs[0], span.output, span.count, power);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerGammaAdjustFilter()
{
    static const FilterDescription description{
        .name = "CIGammaAdjust",
        .displayName = "Gamma Adjust",
        .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputPower", "CIAttributeTypeScalar", 1.0, 0.0, 4.0, 0.25, 4.0)},
    };
    registerFilterFunction(description, gammaAdjustOutput);
}

} // namespace ci
