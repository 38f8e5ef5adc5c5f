// ZVBrightnessAndContrastFilter: each unpremultiplied colour channel x to
// clamp((x − 0.5) × inputContrast + 0.5 + inputBrightness, 0, 1); alpha kept.
// A colour kernel, so it fuses with the clamp a chain puts after it.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace {

ci::Image brightnessAndContrastOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const float brightness = float(in.number("inputBrightness"));
    const float contrast = float(in.number("inputContrast"));
    const ci::ColorKernel kernel("zvBandC", 1, [brightness, contrast](const ci::ColorKernelSpan& span) {
        adjustments::brightnessContrastRow(span.inputs[0], span.output, span.count, brightness, contrast);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVBrightnessAndContrastFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVBrightnessAndContrastFilter",
        .displayName = "ZVBrightnessAndContrastFilter",
        .categories = adjustmentsFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredNumberInput("inputBrightness"),
                   requiredNumberInput("inputContrast")},
    };
    ci::registerFilterFunction(description, brightnessAndContrastOutput);
}
