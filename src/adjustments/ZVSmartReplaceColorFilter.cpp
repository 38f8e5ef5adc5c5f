// ZVSmartReplaceColorFilter: the pixels near "targetColor" turned in hue,
// saturation and lightness, each by its shift times the pixel's weight for
// the range "diameter" ÷ 200. "hue" is the wheel's angle in degrees (the
// kernel turns the other way), "saturation" and "lightness" run −100 to 100.
// The kernel works on unpremultiplied colour and keeps the pixel's alpha; a
// pixel of weight 0 keeps its colour up to the HSL round trip.

#include "adjustments/ZVSmartReplaceColorFilter.h"

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSLConversions.h"
#include "adjustments/ZVSmartColorDiameterFilters.h"

#include "ci/Kernel.h"

#include <algorithm>
#include <cmath>

namespace replacecolor {

float hueShiftOfWheelHue(double degrees)
{
    const auto wrapped = [](long angle) {
        while (angle < 0)
            angle += 360;
        while (angle >= 360)
            angle -= 360;
        return angle;
    };
    const float turns = float(wrapped(360 - wrapped(std::lround(degrees)))) / 360.0f;
    return turns >= 0.5f ? turns - 1.0f : turns;
}

void replaceRow(const float* in, float* out, int count, const colordistance::ColorPoint& target, const Shifts& shifts)
{
    using namespace adjustments;
    // The weights of a run of pixels at once, through the vector row.
    constexpr int kRun = 256;
    float weights[4 * kRun];
    for (int first = 0; first < count; first += kRun) {
        const int run = std::min(kRun, count - first);
        colordistance::weightRow(in, weights, run, target, shifts.range);
        for (int p = 0; p < run; ++p, in += 4, out += 4) {
            const float alpha = in[3];
            const float q = weights[4 * p];
            // No colour to change, and none to divide by; a pixel of no
            // weight has every shift at zero and keeps its colour.
            if (alpha <= 0.0f || q == 0.0f) {
                std::copy(in, in + 4, out);
                continue;
            }
            float rgb[3];
            const float lightness = shifts.lightness * q;
            for (int c = 0; c < 3; ++c) {
                const float v = in[c] / alpha;
                rgb[c] = lightness <= 0.0f ? v + v * lightness : v + (1.0f - v) * lightness;
            }
            HSLD hsl = rgbToHSLD(rgb[0], rgb[1], rgb[2]);
            float hueShift = shifts.hue * q;
            if (hueShift == 1.0f)
                hueShift = 0.0f;
            float h = hsl.h + hueShift;
            if (h < 0.0f)
                h += 1.0f;
            else if (h >= 1.0f)
                h -= 1.0f;
            const float s = std::clamp(hsl.s + shifts.saturation * q, 0.0f, 1.0f);
            hslToRGB(h, s, hsl.l, rgb);
            for (int c = 0; c < 3; ++c)
                out[c] = rgb[c] * alpha;
            out[3] = alpha;
        }
    }
}

} // namespace replacecolor

namespace {

ci::Image replaceOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    if (!input)
        return {};
    const colordistance::ColorPoint target = colorRangeTargetPoint(in.value("targetColor").toColor());
    const replacecolor::Shifts shifts{.range = float(in.number("diameter") / 200.0),
                                      .hue = replacecolor::hueShiftOfWheelHue(in.number("hue")),
                                      .saturation = float(in.number("saturation") / 100.0),
                                      .lightness = float(in.number("lightness") / 100.0)};
    const ci::ColorKernel kernel(QStringLiteral("replaceColorDiameter"), 1, [target, shifts](const ci::ColorKernelSpan& span) {
        replacecolor::replaceRow(span.inputs[0], span.output, span.count, target, shifts);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

void registerZVSmartReplaceColorFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVSmartReplaceColorFilter",
        .displayName = "Custom Smart Replace Color Filter",
        .categories = colorRangeFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), ci::valueInput("targetColor", ci::Value::Kind::Color),
                   ci::valueInput("diameter", ci::Value::Kind::Number), ci::valueInput("hue", ci::Value::Kind::Number),
                   ci::valueInput("saturation", ci::Value::Kind::Number),
                   ci::valueInput("lightness", ci::Value::Kind::Number)},
    };
    ci::registerFilterFunction(description, replaceOutput);
}
