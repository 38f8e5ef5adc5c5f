// ZVApplyMaskFilter ("Apply mask Filter"): a layer mask applied to its layer:
// every channel of the layer's pixel times the mask's grey (0.2125 r +
// 0.7154 g + 0.0721 b of the premultiplied mask pixel). With
// "inputMaskIsWhiteEdge" the mask is first laid (source atop) over
// "inputColor" across the layer's extent, so the layer shows where the mask
// has no pixels; without it the area outside the mask hides the layer.

#include "ci/CompositingRows.h"
#include "ci/Kernel.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVApplyMaskFilter final : public ci::Filter {
public:
    ZVApplyMaskFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVApplyMaskFilter",
            .displayName = "Apply mask Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputMaskImage"),
                       ci::colorInput("inputColor", ci::Color::white()),
                       ci::numberInput("inputMaskIsWhiteEdge", "CIAttributeTypeBoolean", 0, 0, 1)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        const ci::Image image = imageValue("inputImage");
        ci::Image mask = imageValue("inputMaskImage");
        ci::Rect domain = mask.extent();
        if (value("inputMaskIsWhiteEdge").toBool()) {
            const ci::Image edge = ci::Image::imageWithColor(colorValue("inputColor")).imageByCroppingToRect(image.extent());
            mask = outputOfFilter("CISourceAtopCompositing", {{"inputImage", mask}, {"inputBackgroundImage", edge}});
            domain = image.extent();
        }
        static const ci::ColorKernel kernel("ZVApplyMaskFilter", 2, [](const ci::ColorKernelSpan& span) {
            static constexpr float greyWeights[3] = {0.2125f, 0.7154f, 0.0721f};
            ci::scaleByMaskRow(span.inputs[0], span.inputs[1], greyWeights, span.output, span.count);
        });
        return kernel.apply(domain, {image, mask});
    }
};

} // namespace

void registerZVApplyMaskFilter()
{
    ci::registerFilterClass<ZVApplyMaskFilter>();
}
