// ZVReplaceBlendMode (code 65): the image replaces the background, even where
// it is transparent. The renderer gives this code to the holder of a layer
// editor's filter output, so the output takes the layer's place.

#include "render/ZVRendererFilters.h"

namespace {

class ZVReplaceBlendMode final : public ci::Filter {
public:
    ZVReplaceBlendMode() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVReplaceBlendMode",
            .displayName = "ZVReplaceBlendMode",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage", false)},
        };
        return d;
    }

    ci::Image outputImage() const override { return imageValue("inputImage"); }
};

} // namespace

void registerZVReplaceBlendMode()
{
    ci::registerFilterClass<ZVReplaceBlendMode>();
}
