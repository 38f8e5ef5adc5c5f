// CISpotColor: on the unpremultiplied colour c, the nearest centre colour
// C_k (Euclidean distance d in RGB; the lowest k on ties) among the pairs
// whose closeness r_k = "inputClosenessk" is above 0 pulls c towards its
// replacement R_k: c + w (R_k − c), with w = t^(1 − contrast_k), where
// t = 1 − d / r_k and contrast_k = "inputContrastk" kept to 0 to 1. So w is
// 1 at d = 0 and 0 from d = r_k on; the higher the contrast, the closer to a
// step. Alpha is kept.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ci {
namespace {

struct SpotPair {
    std::array<float, 3> centre;
    std::array<float, 3> replacement;
    float closeness;
    float exponent; // 1 − contrast
};

constexpr int kPairs = 3;

void spotColorRow(const float* in, float* out, int count, const SpotPair* pairs, int pairCount)
{
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const float a = in[3];
        if (!(a > 0)) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const float c[3] = {in[0] / a, in[1] / a, in[2] / a};
        int nearest = -1;
        float nearestSquare = 0;
        for (int k = 0; k < pairCount; ++k) {
            const SpotPair& p = pairs[k];
            const float dr = c[0] - p.centre[0], dg = c[1] - p.centre[1], db = c[2] - p.centre[2];
            const float square = dr * dr + dg * dg + db * db;
            if (nearest < 0 || square < nearestSquare)
                nearest = k, nearestSquare = square;
        }
        const SpotPair& p = pairs[nearest];
        const float t = 1 - std::sqrt(nearestSquare) / p.closeness;
        if (!(t > 0)) {
            std::copy_n(in, 4, out);
            continue;
        }
        const float w = p.exponent == 1 ? t : std::pow(t, p.exponent);
        for (int ch = 0; ch < 3; ++ch)
            out[ch] = (c[ch] + w * (p.replacement[ch] - c[ch])) * a;
        out[3] = a;
    }
}

Image spotColorOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    std::array<SpotPair, kPairs> pairs{};
    int active = 0;
    for (int k = 1; k <= kPairs; ++k) {
        const QString n = QString::number(k);
        const double closeness = in.number("inputCloseness" + n);
        if (!(closeness > 0))
            continue;
        const Color centre = in.value("inputCenterColor" + n).toColor();
        const Color replacement = in.value("inputReplacementColor" + n).toColor();
        // Pairs keep their order, so the lowest k still wins a tie.
        pairs[std::size_t(active++)] = {
            {float(centre.red()), float(centre.green()), float(centre.blue())},
            {float(replacement.red()), float(replacement.green()), float(replacement.blue())},
            float(closeness), float(1 - std::clamp(in.number("inputContrast" + n), 0.0, 1.0))};
    }
    if (active == 0)
        return input;
    const ColorKernel kernel("CISpotColor", 1, [pairs, active](const ColorKernelSpan& span) {
        spotColorRow(span.inputs[0], span.output, span.count, pairs.data(), active);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerSpotColorFilter()
{
    // The Spot Color palette opens with these, of 255.
    auto colour = [](int r, int g, int b) { return Color(r / 255.0, g / 255.0, b / 255.0, 1.0); };
    static const FilterDescription description{
        .name = "CISpotColor",
        .displayName = "Spot Color",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   colorInput("inputCenterColor1", colour(20, 16, 18)),
                   colorInput("inputReplacementColor1", colour(112, 49, 50)),
                   numberInput("inputCloseness1", "CIAttributeTypeScalar", 0.22, 0.0, 0.5),
                   numberInput("inputContrast1", "CIAttributeTypeScalar", 0.98, 0.0, 1.0),
                   colorInput("inputCenterColor2", colour(134, 78, 88)),
                   colorInput("inputReplacementColor2", colour(233, 143, 129)),
                   numberInput("inputCloseness2", "CIAttributeTypeScalar", 0.15, 0.0, 0.5),
                   numberInput("inputContrast2", "CIAttributeTypeScalar", 0.98, 0.0, 1.0),
                   colorInput("inputCenterColor3", colour(235, 116, 85)),
                   colorInput("inputReplacementColor3", colour(232, 192, 155)),
                   numberInput("inputCloseness3", "CIAttributeTypeScalar", 0.5, 0.0, 0.5),
                   numberInput("inputContrast3", "CIAttributeTypeScalar", 0.99, 0.0, 1.0)},
    };
    registerFilterFunction(description, spotColorOutput);
}

} // namespace ci
