// CIAffineTransform: the image moved by an affine transform, sampled linearly.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

// Holds no state of its own: the output is built from the current input values at each call.
class AffineTransformFilter final : public Filter {
public:
    AffineTransformFilter() : Filter(description()) {}

    static const FilterDescription& description()
    {
        // Built on the first call and shared by all instances, so the reference returned stays
        // valid after any one filter is gone.
        static const FilterDescription d{
            .name = "CIAffineTransform",
            .displayName = "Affine Transform",
            .categories = {"CICategoryGeometryAdjustment", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"), transformInput("inputTransform")},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        // Without an input image the result is a default-constructed Image, and the transform is
        // not read.
        if (input.isNull())
            return {};
        return input.imageByApplyingTransform(transformValue("inputTransform"), Sampling::Linear);
    }
};

} // namespace

void registerAffineTransformFilter()
{
    registerFilterClass<AffineTransformFilter>();
}

} // namespace ci
