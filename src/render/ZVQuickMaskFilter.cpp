// ZVQuickMaskFilter ("ZV Quick Mask Filter"): the quick-mask tint over the
// canvas rectangle (0, 0, "inputWidth", "inputHeight"). Where the mask is
// white the canvas is clear; where it is black or has no pixels it shows
// "inputColor" at the colour's own alpha; grey in between. Without a mask
// image the whole rectangle is tinted. "inputDefinition" and "inputRect" are
// kept and not read.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVQuickMaskFilter final : public ci::Filter {
public:
    ZVQuickMaskFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVQuickMaskFilter",
            .displayName = "ZV Quick Mask Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage", false),
                       ci::colorInput("inputColor", ci::Color(1, 0.1, 0, 0.7)),
                       ci::numberInput("inputWidth", "CIAttributeTypeScalar", 0, 0, 1e9),
                       ci::numberInput("inputHeight", "CIAttributeTypeScalar", 0, 0, 1e9),
                       ci::valueInput("inputDefinition", ci::Value::Kind::None),
                       ci::valueInput("inputRect", ci::Value::Kind::Vector)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Color color = colorValue("inputColor");
        const ci::Rect canvas(0, 0, numberValue("inputWidth"), numberValue("inputHeight"));
        const ci::Image mask = imageValue("inputImage");
        if (mask.isNull())
            return ci::Image::imageWithColor(color).imageByCroppingToRect(canvas);

        const float red = float(color.red());
        const float green = float(color.green());
        const float blue = float(color.blue());
        const float colorAlpha = float(color.alpha());
        const ci::ColorKernel kernel("ZVQuickMaskFilter", 1, [=](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                float* out = span.output + 4 * i;
                const float alpha = zvpixel::clamp01((1 - zvpixel::luma(span.inputs[0] + 4 * i)) * colorAlpha);
                out[0] = red * alpha;
                out[1] = green * alpha;
                out[2] = blue * alpha;
                out[3] = alpha;
            }
        });
        return kernel.apply(canvas, {mask});
    }
};

} // namespace

void registerZVQuickMaskFilter()
{
    ci::registerFilterClass<ZVQuickMaskFilter>();
}
