#include "render/ZVRendererFilters.h"

#include "model/ZVApplySelectionMaskFilter.h"

const QStringList& rendererFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                                        "CICategoryInterlaced", "CICategoryNonSquarePixels"};
    return categories;
}

ci::Image outputOfFilter(const QString& name, const ci::ValueMap& inputs)
{
    const std::shared_ptr<ci::Filter> filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

void registerRendererFilters()
{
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
        // The selection model's filter, which the layer editors ask for by name.
        ZVApplySelectionMaskFilter::registerFilter();
        return true;
    }();
    (void)registered;
}
