// ZVSmartColorizeFilter: every pixel takes one hue and one saturation and
// keeps its own HSL lightness, after a lightness shift towards black (below
// 0) or white (above 0). "hue" is in the wheel's degrees (360 minus the
// colour hue), "saturation" 0 to 100, "lightness" −100 to 100. The kernel
// works on unpremultiplied colour and premultiplies its clamped result by
// the pixel's alpha, which it keeps: on the sampled values a shift to white
// would put a translucent pixel's colour above its alpha.

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSLConversions.h"
#include "adjustments/ZVSmartColorizeFilter.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

void adjustments::smartColorizeRow(const float* in, float* out, int count, const ColorizeValues& values)
{
    const float L = values.lightness;
    for (int p = 0; p < count; ++p, in += 4, out += 4) {
        const float a = in[3];
        if (!(a > 0.0f)) {
            std::fill(out, out + 4, 0.0f);
            out[3] = a;
            continue;
        }
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const float v = in[k] / a;
            c[k] = L <= 0.0f ? v + v * L : v + (1.0f - v) * L;
        }
        const float l = (std::max({c[0], c[1], c[2]}) + std::min({c[0], c[1], c[2]})) / 2.0f;
        float rgb[3];
        hslToRGB(values.hue, values.saturation, l, rgb);
        const float alpha = std::clamp(a, 0.0f, 1.0f);
        for (int k = 0; k < 3; ++k)
            out[k] = std::clamp(rgb[k], 0.0f, 1.0f) * alpha;
        out[3] = alpha;
    }
}

adjustments::ColorizeValues adjustments::colorizeValues(double hue, double saturation, double lightness)
{
    return {float((360.0 - hue) / 360.0), float(saturation / 100.0), float(lightness / 100.0)};
}

namespace {

ci::Image smartColorizeOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    if (!input)
        return {};
    const adjustments::ColorizeValues values = adjustments::colorizeValues(
        in.number(QStringLiteral("hue")), in.number(QStringLiteral("saturation")),
        in.number(QStringLiteral("lightness")));
    const ci::ColorKernel kernel("zvSmartColorizeFilter", 1, [values](const ci::ColorKernelSpan& span) {
        adjustments::smartColorizeRow(span.inputs[0], span.output, span.count, values);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVSmartColorizeFilter()
{
    using Kind = ci::Value::Kind;
    static const ci::FilterDescription description{
        .name = "ZVSmartColorizeFilter",
        .displayName = "Custom Smart Colorize Filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels"},
        .inputs = {ci::valueInput("inputImage", Kind::Image), ci::valueInput("hue", Kind::Number),
                   ci::valueInput("saturation", Kind::Number), ci::valueInput("lightness", Kind::Number)},
    };
    ci::registerFilterFunction(description, smartColorizeOutput);
}
