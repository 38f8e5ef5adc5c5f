// ZVSmartHueFilter: the hues of one band of the wheel turned by
// "hueAdjust" degrees, fading in from "angleL" to "angleLS" and out from
// "angleRS" to "angleR" (hue angles in degrees, increasing; a band given
// across 0 holds no hue). It works on the pixels as sampled, not
// unpremultiplied: the HSL round trip keeps max − min and (max + min) / 2,
// so it scales with alpha and a translucent pixel gets alpha times the
// result of its colour. Greys (hue 0, saturation 0) stay grey.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSLConversions.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace {

struct Band {
    float adjust, left, leftFull, rightFull, right; // turns, 0 to 1
};

void smartHueRow(const float* in, float* out, int count, const Band& band)
{
    using namespace adjustments;
    for (int p = 0; p < count; ++p, in += 4, out += 4) {
        const HSLD c = rgbToHSLD(in[0], in[1], in[2]);
        float h = c.h == kNoHue ? 0.0f : c.h;
        if (h < band.left || h > band.right) {
            std::copy(in, in + 4, out);
            continue;
        }
        float weight = 1.0f;
        if (h < band.leftFull)
            weight = (h - band.left) / (band.leftFull - band.left);
        else if (h > band.rightFull)
            weight = 1.0f - (h - band.rightFull) / (band.right - band.rightFull);
        h += band.adjust * weight;
        if (h < 0.0f)
            h += 1.0f;
        if (h > 1.0f)
            h -= 1.0f;
        hslToRGB(h, c.s, c.l, out);
        out[3] = in[3];
    }
}

ci::Image smartHueOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    if (!input)
        return {};
    const auto turns = [&](const char* key) { return float(in.number(QLatin1String(key))) / 360.0f; };
    const Band band{turns("hueAdjust"), turns("angleL"), turns("angleLS"), turns("angleRS"), turns("angleR")};
    const ci::ColorKernel kernel("zvSmartHueFilter", 1, [band](const ci::ColorKernelSpan& span) {
        smartHueRow(span.inputs[0], span.output, span.count, band);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVSmartHueFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVSmartHueFilter",
        .displayName = "Custom Smart Hue Filter",
        .categories = adjustmentsFilterCategories(),
        .inputs = {requiredImageInput("inputImage"), requiredNumberInput("hueAdjust"), requiredNumberInput("angleL"),
                   requiredNumberInput("angleLS"), requiredNumberInput("angleRS"), requiredNumberInput("angleR")},
    };
    ci::registerFilterFunction(description, smartHueOutput);
}
