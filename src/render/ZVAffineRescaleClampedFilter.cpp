// ZVAffineRescaleClampedFilter: a reduced copy brought to its size on the
// canvas. The input is read with its edge pixels repeated outward, so the
// scaled image's border stays as opaque as the source's instead of fading
// against transparency; the output covers the transformed extent.

#include "render/ZVRendererFilters.h"

namespace {

class ZVAffineRescaleClampedFilter final : public ci::Filter {
public:
    ZVAffineRescaleClampedFilter() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZVAffineRescaleClampedFilter",
            .displayName = "ZVAffineRescaleClampedFilter",
            .categories = rendererFilterCategories(),
            .inputs = {ci::imageInput("inputImage"), ci::transformInput("inputTransform")},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        // The matrix is handed to the sampler in single precision.
        const ci::AffineTransform t = transformValue("inputTransform");
        const ci::AffineTransform transform{float(t.a), float(t.b), float(t.c), float(t.d), float(t.tx), float(t.ty)};
        return input.imageByClampingToExtent()
            .imageByApplyingTransform(transform, ci::Sampling::Linear)
            .imageByCroppingToRect(transform.apply(input.extent()));
    }
};

} // namespace

void registerZVAffineRescaleClampedFilter()
{
    ci::registerFilterClass<ZVAffineRescaleClampedFilter>();
}
