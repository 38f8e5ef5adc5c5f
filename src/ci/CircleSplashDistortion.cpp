// CICircleSplashDistortion: the disc of "inputRadius" about "inputCenter" as
// it is; every point outside shows the rim's point on its ray from the
// centre, so the rim's colours run out to infinity. The output is unbounded
// (a commit crops it). A radius ≤ 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image circleSplashOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::CircleSplashMap map{centre.X(), centre.Y(), in.number("inputRadius")};
    if (!(map.radius > 0) || isEmptyExtent(input.extent()))
        return input;
    return distortion::warp("CICircleSplashDistortion", input, infiniteRect(), map, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        return distortion::radialSourceBounds(map.cx, map.cy, dest, std::min(r.nearest, map.radius),
                                              std::min(r.farthest, map.radius));
    });
}

} // namespace

void registerCircleSplashDistortionFilter()
{
    static const FilterDescription description{
        .name = "CICircleSplashDistortion",
        .displayName = "Circle Splash Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 150.0, 0.0, 1000.0)},
    };
    registerFilterFunction(description, circleSplashOutput);
}

} // namespace ci
