// ZV_CIF_ApplyInvertedSelectionMask: the image where the selection is not,
// every channel times 1 − the mask's alpha; the domain is the image's.

#include "transform/ZVTransformFilters.h"

#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace {

// Fades an image out where a mask is opaque, through a two-input colour kernel run over the
// image's extent. outputImage() reads both inputs by the names that description() declares, so the
// two must agree.
class ZV_CIF_ApplyInvertedSelectionMask final : public ci::Filter {
public:
    ZV_CIF_ApplyInvertedSelectionMask() : Filter(description()) {}

    static const ci::FilterDescription& description()
    {
        static const ci::FilterDescription d{
            .name = "ZV_CIF_ApplyInvertedSelectionMask",
            .displayName = "Custom ZV_CIF_ApplyInvertedSelectionMask Filter",
            .categories = transformFilterCategories(),
            .inputs = {ci::valueInput("inputImage", ci::Value::Kind::Image),
                       ci::valueInput("inputMaskImage", ci::Value::Kind::Image)},
        };
        return d;
    }

    ci::Image outputImage() const override
    {
        const ci::Image image = imageValue("inputImage");
        const ci::Image mask = imageValue("inputMaskImage");
        // Either input missing gives a null image, not the unmasked one.
        if (image.isNull() || mask.isNull())
            return {};
        static const ci::ColorKernel kernel("applySelectionMask", 2, [](const ci::ColorKernelSpan& span) {
            for (int i = 0; i < span.count; ++i) {
                // Only the mask's fourth float counts: an alpha of 0.25 keeps 0.75, turning 0.8
                // into 0.6. Colour and alpha shrink by the same factor, so premultiplied pixels
                // stay premultiplied.
                const float keep = 1 - span.inputs[1][4 * i + 3];
                for (int c = 0; c < 4; ++c)
                    span.output[4 * i + c] = span.inputs[0][4 * i + c] * keep;
            }
        });
        // The order here fixes the kernel's indices: image 0, mask 1.
        return kernel.apply(image.extent(), {image, mask});
    }
};

} // namespace

void registerZV_CIF_ApplyInvertedSelectionMask()
{
    ci::registerFilterClass<ZV_CIF_ApplyInvertedSelectionMask>();
}
