// CISharpenLuminance: on unpremultiplied colour, the luma
// Y = 0.2125 R + 0.7154 G + 0.0721 B becomes Y′ = Y + s × (Y − G(Y)), with
// s = "inputSharpness" and G the Gaussian blur of standard deviation 1.69.
// Y′ − Y is added to R, G and B alike, so chroma stays; alpha is kept, and
// the result is clamped to valid premultiplied colour. The input is
// transparent outside its extent; the output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/Convolution.h"
#include "ci/ConvolutionKernels.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

namespace ci {
namespace {

constexpr double kLumaBlurSigma = 1.69;

Image sharpenLuminanceOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double sharpness = in.number("inputSharpness");
    if (sharpness == 0)
        return input;
    // The luma as an opaque grey, so its blur is G(Y) in every channel.
    static const ColorKernel luma("CISharpenLuminanceLuma", 1, [](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        for (int i = 0; i < span.count; ++i, in += 4) {
            const float y = float(unpremultipliedLuma(in));
            float* out = span.output + 4 * i;
            out[0] = out[1] = out[2] = y;
            out[3] = 1;
        }
    });
    const Image blurredLuma = Filter::filterWithName("CIGaussianBlur",
        {{"inputImage", luma.apply(input.extent(), {input})}, {"inputRadius", kLumaBlurSigma}})->outputImage();
    const ColorKernel sharpen("CISharpenLuminance", 2, [s = float(sharpness)](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        const float* blurred = span.inputs[1];
        for (int i = 0; i < span.count; ++i, in += 4, blurred += 4) {
            // Adding the change to unpremultiplied colour adds change × alpha here.
            const float change = s * (float(unpremultipliedLuma(in)) - blurred[0]) * in[3];
            float* out = span.output + 4 * i;
            for (int c = 0; c < 3; ++c)
                out[c] = in[c] + change;
            out[3] = in[3];
        }
        convolution::clampPremultiplied(span.output, std::size_t(span.count) * 4);
    });
    return sharpen.apply(input.extent(), {input, blurredLuma});
}

} // namespace

void registerSharpenLuminanceFilter()
{
    static const FilterDescription description{
        .name = "CISharpenLuminance",
        .displayName = "Sharpen Luminance",
        .categories = {"CICategorySharpen", "CICategoryStillImage", "CICategoryVideo", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"),
                   numberInput("inputSharpness", "CIAttributeTypeScalar", 0.4, 0.0, 2.0)},
    };
    registerFilterFunction(description, sharpenLuminanceOutput);
}

} // namespace ci
