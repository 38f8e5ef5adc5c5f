// ZVOpacityFilter ("Opacity filter"): every channel of the premultiplied
// pixel times "inputOpacity" (0 to 1): a layer's opacity, and a stroke's.

#include "ci/Kernel.h"
#include "ci/PixelRows.h"
#include "render/ZVRendererFilters.h"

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
        // A null input gives a null image, so callers can chain this filter without a test of
        // their own.
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        const float opacity = float(numberValue("inputOpacity"));
        // Built anew for each call because the lambda captures the opacity; a static kernel would
        // keep the first value it saw. Alpha is scaled with the colour, so the pixel stays
        // premultiplied: (0.4, 0.2, 0, 0.8) at 0.5 becomes (0.2, 0.1, 0, 0.4).
        const ci::ColorKernel kernel("ZVOpacityFilter", 1, [opacity](const ci::ColorKernelSpan& span) {
            ci::scaleRow(span.inputs[0], opacity, span.output, span.count);
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerZVOpacityFilter()
{
    ci::registerFilterClass<ZVOpacityFilter>();
}
