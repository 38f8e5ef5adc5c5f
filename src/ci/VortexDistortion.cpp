// CIVortexDistortion: each point turns about "inputCenter" by
// angle · radius² / (radius² + r²): "inputAngle" at the centre, a fifth of it
// at twice "inputRadius", never 0, so the whole image turns. A radius ≤ 0 or
// angle 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

#include <numbers>

namespace ci {
namespace {

Image vortexOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::VortexMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputAngle")};
    if (!(map.radius > 0) || map.angle == 0)
        return input;
    return distortion::warp("CIVortexDistortion", input, input.extent(), map, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        return distortion::radialSourceBounds(map.cx, map.cy, dest, r.nearest, r.farthest, map.turnAt(r.nearest),
                                              map.turnAt(r.farthest));
    });
}

} // namespace

void registerVortexDistortionFilter()
{
    constexpr double pi = std::numbers::pi;
    static const FilterDescription description{
        .name = "CIVortexDistortion",
        .displayName = "Vortex Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 300.0, 0.0, 800.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 18 * pi, -30 * pi, 30 * pi)},
    };
    registerFilterFunction(description, vortexOutput);
}

} // namespace ci
