// ZVDarkerColorFilter ("Custom DarkerColor Filter"): Darker Color (code 55).
// Whole pixels are chosen by luma (of the premultiplied colour): the bottom
// where it is darker, else the top. The choice is mixed with the usual
// separable-alpha form,
//   co = t·(1 − b.a) + b·(1 − t.a) + t.a·b.a·C,   αo = t.a + b.a − t.a·b.a,
// C being the unpremultiplied colour of the chosen pixel, so half-transparent
// pixels stay valid premultiplied colours.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVDarkerColorFilter final : public ci::Filter {
public:
    ZVDarkerColorFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVDarkerColorFilter",
            .displayName = "Custom DarkerColor Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        static const ci::ColorKernel kernel("ZVDarkerColorFilter", 2, [](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                const float* t = span.inputs[0] + 4 * i;
                const float* b = span.inputs[1] + 4 * i;
                float* out = span.output + 4 * i;
                const float* chosen = zvpixel::luma(b) < zvpixel::luma(t) ? b : t;
                const float both = t[3] * b[3];
                for (int c = 0; c < 3; ++c)
                    out[c] = t[c] * (1 - b[3]) + b[c] * (1 - t[3]) + both * zvpixel::unpremultiplied(chosen[c], chosen[3]);
                out[3] = t[3] + b[3] - both;
            }
        });
        const ci::Image top = imageValue("inputImage");
        const ci::Image background = imageValue("inputBackgroundImage");
        const ci::Rect both = ci::uniteRects(top.extent(), background.extent());
        return kernel.apply(both, {top, background}).imageByCroppingToRect(both);
    }
};

} // namespace

void registerZVDarkerColorFilter()
{
    ci::registerFilterClass<ZVDarkerColorFilter>();
}
