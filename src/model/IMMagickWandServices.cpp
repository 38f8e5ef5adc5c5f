/*
 * Keeps one process-wide pointer to the installed layers palette, null until one is set, so code
 * reading it must test it first.
 */
#include "model/IMMagickWandServices.h"

namespace {

IMMagickWandLayersPalette*& installedPalette()
{
    static IMMagickWandLayersPalette* palette = nullptr;
    return palette;
}

} // namespace

IMMagickWandLayersPalette* IMMagickWandLayersPalette::shared()
{
    return installedPalette();
}

void IMMagickWandLayersPalette::setShared(IMMagickWandLayersPalette* palette)
{
    installedPalette() = palette;
}
