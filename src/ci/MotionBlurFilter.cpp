// CIMotionBlur: the mean of linear samples at unit spacing along a segment
// of length 2 × "inputRadius" centred on the pixel, at "inputAngle" radians
// (0 along +x, counter-clockwise, y up); the end samples weigh the radius's
// fraction. The output reaches past the input by the segment; the input is
// transparent outside its extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ci {
namespace {

Image motionBlurOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double radius = std::min(in.number("inputRadius"), maximumBlurRadius);
    const double angle = in.number("inputAngle");
    if (!(radius > 0))
        return input;
    const PixelReach reach = motionBlurReach(radius, angle);
    return applyRegionConvolution("CIMotionBlur", input, outsetRect(input.extent(), reach.x, reach.y),
        [reach](int, const Rect& rect) { return outsetRect(rect, reach.x, reach.y); },
        [radius, angle](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            motionBlur(source, destination, radius, angle);
        });
}

} // namespace

void registerMotionBlurFilter()
{
    static const FilterDescription description{
        .name = "CIMotionBlur",
        .displayName = "Motion Blur",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 20.0, 0.0, 100.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, -std::numbers::pi, std::numbers::pi)},
    };
    registerFilterFunction(description, motionBlurOutput);
}

} // namespace ci
