// ZVHueFilter: the classic Hue and Saturation palette's hue rotation,
// "inputAngle" in radians. The engine's hue adjustment at the same angle,
// so both classic palettes turn hues alike.

#include "adjustments/ZVAdjustmentsFilters.h"

#include "ci/Filter.h"

namespace {

ci::Image hueOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    if (!input)
        return {};
    auto hue = ci::Filter::filterWithName(QStringLiteral("CIHueAdjust"));
    if (!hue)
        return {};
    hue->setValue(input, QStringLiteral("inputImage"));
    hue->setValue(in.number(QStringLiteral("inputAngle")), QStringLiteral("inputAngle"));
    return hue->outputImage();
}

} // namespace

void registerZVHueFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVHueFilter",
        .displayName = "Custom Hue Filter",
        .categories = adjustmentsFilterCategories(),
        .inputs = {requiredImageInput("inputImage"), requiredNumberInput("inputAngle")},
    };
    ci::registerFilterFunction(description, hueOutput);
}
