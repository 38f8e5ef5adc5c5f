// CIBlendWithMask: the mask's grey level mixes the image (white) with the
// background (black): out = t × m + b × (1 − m), m the mask's luminance.
// Without a background the image is masked against transparency.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

// Mixes two images pixel by pixel under a third, the mask. outputImage() reads the inputs by name,
// works out the extent and hands the images to one shared kernel, whose span.inputs follow the
// order of the list given to apply(): image, background, mask. The background is the optional
// input; an empty image stands in for it, so the kernel still gets three.
class BlendWithMask final : public Filter {
public:
    BlendWithMask() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIBlendWithMask",
            .displayName = "Blend With Mask",
            .categories = {"CICategoryStylize", "CICategoryVideo", "CICategoryStillImage",
                           "CICategoryHighDynamicRange", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage"), imageInput("inputBackgroundImage", false),
                       imageInput("inputMaskImage")},
        };
        return d;
    }

    Image outputImage() const override
    {
        if (!hasRequiredInputs())
            return {};
        static const ColorKernel kernel("CIBlendWithMask", 3, [](const ColorKernelSpan& span) {
            const float* t = span.inputs[0];
            const float* b = span.inputs[1];
            const float* m = span.inputs[2];
            for (int i = 0; i < span.count * 4; i += 4) {
                // The weights sum to 1, so opaque white gives k = 1. The mask's alpha is not read:
                // premultiplied half-transparent white (0.5, 0.5, 0.5, 0.5) gives 0.5.
                const float k = 0.2125f * m[i] + 0.7154f * m[i + 1] + 0.0721f * m[i + 2];
                for (int c = 0; c < 4; ++c)
                    span.output[i + c] = b[i + c] + (t[i + c] - b[i + c]) * k;
            }
        });
        const Image image = imageValue("inputImage");
        const Image mask = imageValue("inputMaskImage");
        Image background = imageValue("inputBackgroundImage");
        if (background.isNull())
            background = Image::emptyImage();
        // The image adds only its overlap with the mask: image x 0 to 100 and mask x 50 to 150 add
        // 50 to 100 to the background's extent.
        const Rect extent = uniteRects(background.extent(), intersectRects(image.extent(), mask.extent()));
        return kernel.apply(extent, {image, background, mask});
    }
};

} // namespace

void registerBlendWithMaskFilter()
{
    registerFilterClass<BlendWithMask>();
}

} // namespace ci
