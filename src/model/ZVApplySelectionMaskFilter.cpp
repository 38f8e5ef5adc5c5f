/*
 * Scales an image by the alpha of a mask, pixel by pixel, through a colour kernel built once and
 * shared by all instances. Creation by name goes through the filter registry, so the class is
 * registered before the lookup.
 */
#include "model/ZVApplySelectionMaskFilter.h"

#include "ci/Geometry.h"
#include "ci/Kernel.h"

const ci::FilterDescription& ZVApplySelectionMaskFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVApplySelectionMaskFilter",
        .displayName = "Apply selection mask Filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputMaskImage")},
    };
    return d;
}

void ZVApplySelectionMaskFilter::registerFilter()
{
    ci::registerFilterClass<ZVApplySelectionMaskFilter>();
}

std::shared_ptr<ci::Filter> ZVApplySelectionMaskFilter::filterWithName(const QString&)
{
    registerFilter();
    return ci::Filter::filterWithName(description().name);
}

ci::Image ZVApplySelectionMaskFilter::outputImage() const
{
    // With an input lacking, the answer is a null image rather than the unmasked one.
    if (!hasRequiredInputs())
        return {};
    static const ci::ColorKernel applySelectionMask("applySelectionMask", 2, [](const ci::ColorKernelSpan& span) {
        const float* image = span.inputs[0];
        const float* mask = span.inputs[1];
        for (int i = 0; i < span.count * 4; i += 4) {
            const float alpha = mask[i + 3];
            // Alpha is scaled along with the colours, which keeps the pixel premultiplied: (0.8,
            // 0.4, 0.2, 0.8) under mask alpha 0.5 becomes (0.4, 0.2, 0.1, 0.4).
            for (int c = 0; c < 4; ++c)
                span.output[i + c] = image[i + c] * alpha;
        }
    });
    const ci::Image image = imageValue("inputImage");
    const ci::Image mask = imageValue("inputMaskImage");
    // Outside either extent there is no pair of pixels to multiply, so the result covers only the
    // overlap.
    return applySelectionMask.apply(ci::intersectRects(image.extent(), mask.extent()), {image, mask});
}
