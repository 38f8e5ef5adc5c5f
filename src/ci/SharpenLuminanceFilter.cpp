// CISharpenLuminance: on unpremultiplied colour, the luma
// Y = 0.2125 R + 0.7154 G + 0.0721 B becomes Y′ = Y + s × (Y − G(Y)), with
// s = "inputSharpness" and G the Gaussian blur of standard deviation 1.69.
// Y′ − Y is added to R, G and B alike, so chroma stays; alpha is kept, and
// the result is clamped to valid premultiplied colour. The input is
// transparent outside its extent; the output keeps the input's extent.

#include "ci/BuiltInFilters.h"
#include "ci/Convolution.h"
#include "ci/ConvolutionFilter.h"
#include "ci/ConvolutionSupport.h"
#include "ci/ConvolutionKernels.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"
#include "ci/LineOverlayRows.h"

namespace ci {
namespace {

constexpr double kLumaBlurSigma = 1.69;

// Floats a row of one channel holds past its pixels, for sums that go four
// floats at a time.
constexpr int kPlaneSlack = 4;

int roundedUp(int floats) { return (floats + 3) / 4 * 4; }

// CIGaussianBlur of the luma image (the luma as an opaque grey, transparent
// outside the input) over the destination, in its colour channels: the same
// separable sums in the same order, on the luma alone rather than on four
// channels of which the sharpening reads one. Outside the input the luma
// is 0, as it is of transparent pixels; the sums skip the rows out of the
// source where the blur adds nothing.
void blurLuma(const ConstFloatPixelRegion& s, const FloatPixelRegion& d, std::span<const float> weights)
{
    if (convolution::isEmpty(d))
        return;
    if (convolution::isEmpty(s)) {
        convolution::clearRegion(d);
        return;
    }
    const int taps = int(weights.size());
    const int reach = taps / 2;
    const int cx0 = d.x - reach;
    const int sx0 = std::max(cx0, s.x), sx1 = std::min(d.x + d.width + reach, s.x + s.width);
    const int across = std::max(sx1 - sx0, 0);
    // The source's lumas over the columns the vertical pass reads.
    const std::size_t planeStride = std::size_t(roundedUp(across) + kPlaneSlack);
    std::vector<float> plane(planeStride * std::size_t(s.height), 0.0f);
    if (across > 0)
        for (int y = 0; y < s.height; ++y)
            unpremultipliedLumaRow(s.pixelAt(sx0, s.y + y), &plane[std::size_t(y) * planeStride], std::size_t(across),
                                   LumaLayout::Single);
    const int verticalWidth = d.width + 2 * reach;
    const std::size_t verticalStride = std::size_t(roundedUp(verticalWidth) + kPlaneSlack);
    std::vector<float> vertical(verticalStride * std::size_t(d.height), 0.0f);
    std::vector<const float*> in(weights.size());
    std::vector<float> w(weights.size());
    for (int r = 0; r < d.height; ++r) {
        float* row = &vertical[std::size_t(r) * verticalStride];
        int used = 0;
        for (int t = 0; t < taps && across > 0; ++t) {
            const int sy = d.y + r + t - reach;
            if (sy < s.y || sy >= s.y + s.height)
                continue;
            in[std::size_t(used)] = &plane[std::size_t(sy - s.y) * planeStride];
            w[std::size_t(used)] = weights[std::size_t(t)];
            ++used;
        }
        if (used == 0)
            continue;
        const std::size_t left = std::size_t(sx0 - cx0);
        convolution::weightedSum(row + left, in.data(), w.data(), used, std::size_t(roundedUp(across)));
        // Past the source the rows stay 0, whatever the rounded-up sums left there.
        std::fill(row + left + std::size_t(across), row + verticalStride, 0.0f);
    }
    std::vector<float> sums(std::size_t(roundedUp(d.width)));
    for (int r = 0; r < d.height; ++r) {
        for (int t = 0; t < taps; ++t)
            in[std::size_t(t)] = &vertical[std::size_t(r) * verticalStride] + t;
        convolution::weightedSum(sums.data(), in.data(), weights.data(), taps, sums.size());
        float* out = d.pixelAt(d.x, d.y + r);
        for (int x = 0; x < d.width; ++x, out += 4)
            out[0] = out[1] = out[2] = out[3] = sums[std::size_t(x)];
    }
}

Image sharpenLuminanceOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const double sharpness = in.number("inputSharpness");
    if (sharpness == 0)
        return input;
    // G(Y) in every channel.
    const Image blurredLuma = applyRegionConvolution("CISharpenLuminanceBlur", input,
        gaussianBlurReach(kLumaBlurSigma), 3 * kLumaBlurSigma,
        [weights = gaussianKernelWeights(kLumaBlurSigma)](const ConstFloatPixelRegion& source,
            const FloatPixelRegion& destination, SourceEdges) { blurLuma(source, destination, weights); });
    const ColorKernel sharpen("CISharpenLuminance", 2, [s = float(sharpness)](const ColorKernelSpan& span) {
        // Adding the change to unpremultiplied colour adds change × alpha here.
        sharpenLuminanceRow(span.inputs[0], span.inputs[1], s, span.output, std::size_t(span.count));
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
