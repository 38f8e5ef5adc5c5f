// CIBumpDistortion: inside "inputRadius" of "inputCenter", the distance from
// the centre r becomes r (1 − scale · (1 − t²)²), t = r / radius, so a
// positive scale magnifies the centre and a negative one shrinks it; the rim
// and everything outside stay put. A radius ≤ 0 or scale 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image bumpOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::BumpMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputScale")};
    if (!(map.radius > 0) || map.scale == 0)
        return input;
    const double low = std::min(1.0, 1 - map.scale), high = std::max(1.0, 1 - map.scale);
    return distortion::warp("CIBumpDistortion", input, input.extent(), map, [map, low, high](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        if (r.nearest >= map.radius)
            return dest;
        return distortion::radialSourceBounds(map.cx, map.cy, dest, r.nearest * low, r.farthest * high);
    });
}

} // namespace

void registerBumpDistortionFilter()
{
    static const FilterDescription description{
        .name = "CIBumpDistortion",
        .displayName = "Bump Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 300.0, 0.0, 600.0),
                   numberInput("inputScale", "CIAttributeTypeScalar", 0.5, -1.0, 1.0)},
    };
    registerFilterFunction(description, bumpOutput);
}

} // namespace ci
