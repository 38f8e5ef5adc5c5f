// CIEdges: per premultiplied colour channel, the Sobel gradient magnitude
// √(gx² + gy²) of the 3 × 3 neighbourhood times k = "inputIntensity",
// clamped to 0 to 1; opaque over the input's extent. The input's edge
// pixels repeat outward, so its border is no edge.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

#include <algorithm>
#include <cmath>

namespace ci {
namespace {

void sobel(const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, float k)
{
    for (int y = destination.y; y < destination.y + destination.height; ++y) {
        const float* below = source.pixelAt(destination.x - 1, y - 1);
        const float* at = source.pixelAt(destination.x - 1, y);
        const float* above = source.pixelAt(destination.x - 1, y + 1);
        float* out = destination.pixelAt(destination.x, y);
        for (int x = 0; x < destination.width; ++x, below += 4, at += 4, above += 4, out += 4) {
            for (int c = 0; c < 3; ++c) {
                const float gx = (below[8 + c] + 2 * at[8 + c] + above[8 + c]) - (below[c] + 2 * at[c] + above[c]);
                const float gy = (above[c] + 2 * above[4 + c] + above[8 + c]) - (below[c] + 2 * below[4 + c] + below[8 + c]);
                out[c] = std::min(k * std::sqrt(gx * gx + gy * gy), 1.0f);
            }
            out[3] = 1;
        }
    }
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
