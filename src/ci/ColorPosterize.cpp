// CIColorPosterize: each unpremultiplied channel c becomes
// min(1, floor(c × n) / (n − 1)), n = "inputLevels" as given (fractional
// levels too); alpha kept. At one level or fewer the steps would divide by
// zero or turn negative, so n is at least 2.

#include "ci/AdjustmentRows.h"
#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

Image colorPosterizeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const float levels = float(in.number("inputLevels"));
    const float n = levels > 1 ? levels : 2.0f;
    const ColorKernel kernel("CIColorPosterize", 1, [n](const ColorKernelSpan& span) {
        posterizeRow(span.inputs[0], span.output, span.count, n);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerColorPosterizeFilter()
{
    static const FilterDescription description{
        .name = "CIColorPosterize",
        .displayName = "Color Posterize",
        .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryStillImage", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputLevels", "CIAttributeTypeScalar", 6.0, 1.0, 300.0, 2.0, 30.0)},
    };
    registerFilterFunction(description, colorPosterizeOutput);
}

} // namespace ci
