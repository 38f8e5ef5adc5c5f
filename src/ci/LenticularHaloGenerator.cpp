// CILenticularHaloGenerator: three rings about "inputCenter", red, green and
// blue (i = 0, 1, 2), of radius haloRadius + (i − 1) × haloWidth ×
// (1 − overlap) / 2, so overlap 1 lays them on one. Ring i's light is
// max(0, 1 − t²)² with t = (r − its radius) / (haloWidth / 2), r the distance
// from the centre, times the striation 1 + strength × (2 n(θ)^contrast − 1)
// kept ≥ 0 (n the noise of GeneratorRows.h, its phase shifted by
// "inputTime"), at most 1. The output is the colour times each channel's
// light, its alpha the largest of the three, premultiplied. A radius or a
// width ≤ 0 gives a transparent image.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/GeneratorRows.h"

namespace ci {
namespace {

Image lenticularHaloOutput(const FilterInputs& in)
{
    const double radius = in.number("inputHaloRadius");
    const double width = in.number("inputHaloWidth");
    if (!(radius > 0) || !(width > 0))
        return Image::imageWithColor(Color(0, 0, 0, 0));
    HaloShape shape;
    shape.centre = LightCentre(in.vector("inputCenter").toPoint());
    shape.colour = lightColour(in.value("inputColor").toColor());
    const double step = width * (1 - in.number("inputHaloOverlap")) / 2;
    for (int i = 0; i < 3; ++i)
        shape.ringRadius[std::size_t(i)] = float(radius + (i - 1) * step);
    shape.halfWidth = float(width / 2);
    shape.striation = {float(in.number("inputStriationStrength")),
                       float(std::max(in.number("inputStriationContrast"), 0.0)), float(in.number("inputTime"))};
    return generatorImage("CILenticularHaloGenerator", {shape.centre,
                                  [shape](float* out, int x, int y, int count) { haloRow(shape, out, x, y, count); },
                                  [shape](int y) { return haloLitOffsets(shape, y); }});
}

} // namespace

void registerLenticularHaloGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CILenticularHaloGenerator",
        .displayName = "Lenticular Halo",
        .categories = {"CICategoryGenerator", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150)),
                   colorInput("inputColor", Color(1, 0.9, 0.8, 1)),
                   numberInput("inputHaloRadius", "CIAttributeTypeDistance", 70, 0, 1000),
                   numberInput("inputHaloWidth", "CIAttributeTypeDistance", 87, 0, 300),
                   numberInput("inputHaloOverlap", "CIAttributeTypeScalar", 0.77, 0, 1),
                   numberInput("inputStriationStrength", "CIAttributeTypeScalar", 0.5, 0, 3),
                   numberInput("inputStriationContrast", "CIAttributeTypeScalar", 1, 0, 5),
                   numberInput("inputTime", "CIAttributeTypeScalar", 0, 0, 1)},
    };
    registerFilterFunction(description, lenticularHaloOutput);
}

} // namespace ci
