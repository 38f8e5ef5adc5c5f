/*
 * Turns black, grey and white points into the four vectors of a tone map and applies that map to
 * an image. levelsVectors works the vectors out, inputs() packs them under the filter's keys, and
 * levelsOutput reads them back and passes them to a kernel that works row by row. The filter has
 * to be registered before it can be made by name, and its keys must agree in the description, in
 * inputs() and in vectorsFrom.
 */
#include "adjustments/ZVLevelsFilter.h"

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"

#include "ci/Kernel.h"

namespace {

ci::Vector toVector(const float* values, int count)
{
    double widened[4] = {};
    for (int i = 0; i < count; ++i)
        widened[i] = values[i];
    return ci::Vector::withValues(widened, count);
}

std::array<float, 4> bump(double centre, double black, double white, double weight)
{
    // The right scale is negative so that u is 0 at the centre and −1 at both black and white,
    // where the bump has faded to 0.
    return {float(centre), float(1.0 / (centre - black)), float(-1.0 / (white - centre)), float(weight)};
}

ci::InputDescription requiredVectorInput(const QString& key)
{
    ci::InputDescription input = ci::valueInput(key, ci::Value::Kind::Vector);
    input.required = true;
    return input;
}

LevelsVectors vectorsFrom(const ci::FilterInputs& in)
{
    LevelsVectors v;
    const auto read = [&](const char* key, float* values, int count) {
        const ci::Vector vector = in.vector(key);
        for (int i = 0; i < count; ++i)
            values[i] = float(vector.valueAtIndex(i));
    };
    read("linear", v.linear.data(), 2);
    read("midtone", v.midtone.data(), 4);
    read("dark", v.dark.data(), 4);
    read("light", v.light.data(), 4);
    return v;
}

ci::Image levelsOutput(const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const LevelsVectors vectors = vectorsFrom(in);
    const ci::ColorKernel kernel("levels", 1, [vectors](const ci::ColorKernelSpan& span) {
        adjustments::levelsRow(span.inputs[0], span.output, span.count, vectors);
    });
    return kernel.apply(input.extent(), {input});
}

} // namespace

ci::ValueMap LevelsVectors::inputs() const
{
    return {{"linear", toVector(linear.data(), 2)},
            {"midtone", toVector(midtone.data(), 4)},
            {"dark", toVector(dark.data(), 4)},
            {"light", toVector(light.data(), 4)}};
}

LevelsVectors levelsVectors(double black, double gray, double white)
{
    LevelsVectors v;
    v.linear = {float(-black / (white - black)), float(1.0 / (white - black))};
    // With black 0, grey 0.4 and white 1 the scales are 2.5 and about −1.67 and the weight is 0.5
    // − 0.4 = 0.1, so the line's 0.4 at the grey point is lifted to 0.5.
    v.midtone = bump(gray, black, white, (white + black) / 2 - gray);
    v.dark = bump((black + gray) / 2, black, white, 0);
    v.light = bump((gray + white) / 2, black, white, 0);
    return v;
}

void registerZVLevelsFilter()
{
    static const ci::FilterDescription description{
        .name = "ZVLevelsFilter",
        .displayName = "Custom Levels Filter",
        .categories = adjustmentsFilterCategories(),
        .inputs = {requiredVectorInput("linear"), requiredVectorInput("midtone"), requiredVectorInput("dark"),
                   requiredVectorInput("light"), ci::imageInput("inputImage")},
    };
    ci::registerFilterFunction(description, levelsOutput);
}
