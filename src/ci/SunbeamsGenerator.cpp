// CISunbeamsGenerator: about "inputCenter", r the distance from it, a sun
// disc of radius sunRadius at light 1 with a one-pixel soft edge
// (clamp(sunRadius + ½ − r, 0, 1)), and beyond it beams of strength ×
// n(θ)^contrast (n the striation noise of GeneratorRows.h, its phase shifted
// by "inputTime") falling linearly to 0 at sunRadius × (1 +
// maxStriationRadius). The light is the larger of the two, at most 1; the
// output is the colour times it, premultiplied. A sun radius ≤ 0 gives a
// transparent image.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GeneratorRows.h"

namespace ci {
namespace {

Image sunbeamsOutput(const FilterInputs& in)
{
    const double sunRadius = in.number("inputSunRadius");
    if (!(sunRadius > 0))
        return Image::imageWithColor(Color(0, 0, 0, 0));
    SunbeamsShape shape;
    shape.centre = LightCentre(in.vector("inputCenter").toPoint());
    shape.colour = lightColour(in.value("inputColor").toColor());
    shape.sunRadius = float(sunRadius);
    shape.reach = float(sunRadius * (1 + std::max(in.number("inputMaxStriationRadius"), 0.0)));
    shape.striation = {float(in.number("inputStriationStrength")),
                       float(std::max(in.number("inputStriationContrast"), 0.0)), float(in.number("inputTime"))};
    return generatorImage("CISunbeamsGenerator", {shape.centre,
                                  [shape](float* out, int x, int y, int count) { sunbeamsRow(shape, out, x, y, count); },
                                  [shape](int y) { return sunbeamsLitOffsets(shape, y); }});
}

} // namespace

void registerSunbeamsGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CISunbeamsGenerator",
        .displayName = "Sunbeams",
        .categories = {"CICategoryGenerator", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   colorInput("inputColor", Color(1, 0.5, 0, 1)),
                   numberInput("inputSunRadius", "CIAttributeTypeDistance", 40, 0, 800),
                   numberInput("inputMaxStriationRadius", "CIAttributeTypeScalar", 2.58, 0, 10),
                   numberInput("inputStriationStrength", "CIAttributeTypeScalar", 0.5, 0, 3),
                   numberInput("inputStriationContrast", "CIAttributeTypeScalar", 1.375, 0, 5),
                   numberInput("inputTime", "CIAttributeTypeScalar", 0, 0, 1)},
    };
    registerFilterFunction(description, sunbeamsOutput);
}

} // namespace ci
