// CICopyMachineTransition: a band of light "inputWidth" wide sweeps along
// "inputAngle" across "inputExtent" (transition::SweepBand): ahead of it the
// source, behind it the target. Across the band u runs from 0 at its front
// to 1 at its back and mixes the two, b = source + (target − source) · u;
// the light is "inputColor" screened over b at b's own alpha:
//   out.rgb = b.rgb + k · color · (b.a − b.rgb),  out.a = b.a,
//   k = clamp(opacity · sin(πu), 0, 1), opacity = "inputOpacity".
// t = "inputTime" kept to 0 to 1. Transparent outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/SweepTransition.h"

namespace ci {
namespace {

Image copyMachineOutput(const FilterInputs& in)
{
    const double opacity = in.number("inputOpacity");
    return transition::sweepOutput(in, "CICopyMachineTransition", [opacity](float* pixel, const float* colour, double u) {
        transition::screenPixel(pixel, colour, float(std::clamp(opacity * std::sin(transition::pi * u), 0.0, 1.0)));
    });
}

} // namespace

void registerCopyMachineTransitionFilter()
{
    static const FilterDescription description{
        .name = "CICopyMachineTransition",
        .displayName = "Copy Machine",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   vectorInput("inputExtent", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300)),
                   colorInput("inputColor", Color(0.6, 1, 0.8, 1), "CIAttributeTypeOpaqueColor"),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, 0.0, 2 * transition::pi),
                   numberInput("inputWidth", "CIAttributeTypeDistance", 200.0, 0.1, 500.0),
                   numberInput("inputOpacity", "CIAttributeTypeScalar", 1.3, 0.0, 3.0)},
    };
    registerFilterFunction(description, copyMachineOutput);
}

} // namespace ci
