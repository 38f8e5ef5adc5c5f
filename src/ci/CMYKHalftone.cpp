// CICMYKHalftone: the unpremultiplied colour as four inks on white paper.
// C, M, Y = 1 − R, G, B; black k = GCR × min(C, M, Y), and C, M and Y each
// lose UCR × k. Each ink is a dot screen (see HalftoneScreens.h) turned by
// "inputAngle" plus 15° (cyan), 75° (magenta), 0° (yellow) or 45° (black),
// inked where the screen's value is below the ink's; the inks multiply:
// R = (1 − c)(1 − k), G = (1 − m)(1 − k), B = (1 − y)(1 − k). Alpha and
// extent are the input's.

#include "ci/BuiltInFilters.h"
#include "ci/HalftoneScreens.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ci {
namespace {

constexpr double kInkAngles[4] = {15, 75, 0, 45}; // cyan, magenta, yellow, black, in degrees

Image cmykHalftoneOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const halftone::Placement placement = halftone::placementFromInputs(in, true);
    const float edge = halftone::edgeFromInputs(in);
    const float gcr = float(std::clamp(in.number("inputGCR"), 0.0, 1.0));
    const float ucr = float(std::clamp(in.number("inputUCR"), 0.0, 1.0));
    halftone::Placement inks[4];
    double cosines[4], sines[4];
    float stepU[4], stepV[4];
    for (int k = 0; k < 4; ++k) {
        inks[k] = placement;
        inks[k].angle += kInkAngles[k] * std::numbers::pi / 180;
        cosines[k] = std::cos(inks[k].angle);
        sines[k] = std::sin(inks[k].angle);
        stepU[k] = float(cosines[k] / inks[k].width);
        stepV[k] = float(-sines[k] / inks[k].width);
    }
    // A span's blocks, each with its inks' first pattern points.
    auto forEachInkBlock = [=](double x, double y, int count, const auto& row) {
        halftone::forEachBlock(int(std::floor(x)), count, [&](int i, int n, int blockX, int first) {
            halftone::InkPoints points;
            for (int k = 0; k < 4; ++k) {
                const halftone::PatternPoint start = halftone::patternPoint(inks[k], cosines[k], sines[k], blockX + 0.5, y);
                points.u0[k] = float(halftone::detail::frac(start.u));
                points.v0[k] = float(halftone::detail::frac(start.v));
                points.stepU[k] = stepU[k];
                points.stepV[k] = stepV[k];
            }
            row(i, n, first, points);
        });
    };
    const ColorKernel kernel(
        "CICMYKHalftone", 1,
        [=](const ColorKernelSpan& span) {
            forEachInkBlock(span.x, span.y, span.count, [&](int i, int n, int first, const halftone::InkPoints& points) {
                halftone::cmykRow(span.inputs[0] + 4 * i, span.output + 4 * i, n, first, points, edge, gcr, ucr);
            });
        },
        ColorKernelReads::ColorsAndPosition,
        [=](const ColorKernelByteSpan& span) {
            forEachInkBlock(span.x, span.y, span.count, [&](int i, int n, int first, const halftone::InkPoints& points) {
                const halftone::BytePixels row{span.input + 4 * i, span.inputFormat, span.output + 4 * i,
                                               span.outputFormat, span.outputUncached};
                halftone::cmykRow(row, n, first, points, edge, gcr, ucr);
            });
        });
    return kernel.apply(input.extent(), {input});
}

} // namespace

namespace halftone {

void cmykRowReference(const float* in, float* out, int count, int first, const InkPoints& inks, float edge, float gcr,
                      float ucr)
{
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const float a = in[3];
        if (!(a > 0)) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const float unpremultiply = 1 / a;
        float ink[4];
        for (int c = 0; c < 3; ++c)
            ink[c] = 1 - std::clamp(in[c] * unpremultiply, 0.0f, 1.0f);
        ink[3] = gcr * std::min({ink[0], ink[1], ink[2]});
        for (int c = 0; c < 3; ++c)
            ink[c] = std::max(ink[c] - ucr * ink[3], 0.0f);
        const float offset = float(first + i);
        float printed[4];
        for (int k = 0; k < 4; ++k) {
            const float p = dotValue(std::fma(offset, inks.stepU[k], inks.u0[k]),
                                     std::fma(offset, inks.stepV[k], inks.v0[k]));
            printed[k] = coverage(ink[k], p, edge);
        }
        const float paper = (1 - printed[3]) * a;
        for (int c = 0; c < 3; ++c)
            out[c] = (1 - printed[c]) * paper;
        out[3] = a;
    }
}

} // namespace halftone

void registerCMYKHalftoneFilter()
{
    static const FilterDescription description{
        .name = "CICMYKHalftone",
        .displayName = "CMYK Halftone",
        .categories = {"CICategoryHalftoneEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = [] {
            std::vector<InputDescription> inputs = halftone::screenInputs(true, -2, 100);
            inputs.push_back(numberInput("inputGCR", "CIAttributeTypeScalar", 1, 0, 1));
            inputs.push_back(numberInput("inputUCR", "CIAttributeTypeScalar", 0.5, 0, 1));
            return inputs;
        }(),
    };
    registerFilterFunction(description, cmykHalftoneOutput);
}

} // namespace ci
