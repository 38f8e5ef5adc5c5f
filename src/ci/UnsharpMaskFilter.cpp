// CIUnsharpMask: input + k × (input − CIGaussianBlur(input, σ = r)), with
// r = "inputRadius" and k = "inputIntensity", clamped to valid
// premultiplied colour. The output keeps the input's extent (outside it the
// difference is not positive and clamps to transparent).

#include "ci/BuiltInFilters.h"
#include "ci/ConvolutionKernels.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

Image unsharpMaskOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double radius = in.number("inputRadius");
    const double intensity = in.number("inputIntensity");
    if (!(radius > 0) || intensity == 0)
        return input;
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", input}, {"inputRadius", radius}})->outputImage();
    const ColorKernel unsharp("CIUnsharpMask", 2, [k = float(intensity)](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        const float* blur = span.inputs[1];
        for (int i = 0; i < span.count * 4; ++i)
            span.output[i] = in[i] + k * (in[i] - blur[i]);
        convolution::clampPremultiplied(span.output, std::size_t(span.count) * 4);
    });
    return unsharp.apply(input.extent(), {input, blurred});
}

} // namespace

void registerUnsharpMaskFilter()
{
    static const FilterDescription description{
        .name = "CIUnsharpMask",
        .displayName = "Unsharp Mask",
        .categories = {"CICategorySharpen", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 2.5, 0.0, 100.0),
                   numberInput("inputIntensity", "CIAttributeTypeScalar", 0.5, 0.0, 1.0)},
    };
    registerFilterFunction(description, unsharpMaskOutput);
}

} // namespace ci
