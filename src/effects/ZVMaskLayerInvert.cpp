// ZVMaskLayerInvert: a layer mask inverted over the canvas rectangle
// (0, 0, "inputImageSize"): the mask's missing area counts as its edge
// colour (black for "inputIsBlackEdge", else white), so it inverts too.
// Colours become 1 − c, alpha is kept.

#include "effects/ZVEffectsFilters.h"

#include "ci/Filter.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVMaskLayerInvert final : public ci::Filter {
public:
    ZVMaskLayerInvert() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVMaskLayerInvert",
            .displayName = "ZVMaskLayerInvert",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::valueInput("inputImageSize", ci::Value::Kind::Vector),
                       ci::valueInput("inputIsBlackEdge", ci::Value::Kind::Number)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image mask = imageValue("inputImage");
        if (mask.isNull())
            return {};
        const ci::Vector size = vectorValue("inputImageSize");
        const double edge = value("inputIsBlackEdge").toBool() ? 0 : 1;
        const ci::Image backing = outputOfFilter(
            "ZVQuickCropFilter", {{"inputImage", ci::Image::imageWithColor(ci::Color(edge, edge, edge, 1))},
                                  {"inputRectangle", ci::Vector(0, 0, size.X(), size.Y())}});
        const ci::Image backed =
            outputOfFilter("ZVSourceOverCompositing", {{"inputImage", mask}, {"inputBackgroundImage", backing}});
        return outputOfFilter("CIColorInvert", {{"inputImage", backed}});
    }
};

} // namespace

void registerZVMaskLayerInvert()
{
    ci::registerFilterClass<ZVMaskLayerInvert>();
}
