// CINoiseReduction: each pixel becomes the mean of itself and those of its 8
// neighbours whose luma (0.2125 R + 0.7154 G + 0.0721 B, unpremultiplied)
// differs from its own by less than "inputNoiseLevel"; the result is then
// sharpened as CISharpenLuminance does with "inputSharpness". The input is
// transparent outside its extent; the output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionFilter.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image noiseReductionOutput(const FilterInputs& in)
{
    Image image = in.image("inputImage");
    const double level = in.number("inputNoiseLevel");
    const double sharpness = in.number("inputSharpness");
    if (level > 0)
        image = applyRegionConvolution("CINoiseReduction", image, 1, 0,
            [level](const ConstFloatPixelRegion& source, const FloatPixelRegion& destination, SourceEdges) {
                noiseReductionMean(source, destination, level);
            });
    if (sharpness == 0)
        return image;
    return Filter::filterWithName("CISharpenLuminance", {{"inputImage", image}, {"inputSharpness", sharpness}})
        ->outputImage();
}

} // namespace

void registerNoiseReductionFilter()
{
    static const FilterDescription description{
        .name = "CINoiseReduction",
        .displayName = "Noise Reduction",
        .categories = {"CICategoryBlur", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputNoiseLevel", "CIAttributeTypeScalar", 0.02, 0.0, 0.1),
                   numberInput("inputSharpness", "CIAttributeTypeScalar", 0.4, 0.0, 2.0)},
    };
    registerFilterFunction(description, noiseReductionOutput);
}

} // namespace ci
