// CIFlashTransition: a flash of "inputColor" grows from "inputCenter" with
// striations until it fills "inputExtent" at "inputFadeThreshold", then
// fades while the target replaces the source (transition::Flash gives the
// fade m and the light L at each point):
//   b = source + (target − source) · m,
//   out.rgb = b.rgb + L · (color · b.a − b.rgb),  out.a = b.a.
// The striations: "inputMaxStriationRadius", "inputStriationStrength",
// "inputStriationContrast". t = "inputTime" kept to 0 to 1. Transparent
// outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

#include <memory>

namespace ci {
namespace {

Image flashOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Rect extent = in.vector("inputExtent").toRect();
    const Vector centre = in.vector("inputCenter");
    transition::Flash flash;
    flash.cx = centre.X(), flash.cy = centre.Y();
    flash.reach = transition::farthestCorner(extent, flash.cx, flash.cy);
    flash.maxRadius = in.number("inputMaxStriationRadius");
    flash.strength = in.number("inputStriationStrength");
    flash.contrast = std::max(in.number("inputStriationContrast"), 0.0);
    flash.threshold = std::clamp(in.number("inputFadeThreshold"), 0.0, 1.0);
    flash.t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    const Color color = in.value("inputColor").toColor();
    const float light[3] = {float(color.red()), float(color.green()), float(color.blue())};
    const float fade = float(flash.fade());
    const bool growing = flash.growing();
    const float evenLight = float(flash.light(0, 0));
    const auto shortcut = std::make_shared<const transition::FlashShortcut>(flash);
    const ColorKernel kernel("CIFlashTransition", 2, [=](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            float* out = span.output + 4 * i;
            transition::mixPixels(span.inputs[0] + 4 * i, span.inputs[1] + 4 * i, fade, out);
            transition::tintPixel(out, light, growing ? float(shortcut->light(span.x + i, span.y)) : evenLight);
        }
    }, ColorKernelReads::ColorsAndPosition);
    return kernel.apply(intersectRects(extent, uniteRects(source.extent(), target.extent())), {source, target});
}

} // namespace

void registerFlashTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIFlashTransition",
        .displayName = "Flash",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   vectorInput("inputExtent", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300)),
                   colorInput("inputColor", Color(1, 0.8, 0.6, 1), "CIAttributeTypeOpaqueColor"),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputMaxStriationRadius", "CIAttributeTypeScalar", 2.58, 0.0, 10.0),
                   numberInput("inputStriationStrength", "CIAttributeTypeScalar", 0.5, 0.0, 3.0),
                   numberInput("inputStriationContrast", "CIAttributeTypeScalar", 1.375, 0.0, 5.0),
                   numberInput("inputFadeThreshold", "CIAttributeTypeScalar", 0.85, 0.0, 1.0)},
    };
    registerFilterFunction(description, flashOutput);
}

} // namespace ci
