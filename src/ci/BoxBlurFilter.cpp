// CIBoxBlur: the mean over a square of side 2 × "inputRadius" + 1 pixels
// (a fractional radius weighs the outermost row and column by its
// fraction). The output reaches the radius, rounded up, past the input; the
// input is transparent outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

Image boxBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    double radius = in.number("inputRadius");
    if (!(radius > 0))
        return input;
    radius = std::min(radius, maximumBlurRadius);
    const int reach = boxBlurReach(radius);
    return applyRegionConvolution("CIBoxBlur", input, reach, reach,
        [radius](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            boxBlur(source, destination, radius);
        });
}

} // namespace

void registerBoxBlurFilter()
{
    static const FilterDescription description{
        .name = "CIBoxBlur",
        .displayName = "Box Blur",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 10.0, 1.0, 100.0)},
    };
    registerFilterFunction(description, boxBlurOutput);
}

} // namespace ci
