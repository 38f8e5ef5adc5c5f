// ZVSmartReplaceColorDiameterFilter and ZVSmartSelectColorDiameterFilter:
// the grey mask of a colour range. Each pixel becomes opaque grey (q, q, q,
// 1), q its weight against "targetColor" for the range "diameter" ÷ 200,
// over the input's extent. The Select filter then blends the mask with
// transparent black through its optional "selectionMaskImage", so that what
// lies outside the selection shows black over the backdrop.

#include "adjustments/ZVSmartColorDiameterFilters.h"

#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVSmartColorDistance.h"

#include "ci/Kernel.h"

namespace {

const QStringList& diameterFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                                        "CICategoryNonSquarePixels"};
    return categories;
}

ci::InputDescription requiredColorInput(const QString& key)
{
    ci::InputDescription input = ci::valueInput(key, ci::Value::Kind::Color);
    input.required = true;
    return input;
}

ci::Image diameterOutput(const QString& kernelName, const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const ci::Color color = in.value("targetColor").toColor();
    const auto target =
        colordistance::pointOf(colordistance::hsvOf(float(color.red()), float(color.green()), float(color.blue())));
    const float range = float(in.number("diameter") / 200.0);
    const ci::ColorKernel kernel(kernelName, 1, [target, range](const ci::ColorKernelSpan& span) {
        colordistance::weightRow(span.inputs[0], span.output, span.count, target, range);
    });
    return kernel.apply(input.extent(), {input});
}

ci::Image selectOutput(const ci::FilterInputs& in)
{
    const ci::Image mask = diameterOutput(QStringLiteral("SelectColorDiameter"), in);
    const ci::Image selection = in.image("selectionMaskImage");
    if (!mask || !selection)
        return mask;
    const auto clear = ci::Filter::filterWithName("CIConstantColorGenerator", {{"inputColor", ci::Color::clear()}});
    const auto blend = ci::Filter::filterWithName("CIBlendWithMask", {{"inputImage", mask},
                                                                      {"inputBackgroundImage", clear->outputImage()},
                                                                      {"inputMaskImage", selection}});
    const ci::Rect extent = mask.extent();
    const auto crop = ci::Filter::filterWithName(
        "CICrop", {{"inputImage", blend->outputImage()},
                   {"inputRectangle", ci::Vector(extent.origin.x, extent.origin.y, extent.size.width, extent.size.height)}});
    return crop->outputImage();
}

} // namespace

void registerZVSmartColorDiameterFilters()
{
    static const ci::FilterDescription replace{
        .name = "ZVSmartReplaceColorDiameterFilter",
        .displayName = "Custom Smart Replace Color Diameter Filter",
        .categories = diameterFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredColorInput("targetColor"), requiredNumberInput("diameter")},
    };
    ci::registerFilterFunction(replace, [](const ci::FilterInputs& in) {
        return diameterOutput(QStringLiteral("replaceColorDiameter"), in);
    });
    static const ci::FilterDescription select{
        .name = "ZVSmartSelectColorDiameterFilter",
        .displayName = "Custom Smart Select Color Diameter Filter",
        .categories = diameterFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredColorInput("targetColor"), requiredNumberInput("diameter"),
                   ci::imageInput("selectionMaskImage", false)},
    };
    ci::registerFilterFunction(select, selectOutput);
}
