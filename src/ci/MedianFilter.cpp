// CIMedianFilter: the 3 × 3 median of each channel of the premultiplied
// pixels, which keeps colour within alpha. The input is transparent outside
// its extent; the output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image medianOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    return applyRegionConvolution("CIMedianFilter", input, 1, 0,
        [](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            medianFilter(source, destination);
        });
}

} // namespace

void registerMedianFilter()
{
    static const FilterDescription description{
        .name = "CIMedianFilter",
        .displayName = "Blur Median",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage")},
    };
    registerFilterFunction(description, medianOutput);
}

} // namespace ci
