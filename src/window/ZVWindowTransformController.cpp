/*
 * Holds the two installable hooks and works out the box of the layers a transform would act on,
 * using the installed test if there is one and its own pass over the list otherwise.
 */
#include "window/ZVWindowTransformController.h"

#include "imagelib/Transparency.h"
#include "model/IMBitmapLayer.h"
#include "model/ZVLayerPixelsHolder.h"

ZVWindowTransformController::Maker& ZVWindowTransformController::maker()
{
    // Returned by reference, so assigning to the result installs the maker; until then it is an
    // empty function.
    static Maker made;
    return made;
}

ZVWindowTransformController::BoxTest& ZVWindowTransformController::boxTest()
{
    static BoxTest test;
    return test;
}

platform::Rect ZVWindowTransformController::boundingRectForLayers(const ZVLayerList& layers,
                                                                  bool requireNonSelectionLayer,
                                                                  bool includeTextLayers)
{
    // An installed test replaces the whole computation below.
    if (const BoxTest& test = boxTest())
        return test(layers, requireNonSelectionLayer, includeTextLayers);
    platform::Rect box = platform::zeroRect;
    bool hasOtherThanSelection = false;
    for (const auto& layer : layers) {
        const auto bitmap = std::dynamic_pointer_cast<IMBitmapLayer>(layer);
        if (!bitmap || (bitmap->isTextLayer() && !includeTextLayers))
            continue;
        const ZVLayerPixelsHolder::Pointer holder = bitmap->layerPixelsHolder();
        const ZVImageBuffer::Pointer pixels = holder ? holder->_imageBuffer() : nullptr;
        // A text layer keeps its box while its pixels are still to be drawn.
        if (!bitmap->isTextLayer() && !(pixels && imagelib::hasVisiblePixels(pixels->bufferDescription())))
            continue;
        // Reached only by layers that passed the checks above, so a blank ordinary layer beside a
        // selection layer leaves this false and the box is dropped when requireNonSelectionLayer
        // is set.
        hasOtherThanSelection = hasOtherThanSelection || !bitmap->isSelectionLayer();
        box = platform::unionRect(box, bitmap->layerRect());
    }
    if (requireNonSelectionLayer && !hasOtherThanSelection)
        return platform::zeroRect;
    return box;
}
