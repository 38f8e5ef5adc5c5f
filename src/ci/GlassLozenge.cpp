// CIGlassLozenge: a glass capsule of "inputRadius" about the segment from
// "inputPoint0" to "inputPoint1". Inside it, the offset d of a point from the
// segment's nearest point reads d · exp(−refraction (1 − t²) / 2),
// t = |d| / radius: a positive "inputRefraction" magnifies along the axis,
// the capsule's edge and everything outside stay put. Two equal points make
// a disc. A radius ≤ 0 or refraction 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

namespace ci {
namespace {

Image glassLozengeOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector p0 = in.vector("inputPoint0"), p1 = in.vector("inputPoint1");
    const distortion::GlassLozengeMap map{p0.X(), p0.Y(), p1.X(), p1.Y(), in.number("inputRadius"),
                                          in.number("inputRefraction")};
    if (!(map.radius > 0) || map.refraction == 0)
        return input;
    const double k0 = std::min(1.0, distortion::lensFactor(0, map.refraction));
    const double k1 = std::max(1.0, distortion::lensFactor(0, map.refraction));
    const double length = std::hypot(map.x1 - map.x0, map.y1 - map.y0);
    const double ux = length > 0 ? (map.x1 - map.x0) / length : 1, uy = length > 0 ? (map.y1 - map.y0) / length : 0;
    return distortion::warp("CIGlassLozenge", input, input.extent(), map, [=](const Rect& dest) {
        // In the capsule's frame (a along the axis from point 0, b across it):
        // beside the segment a stays and b scales by k; past an end both
        // offsets from that end scale by k.
        double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        bool first = true;
        for (const double x : {dest.origin.x, dest.origin.x + dest.size.width})
            for (const double y : {dest.origin.y, dest.origin.y + dest.size.height}) {
                const double a = (x - map.x0) * ux + (y - map.y0) * uy, b = (y - map.y0) * ux - (x - map.x0) * uy;
                if (first)
                    a0 = a1 = a, b0 = b1 = b, first = false;
                a0 = std::min(a0, a), a1 = std::max(a1, a), b0 = std::min(b0, b), b1 = std::max(b1, b);
            }
        if (b0 >= map.radius || b1 <= -map.radius || a1 <= -map.radius || a0 >= length + map.radius)
            return dest;
        const double sa0 = std::min({a0, a0 * k0, a0 * k1, length + (a1 - length) * k0, length + (a1 - length) * k1});
        const double sa1 = std::max({a1, a0 * k0, a0 * k1, length + (a1 - length) * k0, length + (a1 - length) * k1});
        const double sb0 = std::min({b0 * k0, b0 * k1, b1 * k0, b1 * k1});
        const double sb1 = std::max({b0 * k0, b0 * k1, b1 * k0, b1 * k1});
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        first = true;
        for (const double a : {sa0, sa1})
            for (const double b : {sb0, sb1}) {
                const double x = map.x0 + a * ux - b * uy, y = map.y0 + a * uy + b * ux;
                if (first)
                    x0 = x1 = x, y0 = y1 = y, first = false;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        return outsetRect(Rect(x0, y0, x1 - x0, y1 - y0), 1, 1);
    });
}

} // namespace

void registerGlassLozengeFilter()
{
    static const FilterDescription description{
        .name = "CIGlassLozenge",
        .displayName = "Glass Lozenge Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputPoint0", "CIAttributeTypePosition", Vector(150, 150)),
                   vectorInput("inputPoint1", "CIAttributeTypePosition", Vector(350, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 100.0, 0.0, 1000.0),
                   numberInput("inputRefraction", "CIAttributeTypeScalar", 1.7, 0.0, 5.0)},
    };
    registerFilterFunction(description, glassLozengeOutput);
}

} // namespace ci
