// CIConstantColorGenerator: an infinite image of one colour.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

// A source with no image input: outputImage depends on the one colour alone, and
// Image::imageWithColor makes the result.
class ConstantColorGenerator final : public Filter {
public:
    ConstantColorGenerator() : Filter(description()) {}

    static const FilterDescription& description()
    {
        // One description serves every instance; its default colour is opaque red.
        static const FilterDescription d{
            .name = "CIConstantColorGenerator",
            .displayName = "Constant Color",
            .categories = {"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {colorInput("inputColor", Color(1, 0, 0, 1))},
        };
        return d;
    }

    Image outputImage() const override
    {
        // Tested first, so the colour is read only when there is one; otherwise a
        // default-constructed Image is returned.
        if (!hasValue("inputColor"))
            return {};
        return Image::imageWithColor(colorValue("inputColor"));
    }
};

} // namespace

void registerConstantColorGeneratorFilter()
{
    registerFilterClass<ConstantColorGenerator>();
}

} // namespace ci
