/*
 * Declares the filter's inputs and builds its output as a chain of smaller filters. The mask goes
 * through the opacity filter and is moved to the origin, then decides where the solid colour shows
 * and where clear does; the caller's compositing filter lays that over the layer. A last optional
 * step takes the layer and the result to keep the layer's transparency.
 */
#include "paint/ZVFillFilter.h"

#include "render/ZVRendererFilters.h"

const ci::FilterDescription& ZVFillFilter::description()
{
    const auto required = [](ci::InputDescription input) {
        input.required = true;
        return input;
    };
    // Built once, on the first call; the reference handed to the base class by the constructor
    // stays valid afterwards.
    static const ci::FilterDescription d{
        .name = "ZVFillFilter",
        .displayName = "Fill Filter",
        .categories = {"CICategoryColorAdjustment", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputMaskImage"),
                   required(ci::valueInput("fillColor", ci::Value::Kind::Color)),
                   required(ci::valueInput("originX", ci::Value::Kind::Number)),
                   required(ci::valueInput("originY", ci::Value::Kind::Number)),
                   required(ci::valueInput("fillOpacity", ci::Value::Kind::Number)),
                   required(ci::valueInput("compositeFilter", ci::Value::Kind::Filter)),
                   ci::valueInput("preserveTransparency", ci::Value::Kind::Number)},
    };
    return d;
}

void ZVFillFilter::initialize()
{
    registerRendererFilters();
    ci::registerFilterClass<ZVFillFilter>();
}

std::shared_ptr<ZVFillFilter> ZVFillFilter::filterWithName(const QString&)
{
    initialize();
    return std::make_shared<ZVFillFilter>();
}

ci::Image ZVFillFilter::outputImage() const
{
    const std::shared_ptr<ci::Filter> composite = value("compositeFilter").toFilter();
    if (!hasRequiredInputs() || !composite)
        return {};
    // An object made with the public constructor has not passed through filterWithName, so the
    // names looked up below are registered here too.
    initialize();
    const ci::Image layer = imageValue("inputImage");

    auto generator = ci::Filter::filterWithName("CIConstantColorGenerator");
    generator->setValue(colorValue("fillColor"), "inputColor");
    const ci::Image color = generator->outputImage();

    auto opacity = ci::Filter::filterWithName("ZVOpacityFilter");
    opacity->setValue(imageValue("inputMaskImage"), "inputImage");
    opacity->setValue(numberValue("fillOpacity"), "inputOpacity");

    auto blend = ci::Filter::filterWithName("CIBlendWithMask");
    blend->setValue(color, "inputImage");
    // The generator is used twice, so the fill colour's image has to be taken before its input
    // turns clear.
    generator->setValue(ci::Color::clear(), "inputColor");
    blend->setValue(generator->outputImage(), "inputBackgroundImage");

    // Only the mask needs moving, since the constant colour has no edges. With originX 10 and
    // originY 20, the mask's point (0, 0) lands on (10, 20).
    auto move = ci::Filter::filterWithName("CIAffineTransform");
    move->setValue(opacity->outputImage(), "inputImage");
    move->setValue(ci::AffineTransform::translation(float(numberValue("originX")), float(numberValue("originY"))),
                   "inputTransform");
    blend->setValue(move->outputImage(), "inputMaskImage");

    // The layer is the backdrop and the masked colour the source; blends that treat the two
    // differently depend on this order.
    composite->setValue(layer, "inputBackgroundImage");
    composite->setValue(blend->outputImage(), "inputImage");
    const ci::Image result = composite->outputImage();
    if (!value("preserveTransparency").toBool())
        return result;

    auto preserve = ci::Filter::filterWithName("ZVPreserveTransparencyFilter");
    preserve->setValue(layer, "inputOriginalImage");
    preserve->setValue(result, "inputImage");
    return preserve->outputImage();
}
