// CISourceAtopCompositing: the image over the background where the background
// is, nothing of the image elsewhere: out = t × b.a + b × (1 − t.a).
// Extent: the background's.

#include "ci/BuiltInFilters.h"
#include "ci/CompositingRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

// Blends two images through a two-input colour kernel, or returns an empty image when a required
// input is lacking. The constructor and outputImage() both rely on the one shared description,
// whose input keys must match the names looked up here.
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
        // Captures nothing from the filter, so one static kernel serves every instance.
        static const ColorKernel kernel("CISourceAtopCompositing", 2, [](const ColorKernelSpan& span) {
            sourceAtopRow(span.inputs[0], span.inputs[1], span.output, span.count);
        });
        const Image background = imageValue("inputBackgroundImage");
        // List order sets the span's indices: image 0, background 1. Alpha stays the background's:
        // 0.5 over 0.8 gives 0.5 × 0.8 + 0.8 × 0.5 = 0.8.
        return kernel.apply(background.extent(), {imageValue("inputImage"), background});
    }
};

} // namespace

void registerSourceAtopCompositingFilter()
{
    registerFilterClass<SourceAtopCompositing>();
}

} // namespace ci
