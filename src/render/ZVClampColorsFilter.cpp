// ZVClampColorsFilter: every component of the unpremultiplied colour, alpha
// too, clamped to 0 to 1. The filter chain puts it after every filter, so it
// is a colour kernel that fuses with the filter before it, and a render to
// bytes does it in the store.

#include "ci/ClampColors.h"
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
        return ci::clampColors(imageValue("inputImage"));
    }
};

} // namespace

void registerZVClampColorsFilter()
{
    ci::registerFilterClass<ZVClampColorsFilter>();
}
