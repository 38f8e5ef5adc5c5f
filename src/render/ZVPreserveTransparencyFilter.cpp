// ZVPreserveTransparencyFilter ("Preserve Transparency Filter"): the image's
// colour with the alpha of "inputOriginalImage": a clipped stack takes its
// base layer's alpha, and an edit that preserves transparency keeps the
// layer's.

#include "ci/Kernel.h"
#include "render/ZVPixelMath.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVPreserveTransparencyFilter final : public ci::Filter {
public:
    ZVPreserveTransparencyFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVPreserveTransparencyFilter",
            .displayName = "Preserve Transparency Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputOriginalImage")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // The lambda captures nothing, so one static kernel serves all calls.
        static const ci::ColorKernel kernel("ZVPreserveTransparencyFilter", 2, [](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                const float* t = span.inputs[0] + 4 * i;
                const float alpha = span.inputs[1][4 * i + 3];
                float* out = span.output + 4 * i;
                // The colour is taken out of its own alpha and put under the new one: (0.2, 0.1,
                // 0, 0.5) with an original alpha of 1 becomes (0.4, 0.2, 0, 1). Where the image is
                // fully transparent there is no colour to recover, so the pixel turns black at the
                // original's alpha.
                for (int c = 0; c < 3; ++c)
                    out[c] = zvpixel::unpremultiplied(t[c], t[3]) * alpha;
                out[3] = alpha;
            }
        });
        const ci::Image original = imageValue("inputOriginalImage");
        // The original's extent bounds the result: image pixels beyond it are dropped, as they
        // would have no alpha to take.
        return kernel.apply(original.extent(), {imageValue("inputImage"), original});
    }
};

} // namespace

void registerZVPreserveTransparencyFilter()
{
    ci::registerFilterClass<ZVPreserveTransparencyFilter>();
}
