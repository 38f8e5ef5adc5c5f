// CIAffineClamp: the image moved by an affine transform with its edge pixels
// extended outward, so the result is infinite and has no transparent fringe
// (the usual step before a blur). The clamp is applied before the transform
// so the moved edges stay as opaque as the source's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"

namespace ci {
namespace {

class AffineClamp final : public Filter {
public:
    AffineClamp() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIAffineClamp",
            .displayName = "Affine Clamp",
            .categories = {"CICategoryTileEffect", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"), transformInput("inputTransform")},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        return input.imageByClampingToExtent().imageByApplyingTransform(transformValue("inputTransform"),
                                                                        Sampling::Linear);
    }
};

} // namespace

void registerAffineClampFilter()
{
    registerFilterClass<AffineClamp>();
}

} // namespace ci
