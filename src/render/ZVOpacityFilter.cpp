// ZVOpacityFilter ("Opacity filter"): every channel of the premultiplied
// pixel times "inputOpacity" (0 to 1): a layer's opacity, and a stroke's.

#include "ci/Kernel.h"
#include "render/ZVRendererFilters.h"

#include <cstring>

namespace {

class ZVOpacityFilter final : public ci::Filter {
public:
    ZVOpacityFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVOpacityFilter",
            .displayName = "Opacity filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"),
                       ci::numberInput("inputOpacity", "CIAttributeTypeScalar", 1.0, 0.0, 1.0)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const float opacity = float(numberValue("inputOpacity"));
        const ci::ColorKernel kernel("ZVOpacityFilter", 1, [opacity](const ci::ColorKernelSpan& span) {
            // A pixel a vector: the same products as one channel at a time.
            using Pixel = float __attribute__((vector_size(16)));
            const float* in = span.inputs[0];
            float* out = span.output;
            const Pixel factor = {opacity, opacity, opacity, opacity};
            const int count = span.count;
            for (int i = 0; i < count; ++i) {
                Pixel p;
                std::memcpy(&p, in + 4 * i, sizeof p);
                p *= factor;
                std::memcpy(out + 4 * i, &p, sizeof p);
            }
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerZVOpacityFilter()
{
    ci::registerFilterClass<ZVOpacityFilter>();
}
