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

adjustments::ColorizeValues adjustments::colorizeValues(double hue, double saturation, double lightness)
{
    ColorizeValues v{float((360.0 - hue) / 360.0), float(saturation / 100.0), float(lightness / 100.0), 1, 0, {}};
    // c + c L below 0, c + (1 − c) L above.
    v.gain = v.lightness <= 0.0f ? 1.0f + v.lightness : 1.0f - v.lightness;
    v.offset = v.lightness <= 0.0f ? 0.0f : v.lightness;
    // The channel's weight of the standard HSL step at t = H + ⅓, H, H − ⅓:
    // what hslChannel answers for p = 0 and q = 1.
    const float shifts[3] = {0.3333333333f, 0.0f, -0.3333333333f};
    for (int k = 0; k < 3; ++k)
        v.weights[std::size_t(k)] = hslChannel(0.0f, 1.0f, v.hue + shifts[k]);
    return v;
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
