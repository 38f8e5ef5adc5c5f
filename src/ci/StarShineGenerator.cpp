// CIStarShineGenerator: about "inputCenter", r the distance from it, a glow
// 1 / (1 + (r / radius)²) plus two crossed rays along crossAngle and
// crossAngle + π/2, each exp(−(d⊥ / crossWidth)²) × exp(−|d∥| / (crossScale ×
// radius)) × e^crossOpacity, d∥ and d⊥ along and across the ray. The sum is
// clamped to 1 and faded to 0 by a smooth step between e^epsilon / 2 and
// e^epsilon (a lower epsilon reaches further); the output is the colour
// times that light, premultiplied. A radius ≤ 0 gives a transparent image;
// a cross width or scale ≤ 0 leaves the glow without rays.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GeneratorRows.h"

#include <numbers>

namespace ci {
namespace {

Image starShineOutput(const FilterInputs& in)
{
    const double radius = in.number("inputRadius");
    if (!(radius > 0))
        return Image::imageWithColor(Color(0, 0, 0, 0));
    StarShineShape shape;
    shape.centre = LightCentre(in.vector("inputCenter").toPoint());
    shape.colour = lightColour(in.value("inputColor").toColor());
    shape.radius = float(radius);
    const double angle = in.number("inputCrossAngle");
    shape.cosAngle = float(std::cos(angle));
    shape.sinAngle = float(std::sin(angle));
    shape.rayWidth = float(in.number("inputCrossWidth"));
    shape.rayLength = float(in.number("inputCrossScale") * radius);
    shape.rayOpacity = float(std::exp(std::min(in.number("inputCrossOpacity"), 80.0)));
    shape.fadeEnd = float(std::exp(std::clamp(in.number("inputEpsilon"), -80.0, 80.0)));
    return generatorImage("CIStarShineGenerator", {shape.centre,
                                  [shape](float* out, int x, int y, int count) { starShineRow(shape, out, x, y, count); },
                                  [shape](int y) { return starShineLitOffsets(shape, y); }});
}

} // namespace

void registerStarShineGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CIStarShineGenerator",
        .displayName = "Star Shine",
        .categories = {"CICategoryGenerator", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   colorInput("inputColor", Color(1, 0.8, 0.6, 1)),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 50, 0, 300),
                   numberInput("inputCrossScale", "CIAttributeTypeScalar", 15, 0, 100),
                   numberInput("inputCrossAngle", "CIAttributeTypeAngle", 0.6, -std::numbers::pi, std::numbers::pi),
                   numberInput("inputCrossOpacity", "CIAttributeTypeScalar", -2, -8, 0),
                   numberInput("inputCrossWidth", "CIAttributeTypeDistance", 2.5, 0, 300, 0, 10),
                   numberInput("inputEpsilon", "CIAttributeTypeScalar", -2, -8, 0)},
    };
    registerFilterFunction(description, starShineOutput);
}

} // namespace ci
