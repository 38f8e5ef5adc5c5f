// ZVSourceOverCompositing ("Custom Source Over Filter"): Normal, and every
// blend code without a filter of its own. Plain premultiplied source over;
// unlike the platform's filter it answers the other image when one of the two
// is missing, and nil only when both are.

#include "render/ZVRendererFilters.h"

namespace {

class ZVSourceOverCompositing final : public ci::Filter {
public:
    ZVSourceOverCompositing() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVSourceOverCompositing",
            .displayName = "Custom Source Over Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage", false), ci::imageInput("inputBackgroundImage", false)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image top = imageValue("inputImage");
        const ci::Image background = imageValue("inputBackgroundImage");
        if (top.isNull())
            return background;
        if (background.isNull())
            return top;
        // Images that do not overlap come out as each of them unchanged, which
        // is what source over gives too: one kernel serves both cases.
        return top.imageByCompositingOverImage(background);
    }
};

} // namespace

void registerZVSourceOverCompositing()
{
    ci::registerFilterClass<ZVSourceOverCompositing>();
}
