// ZVMultiplyFilter ("Custom Multiply Filter"): Multiply (code 37), the
// platform's multiply blend under the program's own name.

#include "render/ZVRendererFilters.h"

namespace {

class ZVMultiplyFilter final : public ci::Filter {
public:
    ZVMultiplyFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        // Built on the first call and shared by all instances after it; the constructor and the
        // registration both rest on this one object.
        static const ci::FilterDescription d{
            .name = "ZVMultiplyFilter",
            .displayName = "Custom Multiply Filter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // With either image absent the result is null, not the other image, so a caller must
        // decide what stays. The input names match on both sides, so the values pass straight
        // through.
        return outputOfFilter("CIMultiplyBlendMode", {{"inputImage", imageValue("inputImage")},
                                                      {"inputBackgroundImage", imageValue("inputBackgroundImage")}});
    }
};

} // namespace

void registerZVMultiplyFilter()
{
    ci::registerFilterClass<ZVMultiplyFilter>();
}
