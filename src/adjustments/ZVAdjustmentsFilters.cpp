/*
 * Supplies the category list and the required-input makers that filter descriptions are built
 * from, and runs the filters' registration functions one after another, once per process.
 */
#include "adjustments/ZVAdjustmentsFilters.h"

#include "adjustments/ZVSmartColorDiameterFilters.h"
#include "adjustments/ZVSmartReplaceColorFilter.h"

const QStringList& adjustmentsFilterCategories()
{
    static const QStringList categories{"CICategoryCompositeOperation", "CICategoryVideo", "CICategoryStillImage",
                                        "CICategoryInterlaced", "CICategoryNonSquarePixels"};
    return categories;
}

ci::InputDescription requiredNumberInput(const QString& key)
{
    ci::InputDescription input = ci::valueInput(key, ci::Value::Kind::Number);
    input.required = true;
    return input;
}

ci::InputDescription requiredImageInput(const QString& key)
{
    ci::InputDescription input = ci::valueInput(key, ci::Value::Kind::Image);
    input.required = true;
    return input;
}

void registerAdjustmentsFilters()
{
    // The initialiser of a static local runs once, and a thread that comes in meanwhile waits for
    // it, so no caller returns before the filters are registered. The lambda returns a value only
    // because the variable needs one.
    static const bool registered = [] {
        registerZVBrightnessAndContrastFilter();
        registerZVTresholdFilter();
        registerZVCurvesFilter();
        registerZVLevelsFilter();
        registerZV_CIF_HueSaturationBig();
        registerZVSmartHueFilter();
        registerZVSmartColorDiameterFilters();
        registerZVHueFilter();
        registerZVSmartColorizeFilter();
        registerZVSmartReplaceColorFilter();
        return true;
    }();
    (void)registered;
}
