// CIEdges: per premultiplied colour channel, the Sobel gradient magnitude
// √(gx² + gy²) of the 3 × 3 neighbourhood times k = "inputIntensity",
// clamped to 0 to 1; opaque over the input's extent. The input's edge
// pixels repeat outward, so its border is no edge.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"
#include "ci/LineOverlayRows.h"

#include <algorithm>

namespace ci {
namespace {

void sobel(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, float k)
{
    for (int y = destination.y; y < destination.y + destination.height; ++y)
        sobelRow(source.pixelAt(destination.x - 1, y - 1), source.pixelAt(destination.x - 1, y),
                 source.pixelAt(destination.x - 1, y + 1), k, destination.pixelAt(destination.x, y),
                 std::size_t(destination.width));
}

Image edgesOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const float intensity = float(std::clamp(in.number("inputIntensity"), 0.0, 10.0));
    const Image edges = applyRegionConvolution("CIEdges", input.imageByClampingToExtent(), 1, 0,
        [intensity](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
            sobel(source, destination, intensity);
        });
    return edges.imageByCroppingToRect(input.extent());
}

} // namespace

void registerEdgesFilter()
{
    static const FilterDescription description{
        .name = "CIEdges",
        .displayName = "Edges",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputIntensity", "CIAttributeTypeScalar", 1.0, 0.0, 10.0)},
    };
    registerFilterFunction(description, edgesOutput);
}

} // namespace ci
