// CICircularWrap: the input's horizontal axis wrapped around the circle of
// "inputRadius" about "inputCenter", turned by "inputAngle". A point at
// distance r and angle a reads x = cx + radius · (a − angle) (the angle taken
// in [−π, π)) and y = cy + r − radius, so each row of the input becomes a
// circle about the centre. The output is the disc those rows fill. A
// radius ≤ 0 is the identity.

#include "ci/BuiltInFilters.h"
#include "ci/DistortionMaps.h"
#include "ci/Filter.h"

#include <numbers>

namespace ci {
namespace {

Image circularWrapOutput(const FilterInputs& in)
{
    constexpr double pi = std::numbers::pi;
    const Image input = in.image("inputImage");
    const Vector centre = in.vector("inputCenter");
    const distortion::CircularWrapMap map{centre.X(), centre.Y(), in.number("inputRadius"), in.number("inputAngle")};
    const Rect E = input.extent();
    if (!(map.radius > 0) || isEmptyExtent(E))
        return input;
    Rect domain = infiniteRect();
    if (!isInfiniteRect(E)) {
        // A pixel past the top row still takes some of it.
        const double outer = map.radius + E.origin.y + E.size.height - map.cy + 1;
        if (!(outer > 0))
            return Image::emptyImage();
        domain = Rect(map.cx - outer, map.cy - outer, 2 * outer, 2 * outer);
    }
    const auto rows = [map](double x, double y, int count, double* points) {
        distortion::circularWrapRow(map, x, y, count, points);
    };
    return distortion::warpRows("CICircularWrap", input, domain, rows, [map](const Rect& dest) {
        const distortion::RadiusRange r = distortion::radiusRange(map.cx, map.cy, dest);
        double x0 = map.cx - pi * map.radius, x1 = map.cx + pi * map.radius;
        // Only the angles the rectangle spans, unless it crosses the cut at ±π.
        double a0 = 0, a1 = 0;
        if (distortion::angleSpan(map.cx, map.cy, dest, a0, a1)) {
            a0 -= map.angle, a1 -= map.angle;
            const double turns = std::floor((a0 + pi) / (2 * pi));
            a0 -= 2 * pi * turns, a1 -= 2 * pi * turns;
            if (a1 < pi)
                x0 = map.cx + map.radius * a0, x1 = map.cx + map.radius * a1;
        }
        const double y0 = map.cy + r.nearest - map.radius, y1 = map.cy + r.farthest - map.radius;
        return outsetRect(Rect(x0, y0, x1 - x0, y1 - y0), 1, 1);
    });
}

} // namespace

void registerCircularWrapFilter()
{
    constexpr double pi = std::numbers::pi;
    static const FilterDescription description{
        .name = "CICircularWrap",
        .displayName = "Circular Wrap Distortion",
        .categories = {"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 150.0, 0.0, 600.0),
                   numberInput("inputAngle", "CIAttributeTypeAngle", 0.0, -pi, pi)},
    };
    registerFilterFunction(description, circularWrapOutput);
}

} // namespace ci
