// CIModTransition: elliptic rings about "inputCenter", "inputRadius" apart
// along "inputAngle" and radius² / "inputCompression" across it. In each
// ring the target grows from the ring's middle while the ring's source is
// pressed towards the ring's two edges (transition::ModRings):
//   out = source(P') · (1 − cover) + target(P) · cover,
// P' the point pressed to, read bilinearly. t = "inputTime" kept to 0 to 1.
// Over the union of the two extents.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/TransitionMaps.h"

namespace ci {
namespace {

// What a rectangle reads: a point reads along its own ray, within its own
// half ring, at most radius / 2 away in the rings' space, which the squeeze
// across stretches by up to 1 / squeeze on the way back.
Rect modSourceBounds(const transition::ModRings& rings, const Rect& dest)
{
    const double reach = rings.radius / 2 * std::max(1.0, 1 / rings.squeeze) + 1;
    return outsetRect(dest, reach, reach);
}

Image modOutput(const FilterInputs& in)
{
    const Image source = in.image("inputImage");
    const Image target = in.image("inputTargetImage");
    const Vector centre = in.vector("inputCenter");
    transition::ModRings rings;
    rings.cx = centre.X(), rings.cy = centre.Y();
    rings.d = transition::Direction::at(in.number("inputAngle"));
    rings.radius = std::max(in.number("inputRadius"), 1.0);
    rings.squeeze = std::max(in.number("inputCompression"), 1.0) / rings.radius;
    rings.t = std::clamp(in.number("inputTime"), 0.0, 1.0);
    const GeneralKernel kernel("CIModTransition", [rings](const KernelOutput& out, std::span<const Sampler> inputs) {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            const double py = y + 0.5;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                const double px = x + 0.5;
                const float cover = float(rings.cover(rings.ring(px, py)));
                float from[4] = {}, to[4] = {};
                if (cover < 1)
                    inputs[0].sample(rings.source(px, py), from);
                if (cover > 0)
                    inputs[1].sample(px, py, to);
                transition::mixPixels(from, to, cover, o);
            }
        }
    });
    return kernel.apply(uniteRects(source.extent(), target.extent()), {Sampler(source), Sampler(target)},
                        [rings](int index, const Rect& dest) {
                            if (isInfiniteRect(dest))
                                return dest;
                            return index == 0 ? modSourceBounds(rings, dest) : dest;
                        });
}

} // namespace

void registerModTransitionFilter()
{
    static const FilterDescription description{
        .name = "CIModTransition",
        .displayName = "Mod",
        .categories = {"CICategoryTransition", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputTargetImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputTime", "CIAttributeTypeTime", 0.0, 0.0, 1.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 2.0, -2 * transition::pi, 2 * transition::pi),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 150.0, 1.0, 200.0),
                   numberInput("inputCompression", "CIAttributeTypeDistance", 300.0, 1.0, 800.0)},
    };
    registerFilterFunction(description, modOutput);
}

} // namespace ci
