#include "ci/HalftoneScreens.h"

#include "ci/ColorEffectRows.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ci::halftone {
namespace {

double frac(double x)
{
    return x - std::floor(x);
}

// The covered fraction of a unit cell by a disc of squared radius s about its centre.
double dotArea(double s)
{
    if (s <= 0.25)
        return std::numbers::pi * s;
    if (s >= 0.5)
        return 1.0;
    const double d = std::sqrt(s);
    // Four circular segments beyond the cell's sides, each cut at ½ from the centre.
    const double segment = s * std::acos(0.5 / d) - 0.5 * std::sqrt(s - 0.25);
    return std::numbers::pi * s - 4 * segment;
}

// dotArea sampled over s in [0, ½], read linearly between entries: the acos
// per pixel would cost more than the rest of the screen.
constexpr int kDotSteps = 4096;

const std::array<float, kDotSteps + 2>& dotTable()
{
    static const auto table = [] {
        std::array<float, kDotSteps + 2> t{};
        for (int i = 0; i <= kDotSteps; ++i)
            t[std::size_t(i)] = float(dotArea(0.5 * i / kDotSteps));
        t[kDotSteps + 1] = 1.0f;
        return t;
    }();
    return table;
}

} // namespace

float dotValue(double u, double v)
{
    const double du = frac(u) - 0.5, dv = frac(v) - 0.5;
    const double position = std::min(du * du + dv * dv, 0.5) * (2.0 * kDotSteps);
    const int i = int(position);
    const float f = float(position - i);
    const auto& table = dotTable();
    return table[std::size_t(i)] + f * (table[std::size_t(i) + 1] - table[std::size_t(i)]);
}

float lineValue(double v)
{
    return float(2 * std::fabs(frac(v) - 0.5));
}

float hatchedValue(double u, double v)
{
    const float p = std::max(lineValue(u), lineValue(v));
    return p * p;
}

float circularValue(double r)
{
    return lineValue(r);
}

float coverage(float value, float p, float edge)
{
    const float width = edge * std::min({1.0f, 2 * value, 2 * (1 - value)});
    if (!(width > 0))
        return value >= 1 || p < value ? 1.0f : 0.0f;
    return std::clamp(0.5f + (value - p) / width, 0.0f, 1.0f);
}

Placement placementFromInputs(const FilterInputs& in, bool hasAngle)
{
    const Vector centre = in.vector("inputCenter");
    return {centre.valueAtIndex(0), centre.valueAtIndex(1), hasAngle ? in.number("inputAngle") : 0.0,
            std::max(in.number("inputWidth"), 1.0)};
}

float edgeFromInputs(const FilterInputs& in)
{
    return float(1 - std::clamp(in.number("inputSharpness"), 0.0, 1.0));
}

PatternPoint patternPoint(const Placement& placement, double x, double y)
{
    const double dx = x - placement.centreX, dy = y - placement.centreY;
    const double c = std::cos(placement.angle), s = std::sin(placement.angle);
    return {(c * dx + s * dy) / placement.width, (c * dy - s * dx) / placement.width};
}

Image screenImage(const Image& input, Screen screen, const Placement& placement, float edge)
{
    const ColorKernel kernel("HalftoneScreen", 1, [=](const ColorKernelSpan& span) {
        const PatternPoint start = patternPoint(placement, span.x, span.y);
        const double stepU = std::cos(placement.angle) / placement.width;
        const double stepV = -std::sin(placement.angle) / placement.width;
        const float* in = span.inputs[0];
        float* out = span.output;
        for (int i = 0; i < span.count; ++i, in += 4, out += 4) {
            const float a = in[3];
            if (!(a > 0)) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const double u = start.u + i * stepU, v = start.v + i * stepV;
            float p = 0;
            switch (screen) {
            case Screen::Dot:
                p = dotValue(u, v);
                break;
            case Screen::Line:
                p = lineValue(v);
                break;
            case Screen::Hatched:
                p = hatchedValue(u, v);
                break;
            case Screen::Circular:
                p = circularValue(std::hypot(u, v));
                break;
            }
            const float luma = std::clamp((kLumaRed * in[0] + kLumaGreen * in[1] + kLumaBlue * in[2]) / a, 0.0f, 1.0f);
            const float grey = coverage(luma, p, edge) * a;
            out[0] = out[1] = out[2] = grey;
            out[3] = a;
        }
    }, ColorKernelReads::ColorsAndPosition);
    return kernel.apply(input.extent(), {input});
}

Image screenFilterOutput(const FilterInputs& in, Screen screen)
{
    return screenImage(in.image("inputImage"), screen, placementFromInputs(in, screen != Screen::Circular),
                       edgeFromInputs(in));
}

std::vector<InputDescription> screenInputs(bool hasAngle, double minimumWidth, double sliderMaximumWidth)
{
    std::vector<InputDescription> inputs{imageInput("inputImage"),
                                         vectorInput("inputCenter", "CIAttributeTypePosition", Vector(150, 150))};
    if (hasAngle)
        inputs.push_back(numberInput("inputAngle", "CIAttributeTypeAngle", 0, -std::numbers::pi, std::numbers::pi));
    inputs.push_back(numberInput("inputWidth", "CIAttributeTypeDistance", 6, minimumWidth, sliderMaximumWidth, 2, sliderMaximumWidth));
    inputs.push_back(numberInput("inputSharpness", "CIAttributeTypeScalar", 0.7, 0, 1));
    return inputs;
}

} // namespace ci::halftone
