// CISourceOverCompositing: the image over the background, extent the union.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

// Leaves the blending and the resulting extent to Image's own compositing call, so no kernel is
// built here. A missing required input yields an empty image instead.
class SourceOverCompositing final : public Filter {
public:
    SourceOverCompositing() : Filter(description()) {}

    static const FilterDescription& description()
    {
        // Built on the first call and kept for the program's life, so the returned reference stays
        // valid.
        static const FilterDescription d{
            .name = "CISourceOverCompositing",
            .displayName = "Source Over",
            .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryInterlaced", "CICategoryNonSquarePixels", "CICategoryHighDynamicRange",
                           "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"), imageInput("inputBackgroundImage")},
        };
        return d;
    }

    Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        // The receiver lies on top and the argument beneath; swapping them would hide the image
        // behind its background.
        return imageValue("inputImage").imageByCompositingOverImage(imageValue("inputBackgroundImage"));
    }
};

} // namespace

void registerSourceOverCompositingFilter()
{
    registerFilterClass<SourceOverCompositing>();
}

} // namespace ci
