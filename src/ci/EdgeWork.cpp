// CIEdgeWork: on the luma L = 0.2125 R + 0.7154 G + 0.0721 B of the
// unpremultiplied colour, the difference of Gaussians
// D = G_σ(L) − G_1.6σ(L), σ = "inputRadius"; the output is grey
// v = clamp(0.5 + D / 0.02, 0, 1) (white where D > 0, black elsewhere, a
// ramp of ±0.01 between) and opaque over the input's extent. The input's
// edge pixels repeat outward, so its border is no edge. A radius of 0 or
// less has no difference: uniform mid-grey.

#include "ci/BuiltInFilters.h"
#include "ci/Convolution.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/LineOverlayRows.h"

#include <algorithm>

namespace ci {
namespace {

Image blurred(const Image& image, double sigma)
{
    return Filter::filterWithName("CIGaussianBlur", {{"inputImage", image}, {"inputRadius", sigma}})->outputImage();
}

Image edgeWorkOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double sigma = std::min(in.number("inputRadius"), 20.0);
    if (!(sigma > 0)) {
        const ColorKernel grey("CIEdgeWorkFlat", 1, [](const ColorKernelSpan& span) {
            std::fill_n(span.output, std::size_t(span.count) * 4, 0.5f);
            for (int i = 0; i < span.count; ++i)
                span.output[4 * i + 3] = 1;
        });
        return grey.apply(input.extent(), {input});
    }
    const ColorKernel luma("CIEdgeWorkLuma", 1, [](const ColorKernelSpan& span) {
        unpremultipliedLumaRow(span.inputs[0], span.output, std::size_t(span.count), LumaLayout::OpaqueGrey);
    });
    const Image lumas = luma.apply(input.extent(), {input}).imageByClampingToExtent();
    const ColorKernel ramp("CIEdgeWork", 2, [](const ColorKernelSpan& span) {
        const float* narrow = span.inputs[0];
        const float* wide = span.inputs[1];
        for (int i = 0; i < span.count; ++i) {
            const float v = std::clamp(0.5f + (narrow[4 * i] - wide[4 * i]) * 50.0f, 0.0f, 1.0f);
            float* o = span.output + 4 * i;
            o[0] = o[1] = o[2] = v;
            o[3] = 1;
        }
    });
    return ramp.apply(input.extent(), {blurred(lumas, sigma), blurred(lumas, 1.6 * sigma)});
}

} // namespace

void registerEdgeWorkFilter()
{
    static const FilterDescription description{
        .name = "CIEdgeWork",
        .displayName = "Edge Work",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputRadius", "CIAttributeTypeDistance", 3.0, 0.0, 20.0)},
    };
    registerFilterFunction(description, edgeWorkOutput);
}

} // namespace ci
