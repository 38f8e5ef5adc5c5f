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
    // A point moves along the normal n by u (f − 1), f between 1 and 1 − scale:
    // for a fixed f the sources are an affine image of the rectangle, so the
    // images of its corners at the two extreme factors bound them all.
    const double nx = -std::sin(map.angle), ny = std::cos(map.angle);
    const double f0 = std::min(1.0, 1 - map.scale), f1 = std::max(1.0, 1 - map.scale);
    return distortion::warp("CIBumpDistortionLinear", input, input.extent(), map, [=](const Rect& dest) {
        const double xs[2] = {dest.origin.x, dest.origin.x + dest.size.width};
        const double ys[2] = {dest.origin.y, dest.origin.y + dest.size.height};
        double x0 = xs[0], x1 = xs[1], y0 = ys[0], y1 = ys[1];
        for (const double x : xs)
            for (const double y : ys)
                for (const double f : {f0, f1}) {
                    const double u = (x - map.cx) * nx + (y - map.cy) * ny;
                    const double px = x + nx * u * (f - 1), py = y + ny * u * (f - 1);
                    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                }
        return outsetRect(Rect(x0, y0, x1 - x0, y1 - y0), 1, 1);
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
