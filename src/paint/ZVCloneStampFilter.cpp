/*
 * Scales a source image by the alpha of a mask with one colour kernel shared by the whole process.
 * The description declares the two inputs, and outputImage() reads them back by the same names and
 * hands them to the kernel in the order source, mask, which the kernel relies on.
 */
#include "paint/ZVCloneStampFilter.h"

#include "ci/Kernel.h"

namespace {

const ci::ColorKernel& cloneStampKernel()
{
    static const ci::ColorKernel kernel("ZVCloneStampFilter", 2, [](const ci::ColorKernelSpan& span) {
        const float* source = span.inputs[0];
        const float* mask = span.inputs[1];
        for (int i = 0; i < span.count * 4; i += 4) {
            // Colour and alpha are scaled alike, so the result stays premultiplied: (0.4, 0.2, 0,
            // 0.8) under a mask alpha of 0.5 becomes (0.2, 0.1, 0, 0.4).
            const float m = mask[i + 3];
            for (int c = 0; c < 4; ++c)
                span.output[i + c] = source[i + c] * m;
        }
    });
    return kernel;
}

} // namespace

ZVCloneStampFilter::ZVCloneStampFilter() : Filter(description())
{
    // Made with the first filter of the class, kept for the process.
    cloneStampKernel();
}

const ci::FilterDescription& ZVCloneStampFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVCloneStampFilter",
        .displayName = "Clone stamp filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputMaskImage")},
    };
    return d;
}

ci::Image ZVCloneStampFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    const ci::Image source = imageValue("inputImage");
    const ci::Image mask = imageValue("inputMaskImage");
    return cloneStampKernel().apply(ci::intersectRects(source.extent(), mask.extent()), {source, mask});
}
