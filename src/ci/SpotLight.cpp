// CISpotLight: the image is the plane z = 0 facing +z, lit by a spot at
// P = "inputLightPosition" aimed at T = "inputLightPointsAt" (straight down
// when T = P). At the pixel centre S, with l the unit vector from P to S and
// a the spot's unit axis, each colour channel is multiplied by
//   C × "inputBrightness" × max(l·a, 0)^"inputConcentration" × max(−l_z, 0),
// the colour C = "inputColor", the last factor the cosine of incidence. The
// result is kept to valid premultiplied colour; alpha is kept.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ci {
namespace {

struct SpotLightSetup {
    std::array<double, 3> position;
    std::array<double, 3> axis; // unit
    std::array<float, 3> colour; // C × brightness
    float concentration;
};

void spotLightRow(const float* in, float* out, int count, double x, double y, const SpotLightSetup& s)
{
    const double ly = y - s.position[1], lz = -s.position[2];
    const double yzSquare = ly * ly + lz * lz;
    const double yzAxis = ly * s.axis[1] + lz * s.axis[2];
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const double lx = x + i - s.position[0];
        const double inverseLength = 1 / std::sqrt(lx * lx + yzSquare);
        const float spot = float((lx * s.axis[0] + yzAxis) * inverseLength);
        const float incidence = float(-lz * inverseLength);
        float light = 0;
        if (spot > 0 && incidence > 0)
            light = (s.concentration == 1 ? spot : std::pow(spot, s.concentration)) * incidence;
        const float a = in[3];
        for (int c = 0; c < 3; ++c)
            out[c] = std::clamp(in[c] * s.colour[std::size_t(c)] * light, 0.0f, a);
        out[3] = a;
    }
}

Image spotLightOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Vector p = in.vector("inputLightPosition");
    const Vector t = in.vector("inputLightPointsAt");
    SpotLightSetup s;
    s.position = {p.X(), p.Y(), p.Z()};
    std::array<double, 3> axis{t.X() - p.X(), t.Y() - p.Y(), t.Z() - p.Z()};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length > 0 && std::isfinite(length))
        s.axis = {axis[0] / length, axis[1] / length, axis[2] / length};
    else
        s.axis = {0, 0, -1};
    const Color c = in.value("inputColor").toColor();
    const double brightness = std::max(in.number("inputBrightness"), 0.0);
    s.colour = {float(c.red() * brightness), float(c.green() * brightness), float(c.blue() * brightness)};
    s.concentration = float(std::max(in.number("inputConcentration"), 0.0));
    const ColorKernel kernel(
        "CISpotLight", 1,
        [s](const ColorKernelSpan& span) { spotLightRow(span.inputs[0], span.output, span.count, span.x, span.y, s); },
        ColorKernelReads::ColorsAndPosition);
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerSpotLightFilter()
{
    static const FilterDescription description{
        .name = "CISpotLight",
        .displayName = "Spot Light",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   vectorInput("inputLightPosition", "CIAttributeTypePosition3", Vector(400, 600, 150)),
                   vectorInput("inputLightPointsAt", "CIAttributeTypePosition3", Vector(200, 200, 0)),
                   numberInput("inputBrightness", "CIAttributeTypeDistance", 3.0, 0.0, 10.0),
                   numberInput("inputConcentration", "CIAttributeTypeScalar", 0.1, 0.001, 1.5),
                   colorInput("inputColor", Color(1, 1, 1, 1), "CIAttributeTypeOpaqueColor")},
    };
    registerFilterFunction(description, spotLightOutput);
}

} // namespace ci
