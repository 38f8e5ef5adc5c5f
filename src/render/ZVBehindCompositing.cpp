// ZVBehindCompositing: the painting tools' Behind mode (code −1): the
// background is drawn over the image, so new paint shows only where the
// backdrop is transparent.

#include "render/ZVRendererFilters.h"

namespace {

class ZVBehindCompositing final : public ci::Filter {
public:
    ZVBehindCompositing() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVBehindCompositing",
            .displayName = "ZVBehindCompositing",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        return outputOfFilter("CISourceOverCompositing", {{"inputImage", imageValue("inputBackgroundImage")},
                                                          {"inputBackgroundImage", imageValue("inputImage")}});
    }
};

} // namespace

void registerZVBehindCompositing()
{
    ci::registerFilterClass<ZVBehindCompositing>();
}
