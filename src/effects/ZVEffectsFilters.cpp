/*
 * Registers the effect filters through a function-local static, which the language initialises
 * under a lock, and hands out one shared list of category names.
 */
#include "effects/ZVEffectsFilters.h"

#include "render/ZVRendererFilters.h"

const QStringList& effectsFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage",
                                        "CICategoryInterlaced", "CICategoryNonSquarePixels"};
    return categories;
}

void registerEffectsFilters()
{
    // If a registration throws, the static stays uninitialised and the next call runs the list
    // again.
    static const bool registered = [] {
        // The reflection and the mask invert are built from the renderer's filters.
        registerRendererFilters();
        registerZV_CIF_CMaster();
        registerZV_CIF_CLayer();
        registerZV_CIF_Noise();
        registerZVReflectionFilter();
        registerZVMaskLayerInvert();
        return true;
    }();
    (void)registered;
}
