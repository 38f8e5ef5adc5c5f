// CICheapBlur: a small blur priced for painting, standing in for repeated
// downsample-and-smooth passes. "inputSampling" is the spacing of one pass
// and "inputPasses" how many are made; the passes add up to one Gaussian of
// standard deviation sampling × √passes (2.1 pixels at 1.5 and 2). The
// output reaches 3 sigma past the input; the input is transparent outside
// its extent.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

#include <cmath>

namespace ci {
namespace {

Image cheapBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double sampling = in.number("inputSampling");
    const double passes = in.number("inputPasses");
    if (!(sampling > 0) || !(passes > 0))
        return input;
    return Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", input}, {"inputRadius", sampling * std::sqrt(passes)}})->outputImage();
}

} // namespace

void registerCheapBlurFilter()
{
    static const FilterDescription description{
        .name = "CICheapBlur",
        .displayName = "Cheap Blur",
        // The painting tools' own: in no category a Filters submenu lists.
        .categories = {"CICategoryStillImage", "CICategoryVideo"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputSampling", "CIAttributeTypeDistance", 1.5, 0.0, 10.0),
                   numberInput("inputPasses", "CIAttributeTypeCount", 2.0, 0.0, 10.0)},
    };
    registerFilterFunction(description, cheapBlurOutput);
}

} // namespace ci
