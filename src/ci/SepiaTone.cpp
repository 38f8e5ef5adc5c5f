// CISepiaTone: on unpremultiplied colour c, the sepia matrix's result
// S·c (rows 0.393 0.769 0.189, 0.349 0.686 0.168, 0.272 0.534 0.131), each
// channel clamped to 0 to 1, mixed with c: c + intensity × (S·c − c). Alpha
// is kept.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

Image sepiaToneOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const float intensity = float(in.number("inputIntensity"));
    if (intensity == 0)
        return input;
    const ColorKernel kernel("CISepiaTone", 1, [intensity](const ColorKernelSpan& span) {
        sepiaRow(span.inputs[0], span.output, span.count, intensity);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerSepiaToneFilter()
{
    static const FilterDescription description{
        .name = "CISepiaTone",
        .displayName = "Sepia Tone",
        .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputIntensity", "CIAttributeTypeScalar", 1.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, sepiaToneOutput);
}

} // namespace ci
