// CISwipeTransition: a soft edge "inputWidth" wide sweeps along "inputAngle"
// across "inputExtent" (transition::SweepBand): ahead of it the source,
// behind it the target. Across the edge u runs from 0 at its front to 1 at
// its back and mixes the two, b = source + (target − source) · u, tinted
// towards "inputColor" at b's own alpha, most in the edge's middle:
//   out.rgb = b.rgb + k · (color · b.a − b.rgb),  out.a = b.a,
//   k = clamp(opacity · 4u (1 − u), 0, 1), opacity = "inputOpacity".
// t = "inputTime" kept to 0 to 1. Transparent outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/SweepTransition.h"

namespace ci {
namespace {

Image swipeOutput(const FilterInputs& in)
{
    const double opacity = in.number("inputOpacity");
    return transition::sweepOutput(in, "CISwipeTransition", [opacity](float* pixel, const float* colour, double u) {
        transition::tintPixel(pixel, colour, float(std::clamp(opacity * 4 * u * (1 - u), 0.0, 1.0)));
    });
}

} // namespace

void registerSwipeTransitionFilter()
{
    static const FilterDescription description{
        .name = "CISwipeTransition",
        .displayName = "Swipe",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   vectorInput("inputExtent", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300)),
                   colorInput("inputColor", Color(1, 1, 1, 1), "CIAttributeTypeOpaqueColor"),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, -transition::pi, transition::pi),
                   numberInput("inputWidth", "CIAttributeTypeDistance", 300.0, 0.1, 800.0),
                   numberInput("inputOpacity", "CIAttributeTypeScalar", 0.0, 0.0, 1.0)},
    };
    registerFilterFunction(description, swipeOutput);
}

} // namespace ci
