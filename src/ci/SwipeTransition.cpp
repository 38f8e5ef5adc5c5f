// CISwipeTransition: a soft edge "inputWidth" wide sweeps along "inputAngle"
// across "inputExtent" (transition::SweepBand): ahead of it the source,
// behind it the target. Across the edge u runs from 0 at its front to 1 at
// its back and mixes the two, b = source + (target − source) · u, tinted
// towards "inputColor" at b's own alpha, most in the edge's middle:
//   out.rgb = b.rgb + k · (color · b.a − b.rgb),  out.a = b.a,
//   k = clamp(opacity · 4u (1 − u), 0, 1), opacity = "inputOpacity".
// t = "inputTime" kept to 0 to 1. Transparent outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

Image swipeOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Rect extent = in.vector("inputExtent").toRect();
    const double t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    const auto band = transition::SweepBand::at(extent, in.number("inputAngle"), in.number("inputWidth"), t);
    const double opacity = in.number("inputOpacity");
    const Color color = in.value("inputColor").toColor();
    const float tint[3] = {float(color.red()), float(color.green()), float(color.blue())};
    const ColorKernel kernel("CISwipeTransition", 2, [=](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            const double u = band.behind(span.x + i, span.y);
            float* out = span.output + 4 * i;
            transition::mixPixels(span.inputs[0] + 4 * i, span.inputs[1] + 4 * i, float(u), out);
            transition::tintPixel(out, tint, float(std::clamp(opacity * 4 * u * (1 - u), 0.0, 1.0)));
        }
    }, ColorKernelReads::ColorsAndPosition);
    return kernel.apply(intersectRects(extent, uniteRects(source.extent(), target.extent())), {source, target});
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
