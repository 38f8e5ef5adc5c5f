// CISourceAtopCompositing: the image over the background where the background
// is, nothing of the image elsewhere: out = t × b.a + b × (1 − t.a).
// Extent: the background's.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

class SourceAtopCompositing final : public Filter {
public:
    SourceAtopCompositing() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CISourceAtopCompositing",
            .displayName = "Source Atop",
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
        static const ColorKernel kernel("CISourceAtopCompositing", 2, [](const ColorKernelSpan& span) {
            const float* t = span.inputs[0];
            const float* b = span.inputs[1];
            for (int i = 0; i < span.count * 4; i += 4) {
                const float ba = b[i + 3];
                const float k = 1.0f - t[i + 3];
                for (int c = 0; c < 4; ++c)
                    span.output[i + c] = t[i + c] * ba + b[i + c] * k;
            }
        });
        const Image background = imageValue("inputBackgroundImage");
        return kernel.apply(background.extent(), {imageValue("inputImage"), background});
    }
};

} // namespace

void registerSourceAtopCompositingFilter()
{
    registerFilterClass<SourceAtopCompositing>();
}

} // namespace ci
