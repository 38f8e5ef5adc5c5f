/*
 * Describes two single-filter palettes as plain data and passes them to the ZVEffectFilterManager
 * constructor; the class overrides no hook, so sliders, previews and commits run entirely through
 * the base.
 */
#include "effects/ZVSharpenFiltersManager.h"

// blocks() is static because it supplies the base's constructor argument, at a time when no member
// of this object exists yet.
ZVSharpenFiltersManager::ZVSharpenFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVSharpenFiltersManager"), blocks())
{
}

std::vector<ZVEffectFilterManager::Declaration> ZVSharpenFiltersManager::blocks()
{
    using F = AdjustForm;
    std::vector<Declaration> blocks;

    Declaration luminance{.identifier = QStringLiteral("Sharpen Luminance"), .prefix = QStringLiteral("sharpenlum"),
                          .filters = {QStringLiteral("CISharpenLuminance")}};
    // The slider runs from 0 to 100 while the filter takes a fiftieth of it: 50 gives an
    // inputSharpness of 1, and 100 gives 2.
    luminance.parameters = {{.name = "sharpness", .caption = "Sharpness", .inputKey = "inputSharpness",
                             .defaultValue = 0, .minimum = 0, .maximum = 100, .step = 1, .form = F::Guarded,
                             .convert = scaledBy(0.02f), .previewKey = "_sharpness"}};
    luminance.names = {"sharpenlum_sharpnessSliderAction:", "sharpenlum_sharpnessAdjustButtonAction:",
                       "sharpenlum_resetAction:", "sharpenlum_okAction:", "standardCancel:",
                       "sharpenlum_updateSliderValueFields", "sharpenlum_applyThreadedFilter:",
                       "sharpenlum_filterThreadEnded", {}};
    blocks.push_back(luminance);

    Declaration unsharp{.identifier = QStringLiteral("Unsharp Mask"), .prefix = QStringLiteral("unsharpmask"),
                        .filters = {QStringLiteral("CIUnsharpMask")}};
    // Only the intensity is scaled, so a slider at 50 gives inputIntensity 0.5. The radius
    // declares no conversion, and 50 there means a radius of 50.
    unsharp.parameters = {
        {.name = "radius", .caption = "Radius", .inputKey = "inputRadius", .defaultValue = 0, .minimum = 0,
         .maximum = 100, .step = 1, .form = F::Guarded, .previewKey = "_radius"},
        {.name = "intensity", .caption = "Intensity", .inputKey = "inputIntensity", .defaultValue = 0, .minimum = 0,
         .maximum = 100, .step = 1, .form = F::Guarded, .convert = scaledBy(0.01f), .previewKey = "_intensity"},
    };
    unsharp.names = {"unsharpmask_sliderAction:", "unsharpmask_radiusAdjustButtonAction:", "unsharpmask_resetAction:",
                     "unsharpmask_okAction:", "standardCancel:", "unsharpmask_updateSliderValueFields",
                     "unsharpmask_applyThreadedFilter:", "unsharpmask_filterThreadEnded", {}};
    blocks.push_back(unsharp);
    return blocks;
}
