// CIDissolveTransition: (1 − t) × source + t × target per premultiplied
// pixel, t = "inputTime" clamped to 0 to 1, over the union of the two
// extents (each image transparent outside its own).

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"

#include <algorithm>

namespace ci {
namespace {

Image dissolveTransitionOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const float t = float(std::clamp(in.number("inputTime"), 0.0, 1.0));
    const ColorKernel kernel("CIDissolveTransition", 2, [t](const ColorKernelSpan& span) {
        mixRows(span.inputs[0], span.inputs[1], t, span.output, span.count);
    });
    return kernel.apply(uniteRects(source.extent(), target.extent()), {source, target});
}

} // namespace

void registerDissolveTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIDissolveTransition",
        .displayName = "Dissolve",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, dissolveTransitionOutput);
}

} // namespace ci
