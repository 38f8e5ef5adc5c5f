// CIGaussianBlur: "inputRadius" is the standard deviation, in pixels. The
// output reaches 3 sigma past the input on every side; the input is
// transparent outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

Image gaussianBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    double sigma = in.number("inputRadius");
    if (!(sigma > 0))
        return input;
    sigma = std::min(sigma, maximumBlurRadius);
    return applyRegionConvolution("CIGaussianBlur", input, gaussianBlurReach(sigma), 3 * sigma,
        [sigma](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges edges) {
            gaussianBlur(source, destination, sigma, edges);
        },
        gaussianRendersWholeAreas(input, sigma));
}

} // namespace

void registerGaussianBlurFilter()
{
    static const FilterDescription description{
        .name = "CIGaussianBlur",
        .displayName = "Gaussian Blur",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 10.0, 0.0, 100.0)},
    };
    registerFilterFunction(description, gaussianBlurOutput);
}

} // namespace ci
