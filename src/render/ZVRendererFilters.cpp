/*
 * Puts the renderer's filters within reach by name and runs one of them in a single call. The two
 * halves meet only in the registered name, so registration has to come before the first
 * outputOfFilter.
 */
#include "render/ZVRendererFilters.h"

#include "model/ZVApplySelectionMaskFilter.h"
#include "model/ZVMagickWandSubtractFilter.h"
#include "model/ZVSmoothFilter.h"

const QStringList& rendererFilterCategories()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                                        "CICategoryInterlaced", "CICategoryNonSquarePixels"};
    return categories;
}

ci::Image outputOfFilter(const QString& name, const ci::ValueMap& inputs)
{
    const std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(name, inputs);
    // Callers such as the editors' soft crop assign this over their input, so a name that isn't
    // registered makes the content vanish instead of leaving it uncropped.
    return filter ? filter->outputImage() : ci::Image();
}

void registerRendererFilters()
{
    // The static's initializer runs once; a thread arriving meanwhile waits for it, so every
    // caller returns with the whole list registered.
    static const bool registered = [] {
        registerZVSourceOverCompositing();
        registerZVBehindCompositing();
        registerZVMultiplyFilter();
        registerZVDarkerColorFilter();
        registerZVLighterColorFilter();
        registerZVDissolveFilter();
        registerZVSubtractBlendMode();
        registerZVDivideBlendMode();
        registerZVReplaceBlendMode();
        registerZVOpacityFilter();
        registerZVQuickMaskFilter();
        registerZVApplyMaskFilter();
        registerZVPreserveTransparencyFilter();
        registerZVAffineRescaleClampedFilter();
        registerZVViewZoomFilter();
        registerZVQuickCropFilter();
        registerZVEqualizeFilter();
        registerZVClampColorsFilter();
        registerZVResetAlphaFilter();
        registerZVAutoEnhanceDummyFilter();
        // The selection model's filters, which the layer editors and Refine
        // Selection ask for by name.
        ZVApplySelectionMaskFilter::registerFilter();
        ZVMagickWandSubtractFilter::registerFilter();
        ZVSmoothFilter::registerFilter();
        // The value carries no result; it only gives the static something to hold.
        return true;
    }();
    (void)registered;
}
