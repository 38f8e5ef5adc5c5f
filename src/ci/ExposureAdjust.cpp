// CIExposureAdjust: unpremultiplied colour times 2^EV; alpha kept.

#include "ci/BuiltInFilters.h"
#include "ci/ColorMatrixKernel.h"
#include "ci/Filter.h"

#include <cmath>

namespace ci {
namespace {

Image exposureAdjustOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    // A non-finite EV comes back as the declared default 0, so it takes the early return below.
    const double ev = in.number("inputEV");
    // A gain of 2^0 = 1 would change no colour, so the input itself is returned and no kernel is
    // added.
    if (ev == 0)
        return input;
    // EV 1 gives a gain of 2, EV -1 gives 0.5, EV -10 gives 1/1024.
    const double gain = std::exp2(ev);
    const double rgb[3][3] = {{gain, 0, 0}, {0, gain, 0}, {0, 0, gain}};
    const double bias[3] = {0, 0, 0};
    return applyColorMatrix("CIExposureAdjust", colourOnlyMatrix(rgb, bias), input, input.extent());
}

} // namespace

void registerExposureAdjustFilter()
{
    // Static because the registered factory keeps a reference to it.
    static const FilterDescription description{
        .name = "CIExposureAdjust",
        .displayName = "Exposure Adjust",
        .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputEV", "CIAttributeTypeScalar", 0.0, -10.0, 10.0)},
    };
    registerFilterFunction(description, exposureAdjustOutput);
}

} // namespace ci
