// CITwirlDistortion: inside "inputRadius" of "inputCenter", each point turns
// about the centre by angle · (1 − r / radius)², from "inputAngle" at the
// centre to 0 (with a flat slope) at the rim; outside nothing moves. A
// radius ≤ 0 or angle 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

#include <numbers>

namespace ci {
namespace {

Image twirlOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::TwirlMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputAngle")};
    if (!(map.radius > 0) || map.angle == 0)
        return input;
    return distortion::warp("CITwirlDistortion", input, input.extent(), map, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        if (r.nearest >= map.radius)
            return dest;
        return distortion::radialSourceBounds(map.cx, map.cy, dest, r.nearest, r.farthest, map.turnAt(r.nearest),
                                              map.turnAt(r.farthest));
    });
}

} // namespace

void registerTwirlDistortionFilter()
{
    constexpr double pi = std::numbers::pi;
    static const FilterDescription description{
        .name = "CITwirlDistortion",
        .displayName = "Twirl Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 300.0, 0.0, 500.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", pi, -4 * pi, 4 * pi)},
    };
    registerFilterFunction(description, twirlOutput);
}

} // namespace ci
