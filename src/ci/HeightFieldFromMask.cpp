// CIHeightFieldFromMask: the mask T = 1 where the luma
// L = 0.2125 R + 0.7154 G + 0.0721 B of the unpremultiplied colour exceeds
// 0.5, else 0 (and 0 outside the input); the height G_{r/2}(T), the engine's
// Gaussian of σ = "inputRadius" / 2, grey and opaque over the input's
// extent. A radius of 0 or less gives T.

#include "ci/BuiltInFilters.h"
#include "ci/Convolution.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

Image heightFieldOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double radius = std::min(in.number("inputRadius"), 300.0);
    const ColorKernel threshold("CIHeightFieldMask", 1, [](const ColorKernelSpan& span) {
        const float* p = span.inputs[0];
        for (int i = 0; i < span.count; ++i, p += 4) {
            const float t = unpremultipliedLuma(p) > 0.5 ? 1.0f : 0.0f;
            float* o = span.output + 4 * i;
            o[0] = o[1] = o[2] = t;
            o[3] = 1;
        }
    });
    const Image mask = threshold.apply(input.extent(), {input});
    if (!(radius > 0))
        return mask;
    const Image blurred = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", mask}, {"inputRadius", radius / 2}})->outputImage();
    // The blur's alpha falls off past the input; the height is its grey alone.
    const ColorKernel height("CIHeightFieldFromMask", 1, [](const ColorKernelSpan& span) {
        const float* p = span.inputs[0];
        for (int i = 0; i < span.count; ++i, p += 4) {
            const float h = std::clamp(p[0], 0.0f, 1.0f);
            float* o = span.output + 4 * i;
            o[0] = o[1] = o[2] = h;
            o[3] = 1;
        }
    });
    return height.apply(input.extent(), {blurred});
}

} // namespace

void registerHeightFieldFromMaskFilter()
{
    static const FilterDescription description{
        .name = "CIHeightFieldFromMask",
        .displayName = "Height Field From Mask",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 10.0, 0.0, 300.0)},
    };
    registerFilterFunction(description, heightFieldOutput);
}

} // namespace ci
