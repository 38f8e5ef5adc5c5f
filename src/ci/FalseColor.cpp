// CIFalseColor: the luma L = 0.2125 R + 0.7154 G + 0.0721 B of the
// unpremultiplied colour, clamped to 0 to 1, picks a colour between the two:
// colour0 + L × (colour1 − colour0) on premultiplied colours, alpha
// included, times the input's alpha.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

Image falseColorOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const auto colour0 = in.value("inputColor0").toColor().premultiplied();
    const auto colour1 = in.value("inputColor1").toColor().premultiplied();
    const ColorKernel kernel("CIFalseColor", 1, [colour0, colour1](const ColorKernelSpan& span) {
        falseColorRow(span.inputs[0], span.output, span.count, colour0.data(), colour1.data());
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerFalseColorFilter()
{
    static const FilterDescription description{
        .name = "CIFalseColor",
        .displayName = "False Color",
        .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), colorInput("inputColor0", Color(0.3, 0, 0, 1)),
                   colorInput("inputColor1", Color(1, 0.9, 0.8, 1))},
    };
    registerFilterFunction(description, falseColorOutput);
}

} // namespace ci
