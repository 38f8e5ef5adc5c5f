// CIColorMap: the luma L = 0.2125 R + 0.7154 G + 0.0721 B of the
// unpremultiplied colour, clamped to 0 to 1, looks up a colour along the
// bottom row of the gradient image: L = 0 is the first pixel's centre,
// L = 1 the last's, linear between centres. The premultiplied colour found
// is multiplied by the input's alpha. The output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/ColorEffectRows.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "platform/Log.h"

#include <algorithm>

namespace ci {
namespace {

Image colorMapOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Image gradient = in.image("inputGradientImage");
    const Rect gradientExtent = gradient.extent();
    if (isEmptyExtent(gradientExtent) || isInfiniteRect(gradientExtent)) {
        // Without a finite row there is nothing to look up.
        ZV_LOG(QStringLiteral("CIColorMap: the gradient image has no finite bottom row; the input is kept"));
        return input;
    }
    const PixelRect row = pixelsTouchedBy(gradientExtent);
    const Rect rowRect(row.x, row.y, row.width, 1);
    const GeneralKernel kernel("CIColorMap", [row](const KernelOutput& out, std::span<const Sampler> inputs) {
        const Sampler& source = inputs[0];
        const float* colours = inputs[1].pixel(row.x, row.y);
        const float last = float(row.width - 1);
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            const float* p = source.pixel(out.region.x, y);
            float* o = out.row(y);
            for (int x = 0; x < out.region.width; ++x, p += 4, o += 4) {
                const float a = p[3];
                if (!(a > 0)) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                const float l = std::clamp((kLumaRed * p[0] + kLumaGreen * p[1] + kLumaBlue * p[2]) / a, 0.0f, 1.0f);
                const float t = l * last;
                const int i = std::min(int(t), std::max(row.width - 2, 0));
                const float f = t - float(i);
                const float* g0 = colours + 4 * i;
                const float* g1 = row.width > 1 ? g0 + 4 : g0;
                for (int c = 0; c < 4; ++c)
                    o[c] = a * (g0[c] + f * (g1[c] - g0[c]));
            }
        }
    });
    return kernel.apply(input.extent(), {Sampler(input, Sampling::Nearest), Sampler(gradient, Sampling::Nearest)},
                        [rowRect](int index, const Rect& dest) { return index == 0 ? dest : rowRect; });
}

} // namespace

void registerColorMapFilter()
{
    static const FilterDescription description{
        .name = "CIColorMap",
        .displayName = "Color Map",
        .categories = {"CICategoryColorEffect", "CICategoryVideo", "CICategoryInterlaced",
                       "CICategoryNonSquarePixels", "CICategoryStillImage", "CICategoryHighDynamicRange",
                       "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   [] {
                       InputDescription gradient = imageInput("inputGradientImage", true, "Gradient Image");
                       gradient.type = "CIAttributeTypeGradient";
                       return gradient;
                   }()},
    };
    registerFilterFunction(description, colorMapOutput);
}

} // namespace ci
