// CITorusLensDistortion: a glass ring of "inputRadius" and "inputWidth" about
// "inputCenter". In the ring, a point at distance u from its middle circle
// reads u · exp(−refraction (1 − e²) / 2), e = 2u / width: a positive
// "inputRefraction" magnifies the ring's middle, and the ring's edges and
// everything off the ring stay put. A radius or width ≤ 0, or refraction 0,
// is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image torusLensOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::TorusLensMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputWidth"),
                                       in.number("inputRefraction")};
    if (!(map.radius > 0) || !(map.width > 0) || map.refraction == 0)
        return input;
    const double half = map.width / 2;
    const double k0 = std::min(1.0, distortion::lensFactor(0, map.refraction));
    const double k1 = std::max(1.0, distortion::lensFactor(0, map.refraction));
    return distortion::warp("CITorusLensDistortion", input, input.extent(), map, [=](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        if (r.farthest <= map.radius - half || r.nearest >= map.radius + half)
            return dest;
        // u' = u k with k in [k0, k1]: the extremes are products of the extremes.
        const double u0 = std::max(r.nearest, map.radius - half) - map.radius;
        const double u1 = std::min(r.farthest, map.radius + half) - map.radius;
        const double low = std::min({u0 * k0, u0 * k1, u1 * k0, u1 * k1});
        const double high = std::max({u0 * k0, u0 * k1, u1 * k0, u1 * k1});
        return distortion::radialSourceBounds(map.cx, map.cy, dest, std::min(r.nearest, map.radius + low),
                                              std::max(r.farthest, map.radius + high));
    });
}

} // namespace

void registerTorusLensDistortionFilter()
{
    static const FilterDescription description{
        .name = "CITorusLensDistortion",
        .displayName = "Torus Lens Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 160.0, 0.0, 500.0),
                   numberInput("inputWidth", "CIAttributeTypeDistance", 80.0, 0.0, 200.0),
                   numberInput("inputRefraction", "CIAttributeTypeScalar", 1.7, 0.0, 5.0)},
    };
    registerFilterFunction(description, torusLensOutput);
}

} // namespace ci
