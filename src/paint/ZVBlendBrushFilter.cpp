/*
 * Lays one image over another after scaling it by a mask's alpha. The constructor builds the
 * shared kernel, description declares the three inputs, and outputImage fetches them by the same
 * names and applies the kernel. The order of images given to apply must match the indices the
 * kernel reads.
 */
#include "paint/ZVBlendBrushFilter.h"

#include "ci/Kernel.h"

namespace {

const ci::ColorKernel& blendBrushKernel()
{
    static const ci::ColorKernel kernel("ZVBlendBrushFilter", 3, [](const ci::ColorKernelSpan& span) {
        const float* top = span.inputs[0];
        const float* mask = span.inputs[1];
        const float* bottom = span.inputs[2];
        for (int i = 0; i < span.count * 4; i += 4) {
            // Only the mask's alpha counts; its colour has no effect.
            const float m = mask[i + 3];
            // With a top alpha of 0.8 and m = 0.5, the top adds 0.4 and 0.6 of the background
            // stays. Where m is 0 the background passes unchanged.
            const float under = 1.0f - top[i + 3] * m;
            for (int c = 0; c < 4; ++c)
                span.output[i + c] = top[i + c] * m + under * bottom[i + c];
        }
    });
    return kernel;
}

} // namespace

ZVBlendBrushFilter::ZVBlendBrushFilter() : Filter(description())
{
    // Made with the first filter of the class, kept for the process.
    blendBrushKernel();
}

const ci::FilterDescription& ZVBlendBrushFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVBlendBrushFilter",
        .displayName = "Blend brush filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputMaskImage"),
                   ci::imageInput("inputBackgroundImage")},
    };
    return d;
}

ci::Image ZVBlendBrushFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    const ci::Image top = imageValue("inputImage");
    const ci::Image mask = imageValue("inputMaskImage");
    const ci::Image bottom = imageValue("inputBackgroundImage");
    // Top without mask, or mask without top, adds nothing, so only their overlap can widen the
    // result: with a background over 0 to 100, top 0 to 200 and mask 50 to 150, it spans 0 to 150.
    const ci::Rect extent = ci::uniteRects(bottom.extent(), ci::intersectRects(top.extent(), mask.extent()));
    return blendBrushKernel().apply(extent, {top, mask, bottom});
}
