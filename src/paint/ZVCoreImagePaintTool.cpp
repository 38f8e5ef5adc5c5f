/*
 * Blends a filtered copy of the layer over the layer with the brush image as mask, and falls back
 * to the plain layer when the brush image, the blend filter or the filtered copy is missing.
 */
#include "paint/ZVCoreImagePaintTool.h"

#include "paint/ZVBlendBrushFilter.h"
#include "platform/Log.h"

ci::Image ZVCoreImagePaintTool::filteredImageWithInput(const ci::Image&)
{
    ZV_ASSERT(false, "Must be overridden by subclasses");
    return {};
}

std::shared_ptr<ci::Filter> ZVCoreImagePaintTool::blendFilter()
{
    // Registration comes before the lookup, which finds the class by its name, so no earlier
    // set-up is needed.
    ci::registerFilterClass<ZVBlendBrushFilter>();
    return ci::Filter::filterWithName(QStringLiteral("ZVBlendBrushFilter"));
}

ci::Image ZVCoreImagePaintTool::blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage)
{
    const std::shared_ptr<ci::Filter> filter = blendFilter();
    if (!brushImage)
        return layerImage;
    if (!layerImage)
        return {};
    if (!filter)
        return layerImage;
    filter->setValue(brushImage, QStringLiteral("inputMaskImage"));
    filter->setValue(layerImage, QStringLiteral("inputBackgroundImage"));
    const ci::Image filtered = filteredImageWithInput(layerImage);
    if (!filtered)
        return layerImage;
    filter->setValue(filtered, QStringLiteral("inputImage"));
    return filter->outputImage();
}
