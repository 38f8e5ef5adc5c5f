// CIPinchDistortion: inside "inputRadius" of "inputCenter", the distance from
// the centre r becomes radius · (r / radius)^p, p = 1 / (1 + scale) for a
// positive scale (the centre drawn in) and 1 − scale for a negative one (the
// centre magnified). The power keeps the mapping one-to-one at every scale;
// the rim and everything outside stay put. A radius ≤ 0 or scale 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image pinchOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::PinchMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputScale")};
    if (!(map.radius > 0) || map.scale == 0)
        return input;
    return distortion::warp("CIPinchDistortion", input, input.extent(), map, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        if (r.nearest >= map.radius)
            return dest;
        // r' grows with r: the rectangle's nearest and farthest points bound it.
        const auto moved = [&](double d) {
            return d < map.radius ? map.radius * std::pow(d / map.radius, map.exponent()) : d;
        };
        return distortion::radialSourceBounds(map.cx, map.cy, dest, moved(r.nearest), moved(r.farthest));
    });
}

} // namespace

void registerPinchDistortionFilter()
{
    static const FilterDescription description{
        .name = "CIPinchDistortion",
        .displayName = "Pinch Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 300.0, 0.0, 1000.0),
                   numberInput("inputScale", "CIAttributeTypeScalar", 0.5, 0.0, 2.0)},
    };
    registerFilterFunction(description, pinchOutput);
}

} // namespace ci
