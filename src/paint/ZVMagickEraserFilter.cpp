/*
 * Composites by erasing: the background input is the layer and the other input is the fill taken
 * out of it, and ZVBlendEraserFilter does the work.
 */
#include "paint/ZVMagickEraserFilter.h"

#include "paint/ZVBlendEraserFilter.h"

ZVMagickEraserFilter::ZVMagickEraserFilter() : Filter(description()) {}

const ci::FilterDescription& ZVMagickEraserFilter::description()
{
    static const ci::FilterDescription d{
        .name = "ZVMagickEraserFilter",
        .displayName = "ZVMagickEraserFilter",
        .categories = {"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                       "CICategoryInterlaced", "CICategoryNonSquarePixels"},
        .inputs = {ci::imageInput("inputImage"), ci::imageInput("inputBackgroundImage")},
    };
    return d;
}

ci::Image ZVMagickEraserFilter::outputImage() const
{
    if (!hasRequiredInputs())
        return {};
    const ci::Image layer = imageValue("inputBackgroundImage");
    const ci::Image fill = imageValue("inputImage");
    // The union of both extents covers each image whole: a layer from 0 to 100 and a fill from 50
    // to 120 give 0 to 120.
    return ZVBlendEraserFilter::erasedImage(layer, fill, ci::uniteRects(layer.extent(), fill.extent()));
}
