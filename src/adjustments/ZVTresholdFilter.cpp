// ZVTresholdFilter: white where the unpremultiplied luma 0.299 R + 0.587 G
// + 0.114 B reaches `threshold`, black below it; alpha kept, over the input's
// extent. A colour kernel, so it fuses with the clamp a chain puts after it.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace {

ci::Image thresholdOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const float threshold = float(in.number("threshold"));
    const ci::ColorKernel kernel("zvThreshold", 1, [threshold](const ci::ColorKernelSpan& span) {
        adjustments::thresholdRow(span.inputs[0], span.output, span.count, threshold);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVTresholdFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVTresholdFilter",
        .displayName = "Custom Thresh Filter",
        .categories = adjustmentsFilterCategories(),
        .inputs = {requiredNumberInput("threshold"), ci::imageInput("inputImage")},
    };
    ci::registerFilterFunction(description, thresholdOutput);
}
