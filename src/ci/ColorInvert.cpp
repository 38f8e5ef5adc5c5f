// CIColorInvert: each colour channel becomes 1 − c on unpremultiplied colour;
// alpha is kept. On premultiplied pixels that is a − c.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"

namespace ci {
namespace {

class ColorInvert final : public Filter {
public:
    // The description has to be static: it is fetched for the base class before this object's own
    // construction has begun.
    ColorInvert() : Filter(description()) {}

    static const FilterDescription& description()
    {
        static const FilterDescription d{
            .name = "CIColorInvert",
            .displayName = "Color Invert",
            .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                           "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryBuiltIn"},
            .inputs = {imageInput("inputImage")},
        };
        return d;
    }

    // With alpha 0.5, a stored 0.2 (0.4 unpremultiplied) becomes 0.5 − 0.2 = 0.3, which is 0.6
    // unpremultiplied.
    Image outputImage() const override
    {
        const Image input = imageValue("inputImage");
        if (input.isNull())
            return {};
        // Built at the first call and shared by all instances. The lambda captures nothing, so no
        // state passes from one image to another.
        static const ColorKernel kernel("CIColorInvert", 1, [](const ColorKernelSpan& span) {
            invertRow(span.inputs[0], span.output, span.count);
        });
        return kernel.apply(input.extent(), {input});
    }
};

} // namespace

void registerColorInvertFilter()
{
    registerFilterClass<ColorInvert>();
}

} // namespace ci
