// CIMinimumCompositing: the smaller of the two premultiplied values in every
// channel. Extent: the union (each side is transparent outside its own).

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

class MinimumCompositing final : public Filter {
public:
    MinimumCompositing() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIMinimumCompositing",
            .displayName = "Minimum",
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
        static const ColorKernel kernel("CIMinimumCompositing", 2, [](const ColorKernelSpan& span) {
            const float* t = span.inputs[0];
            const float* b = span.inputs[1];
            for (int i = 0; i < span.count * 4; ++i)
                span.output[i] = std::min(t[i], b[i]);
        });
        const Image image = imageValue("inputImage");
        const Image background = imageValue("inputBackgroundImage");
        return kernel.apply(uniteRects(image.extent(), background.extent()), {image, background});
    }
};

} // namespace

void registerMinimumCompositingFilter()
{
    registerFilterClass<MinimumCompositing>();
}

} // namespace ci
