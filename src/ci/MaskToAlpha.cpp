// CIMaskToAlpha: a grey mask becomes white whose alpha is the mask's
// luminance (black: transparent, white: opaque).

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <algorithm>

namespace ci {
namespace {

class MaskToAlpha final : public Filter {
public:
    MaskToAlpha() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIMaskToAlpha",
            .displayName = "Mask to Alpha",
            .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                           "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage")},
        };
        return d;
    }

    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        static const ColorKernel kernel("CIMaskToAlpha", 1, [](const ColorKernelSpan& span) {
            const float* in = span.inputs[0];
            for (int i = 0; i < span.count * 4; i += 4) {
                const float l = std::clamp(0.2125f * in[i] + 0.7154f * in[i + 1] + 0.0721f * in[i + 2], 0.0f, 1.0f);
                span.output[i] = span.output[i + 1] = span.output[i + 2] = span.output[i + 3] = l;
            }
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerMaskToAlphaFilter()
{
    registerFilterClass<MaskToAlpha>();
}

} // namespace ci
