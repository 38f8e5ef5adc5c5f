// CILineOverlay: CINoiseReduction with "inputNRNoiseLevel" and
// "inputNRSharpness", then CIEdges with "inputEdgeIntensity" k; from the
// edges' luma e (0.2125 R + 0.7154 G + 0.0721 B), black with alpha
// clamp((e − "inputThreshold") × "inputContrast", 0, 1) times the input's
// alpha, over the input's extent. The input's edge pixels repeat outward,
// so its border draws no line. CIEdges keeps its intensity to 10; past it
// the colours are scaled by k / 10 first, the Sobel sums being linear.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/LineOverlayRows.h"

#include <algorithm>

namespace ci {
namespace {

constexpr double kEdgesMaximumIntensity = 10;

Image scaledColours(const Image& image, float factor)
{
    const ColorKernel kernel("CILineOverlayScale", 1, [factor](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        for (int i = 0; i < span.count; ++i, in += 4) {
            float* o = span.output + 4 * i;
            o[0] = in[0] * factor, o[1] = in[1] * factor, o[2] = in[2] * factor, o[3] = in[3];
        }
    });
    return kernel.apply(image.extent(), {image});
}

Image lineOverlayOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double intensity = std::max(in.number("inputEdgeIntensity"), 0.0);
    const float threshold = float(in.number("inputThreshold"));
    const float contrast = float(std::max(in.number("inputContrast"), 0.0));
    Image smooth = Filter::filterWithName("CINoiseReduction", {{"inputImage", input.imageByClampingToExtent()},
                                                               {"inputNoiseLevel", in.number("inputNRNoiseLevel")},
                                                               {"inputSharpness", in.number("inputNRSharpness")}})
                       ->outputImage()
                       .imageByCroppingToRect(input.extent());
    if (intensity > kEdgesMaximumIntensity)
        smooth = scaledColours(smooth, float(intensity / kEdgesMaximumIntensity));
    const Image edges = Filter::filterWithName("CIEdges", {{"inputImage", smooth},
                                                           {"inputIntensity", std::min(intensity, kEdgesMaximumIntensity)}})
                            ->outputImage();
    const ColorKernel lines("CILineOverlay", 2, [threshold, contrast](const ColorKernelSpan& span) {
        // The edges are opaque: their luma needs no division. In double
        // precision, so that white edges make exactly 1.
        lineOverlayRow(span.inputs[0], span.inputs[1], threshold, contrast, span.output, std::size_t(span.count));
    });
    return lines.apply(input.extent(), {edges, input});
}

} // namespace

void registerLineOverlayFilter()
{
    static const FilterDescription description{
        .name = "CILineOverlay",
        .displayName = "Line Overlay",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputNRNoiseLevel", "CIAttributeTypeScalar", 0.07, 0.0, 0.1),
                   numberInput("inputNRSharpness", "CIAttributeTypeScalar", 0.71, 0.0, 2.0),
                   numberInput("inputEdgeIntensity", "CIAttributeTypeScalar", 1.0, 0.0, 200.0),
                   numberInput("inputThreshold", "CIAttributeTypeScalar", 0.1, 0.0, 1.0),
                   numberInput("inputContrast", "CIAttributeTypeScalar", 50.0, 0.25, 200.0)},
    };
    registerFilterFunction(description, lineOverlayOutput);
}

} // namespace ci
