/*
 * Fades a layer by the alpha of an eraser image. outputImage fetches the two inputs by the names
 * in description and passes them to erasedImage, which runs the shared two-input kernel and can
 * also be called without a filter object.
 */
#include "paint/ZVBlendEraserFilter.h"

#include "ci/Kernel.h"

namespace {

const ci::ColorKernel& eraserKernel()
{
    static const ci::ColorKernel kernel("ZVEraserKernel", 2, [](const ci::ColorKernelSpan& span) {
        const float* layer = span.inputs[0];
        const float* eraser = span.inputs[1];
        for (int i = 0; i < span.count * 4; i += 4) {
            // An eraser alpha of 0.25 keeps 0.75. Colour and alpha shrink together because the
            // pixels are premultiplied: colour 0.4 at alpha 0.8 becomes 0.3 at 0.6.
            const float kept = 1.0f - eraser[i + 3];
            for (int c = 0; c < 4; ++c)
                span.output[i + c] = layer[i + c] * kept;
        }
    });
    return kernel;
}

} // namespace

ZVBlendEraserFilter::ZVBlendEraserFilter() : Filter(description())
{
    // Made with the first filter of the class, kept for the process.
    eraserKernel();
}

const ci::FilterDescription& ZVBlendEraserFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVBlendEraserFilter",
        .displayName = "Blend eraser filter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
    };
    return d;
}

ci::Image ZVBlendEraserFilter::erasedImage(const ci::Image& layer, const ci::Image& eraser, const ci::Rect& extent)
{
    // The kernel reads the layer as input 0 and the eraser as input 1; swapped, the stroke would
    // be erased by the layer.
    return eraserKernel().apply(extent, {layer, eraser});
}

ci::Image ZVBlendEraserFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    const ci::Image layer = imageValue("inputBackgroundImage");
    // The layer's extent is enough: beyond it there is nothing to erase, however far the stroke
    // reaches.
    return erasedImage(layer, imageValue("inputImage"), layer.extent());
}
