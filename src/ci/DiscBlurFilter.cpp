// CIDiscBlur: the mean over a disc of radius r = "inputRadius", each pixel
// weighed by its coverage clamp(r + 0.5 − d, 0, 1), d the distance of its
// centre. The output reaches ⌈r⌉ past the input; the input is transparent
// outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>

namespace ci {
namespace {

Image discBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double radius = std::min(in.number("inputRadius"), maximumBlurRadius);
    if (!(radius > 0))
        return input;
    const int reach = discBlurReach(radius);
    return applyRegionConvolution("CIDiscBlur", input, reach, reach,
        [radius](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            discBlur(source, destination, radius);
        },
        // A large disc goes by Fourier transforms, whose tiles want the
        // whole region at once.
        rendersWholeAreas(input, reach));
}

} // namespace

void registerDiscBlurFilter()
{
    static const FilterDescription description{
        .name = "CIDiscBlur",
        .displayName = "Disc Blur",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 8.0, 0.0, 100.0)},
    };
    registerFilterFunction(description, discBlurOutput);
}

} // namespace ci
