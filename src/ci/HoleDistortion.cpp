// CIHoleDistortion: a transparent disc of "inputRadius" about "inputCenter";
// outside it the distance from the centre r reads r' = √(r² − radius²), so
// the picture is pushed outward, continuously from the rim (which shows the
// centre) to far points that barely move. A radius ≤ 0 cuts nothing out.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image holeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::HoleMap map{centre.X(), centre.Y(), in.number("inputRadius")};
    if (!(map.radius > 0))
        return input;
    return distortion::warp("CIHoleDistortion", input, input.extent(), map, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        const auto moved = [&](double d) { return std::sqrt(std::max(d * d - map.radius * map.radius, 0.0)); };
        return distortion::radialSourceBounds(map.cx, map.cy, dest, moved(r.nearest), moved(r.farthest));
    });
}

} // namespace

void registerHoleDistortionFilter()
{
    static const FilterDescription description{
        .name = "CIHoleDistortion",
        .displayName = "Hole Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 150.0, 0.01, 1000.0)},
    };
    registerFilterFunction(description, holeOutput);
}

} // namespace ci
