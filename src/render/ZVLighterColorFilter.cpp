// ZVLighterColorFilter ("Custom LighterColor Filter"): Lighter Color (code
// 57). Whole pixels are chosen by luma (of the premultiplied colour): the top
// where it is lighter, else the bottom; the chosen colour is kept as it is
// and only the alpha becomes t.a + (1 − t.a)·b.a.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVLighterColorFilter final : public ci::Filter {
public:
    ZVLighterColorFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVLighterColorFilter",
            .displayName = "Custom LighterColor Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        static const ci::ColorKernel kernel("ZVLighterColorFilter", 2, [](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                const float* t = span.inputs[0] + 4 * i;
                const float* b = span.inputs[1] + 4 * i;
                float* out = span.output + 4 * i;
                const float* chosen = zvpixel::luma(b) < zvpixel::luma(t) ? t : b;
                for (int c = 0; c < 3; ++c)
                    out[c] = chosen[c];
                out[3] = t[3] + (1 - t[3]) * b[3];
            }
        });
        const ci::Image top = imageValue("inputImage");
        const ci::Image background = imageValue("inputBackgroundImage");
        const ci::Rect both = ci::uniteRects(top.extent(), background.extent());
        return kernel.apply(both, {top, background}).imageByCroppingToRect(both);
    }
};

} // namespace

void registerZVLighterColorFilter()
{
    ci::registerFilterClass<ZVLighterColorFilter>();
}
