// ZVClampColorsFilter: every component of the unpremultiplied colour, alpha
// too, clamped to 0 to 1. The filter chain puts it after every filter, so it
// is a colour kernel that fuses with the filter before it.

#include "ci/AdjustmentRows.h"
#include "ci/Kernel.h"
#include "render/ZVRendererFilters.h"

namespace {

class ZVClampColorsFilter final : public ci::Filter {
public:
    ZVClampColorsFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVClampColorsFilter",
            .displayName = "ZVClampColorsFilter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        static const ci::ColorKernel kernel("zvclampColors", 1, [](const ci::ColorKernelSpan& span) {
            ci::clampColorsRow(span.inputs[0], span.output, span.count);
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerZVClampColorsFilter()
{
    ci::registerFilterClass<ZVClampColorsFilter>();
}
