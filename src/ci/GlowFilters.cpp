/*
 * Holds the steps a glow filter shares around a blur that its caller makes: the caller takes the
 * amounts, stops early if they change nothing, then hands input and blur to the mix.
 */
#include "ci/GlowFilters.h"

#include "ci/ConvolutionKernels.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {

FilterDescription glowDescription(const QString& name, const QString& displayName)
{
    return {
        .name = name,
        .displayName = displayName,
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 10.0, 0.0, 100.0),
                   numberInput("inputIntensity", "CIAttributeTypeScalar", 0.5, 0.0, 1.0)},
    };
}

GlowAmounts glowAmounts(const FilterInputs& in)
{
    // Only the upper bounds are applied here; a zero or negative value passes through for
    // changesNothing() to catch.
    return {std::min(in.number("inputRadius"), 100.0), float(std::min(in.number("inputIntensity"), 1.0))};
}

Image applyGlow(const QString& kernelName, const Image& input, const Image& blurred, float intensity,
                bool brightens, const Rect& extent)
{
    const float sign = brightens ? 1.0f : -1.0f;
    const ColorKernel glow(kernelName, 2, [k = intensity, sign](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        const float* blur = span.inputs[1];
        // One formula serves both directions: with sign -1, k 0.5 and input 0.8, a blur of 0.6
        // gives 0.7, while a blur of 0.9 leaves 0.8.
        for (int i = 0; i < span.count * 4; ++i)
            span.output[i] = in[i] + sign * k * std::max(0.0f, sign * (blur[i] - in[i]));
        convolution::clampPremultiplied(span.output, std::size_t(span.count) * 4);
    });
    // The order here must match the span.inputs indices above.
    return glow.apply(extent, {input, blurred});
}

} // namespace ci
