// CIBumpDistortionLinear: the bump across a line. With u the signed distance
// from the line through "inputCenter" at "inputAngle", inside the band
// |u| < "inputRadius" u becomes u (1 − scale · (1 − t²)²), t = |u| / radius;
// the band's edges and everything beyond stay put. A radius ≤ 0 or scale 0
// is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

#include <numbers>

namespace ci {
namespace {

Image linearBumpOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::LinearBumpMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputAngle"),
                                        in.number("inputScale")};
    if (!(map.radius > 0) || map.scale == 0)
        return input;
    // A point P reads P − n h(u), h(u) = scale · u · (1 − t²)²: the sources
    // of a rectangle are the rectangle swept along n by h's range over its
    // u, which h takes at the ends or at its extremes |u| = radius / √5.
    const double nx = -std::sin(map.angle), ny = std::cos(map.angle);
    return distortion::warp("CIBumpDistortionLinear", input, input.extent(), map, [=](const Rect& dest) {
        const double xs[2] = {dest.origin.x, dest.origin.x + dest.size.width};
        const double ys[2] = {dest.origin.y, dest.origin.y + dest.size.height};
        double u0 = 0, u1 = 0;
        bool first = true;
        for (const double x : xs)
            for (const double y : ys) {
                const double u = (x - map.cx) * nx + (y - map.cy) * ny;
                u0 = first ? u : std::min(u0, u), u1 = first ? u : std::max(u1, u), first = false;
            }
        const auto h = [&](double u) {
            return std::abs(u) < map.radius ? map.scale * u * distortion::bumpWeight(std::abs(u) / map.radius) : 0.0;
        };
        double h0 = std::min(h(u0), h(u1)), h1 = std::max(h(u0), h(u1));
        for (const double u : {map.radius / std::sqrt(5.0), -map.radius / std::sqrt(5.0)})
            if (u > u0 && u < u1)
                h0 = std::min(h0, h(u)), h1 = std::max(h1, h(u));
        const double dx0 = std::min(-nx * h0, -nx * h1), dx1 = std::max(-nx * h0, -nx * h1);
        const double dy0 = std::min(-ny * h0, -ny * h1), dy1 = std::max(-ny * h0, -ny * h1);
        return outsetRect(Rect(xs[0] + dx0, ys[0] + dy0, dest.size.width + dx1 - dx0, dest.size.height + dy1 - dy0),
                          1, 1);
    });
}

} // namespace

void registerBumpDistortionLinearFilter()
{
    static const FilterDescription description{
        .name = "CIBumpDistortionLinear",
        .displayName = "Linear Bump Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(300, 300)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 300.0, 0.0, 800.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, 0.0, 2 * std::numbers::pi),
                   numberInput("inputScale", "CIAttributeTypeScalar", 0.5, -1.0, 1.0)},
    };
    registerFilterFunction(description, linearBumpOutput);
}

} // namespace ci
