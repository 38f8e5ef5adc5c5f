// CIRippleTransition: a ring "inputWidth" wide spreads from "inputCenter"
// until it has left "inputExtent" (transition::Ripple): ahead of it the
// source, behind it the target. Inside the ring, u from 0 at its front to 1
// at its back, both images are read bilinearly at the point P' the wave of
// "inputScale" moves P to, and mixed, b = source(P') + (target(P') −
// source(P')) · u; "inputShadingImage" shades b by the wave's slope, fading
// out towards the ring's edges:
//   factor = 1 + (shading(slope) − 1) · sin(πu),  out.rgb = min(b.rgb · factor, b.a)
// (transition::ShadingRow; without a shading image the factor is 1).
// t = "inputTime" kept to 0 to 1. Transparent outside the extent.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

Image rippleOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Image shading = in.image("inputShadingImage");
    const Rect extent = in.vector("inputExtent").toRect();
    const Vector centre = in.vector("inputCenter");
    const double t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    transition::Ripple ripple;
    ripple.cx = centre.X(), ripple.cy = centre.Y();
    ripple.width = std::max(in.number("inputWidth"), 1.0);
    ripple.front = t * (transition::farthestCorner(extent, ripple.cx, ripple.cy) + ripple.width);
    ripple.scale = in.number("inputScale");
    const transition::ShadingRow row = transition::ShadingRow::of(shading.isNull() ? Rect() : shading.extent());
    const GeneralKernel kernel("CIRippleTransition", [ripple, row](const KernelOutput& out,
                                                                  std::span<const Sampler> inputs) {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            const double py = y + 0.5;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const double px = x + 0.5;
                const double u = ripple.across(px, py);
                if (u <= 0 || u >= 1) {
                    inputs[u <= 0 ? 0 : 1].sample(px, py, o);
                    continue;
                }
                const Point p = ripple.source(px, py, u);
                float from[4], to[4];
                inputs[0].sample(p, from);
                inputs[1].sample(p, to);
                transition::mixPixels(from, to, float(u), o);
                if (row.flat)
                    continue;
                float sample[4], factor[3];
                inputs[2].sample(row.x(transition::Ripple::slope(u)), row.y, sample);
                transition::shadingFactor(sample, factor);
                const float fade = float(std::sin(transition::pi * u));
                for (float& f : factor)
                    f = 1 + (f - 1) * fade;
                transition::shadePixel(o, factor);
            }
        }
    });
    const double reach = std::abs(ripple.scale) + 1;
    const Image shadingInput = shading.isNull() ? Image::emptyImage() : shading;
    return kernel.apply(intersectRects(extent, uniteRects(source.extent(), target.extent())),
                        {Sampler(source), Sampler(target), Sampler(shadingInput, Sampling::Linear, Wrap::Clamp)},
                        [reach, row](int index, const Rect& dest) {
                            if (index == 2)
                                return row.readRect();
                            return isInfiniteRect(dest) ? dest : outsetRect(dest, reach, reach);
                        });
}

} // namespace

void registerRippleTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIRippleTransition",
        .displayName = "Ripple",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"), imageInput("inputShadingImage", false),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   vectorInput("inputExtent", "CIAttributeTypeRectangle", Vector(0, 0, 300, 300)),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputWidth", "CIAttributeTypeDistance", 100.0, 1.0, 1000.0, 10.0, 300.0),
                   numberInput("inputScale", "CIAttributeTypeScalar", 50.0, -50.0, 50.0)},
    };
    registerFilterFunction(description, rippleOutput);
}

} // namespace ci
