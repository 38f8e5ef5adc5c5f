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

#include <cmath>

const QStringList& colorRangeFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                                        "CICategoryNonSquarePixels"};
    return categories;
}

namespace {

// A component that is a whole 8-bit level is read as the pixels' bytes are,
// so that range 0 finds the pixels of exactly the target's colour.
float asPixelComponent(double component)
{
    const double level = std::round(component * 255.0);
    return std::abs(component * 255.0 - level) < 1e-4 ? float(level) * (1.0f / 255.0f) : float(component);
}

ci::InputDescription requiredColorInput(const QString& key)
{
    ci::InputDescription input = ci::valueInput(key, ci::Value::Kind::Color);
    input.required = true;
    return input;
}

} // namespace

colordistance::ColorPoint colorRangeTargetPoint(const ci::Color& color)
{
    return colordistance::pointOf(colordistance::hsvOf(asPixelComponent(color.red()), asPixelComponent(color.green()),
                                                       asPixelComponent(color.blue())));
}

namespace {

ci::Image diameterOutput(const QString& kernelName, const ci::FilterInputs& in)
{
    const ci::Image input = in.image("inputImage");
    const auto target = colorRangeTargetPoint(in.value("targetColor").toColor());
    const float range = float(in.number("diameter") / 200.0);
    const ci::ColorKernel kernel(kernelName, 1, [target, range](const ci::ColorKernelSpan& span) {
        colordistance::weightRow(span.inputs[0], span.output, span.count, target, range);
    });
    return kernel.apply(input.extent(), {input});
}

// The image where the selection mask is white, transparent where it is
// black, over the image's extent; the image itself without a mask.
ci::Image maskedBySelection(const ci::Image& image, const ci::Image& selection)
{
    if (!image || !selection)
        return image;
    const auto clear = ci::Filter::filterWithName("CIConstantColorGenerator", {{"inputColor", ci::Color::clear()}});
    const auto blend = ci::Filter::filterWithName("CIBlendWithMask", {{"inputImage", image},
                                                                      {"inputBackgroundImage", clear->outputImage()},
                                                                      {"inputMaskImage", selection}});
    const ci::Rect extent = image.extent();
    const auto crop = ci::Filter::filterWithName(
        "CICrop", {{"inputImage", blend->outputImage()},
                   {"inputRectangle", ci::Vector(extent.origin.x, extent.origin.y, extent.size.width, extent.size.height)}});
    return crop->outputImage();
}

ci::Image selectOutput(const ci::FilterInputs& in)
{
    return maskedBySelection(diameterOutput(QStringLiteral("SelectColorDiameter"), in), in.image("selectionMaskImage"));
}

// The selection's weights: (q, q, q, q) of the layer's pixels, put at the
// layer's place on the canvas ("inputImageOrigin", y up), at most the
// selection's mask.
ci::Image selectAlphaOutput(const ci::FilterInputs& in)
{
    ci::Image input = in.image("inputImage");
    if (!input)
        return {};
    const ci::Vector origin = in.value("inputImageOrigin").toVector();
    const ci::Rect extent = input.extent();
    if (origin.X() != extent.origin.x || origin.Y() != extent.origin.y)
        input = input.imageByApplyingTransform(
            ci::AffineTransform::translation(origin.X() - extent.origin.x, origin.Y() - extent.origin.y));
    const auto target = colorRangeTargetPoint(in.value("targetColor").toColor());
    const float range = float(in.number("diameter") / 200.0);
    const ci::ColorKernel kernel(QStringLiteral("SelectColorAlpha"), 1, [target, range](const ci::ColorKernelSpan& span) {
        colordistance::weightRow(span.inputs[0], span.output, span.count, target, range);
        for (int k = 0; k < span.count; ++k)
            span.output[4 * k + 3] = span.output[4 * k];
    });
    return maskedBySelection(kernel.apply(input.extent(), {input}), in.image("selectionMaskImage"));
}

} // namespace

void registerZVSmartColorDiameterFilters()
{
    static const ci::FilterDescription replace{
        .name = "ZVSmartReplaceColorDiameterFilter",
        .displayName = "Custom Smart Replace Color Diameter Filter",
        .categories = colorRangeFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredColorInput("targetColor"), requiredNumberInput("diameter")},
    };
    ci::registerFilterFunction(replace, [](const ci::FilterInputs& in) {
        return diameterOutput(QStringLiteral("replaceColorDiameter"), in);
    });
    static const ci::FilterDescription select{
        .name = "ZVSmartSelectColorDiameterFilter",
        .displayName = "Custom Smart Select Color Diameter Filter",
        .categories = colorRangeFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredColorInput("targetColor"), requiredNumberInput("diameter"),
                   ci::imageInput("selectionMaskImage", false)},
    };
    ci::registerFilterFunction(select, selectOutput);
    static const ci::FilterDescription selectAlpha{
        .name = "ZVSmartSelectColorAlphaFilter",
        .displayName = "Custom Smart Select Color Alpha Filter",
        .categories = colorRangeFilterCategories(),
        .inputs = {ci::imageInput("inputImage"), requiredColorInput("targetColor"), requiredNumberInput("diameter"),
                   ci::imageInput("selectionMaskImage", false), ci::valueInput("inputImageOrigin", ci::Value::Kind::Vector)},
    };
    ci::registerFilterFunction(selectAlpha, selectAlphaOutput);
}
