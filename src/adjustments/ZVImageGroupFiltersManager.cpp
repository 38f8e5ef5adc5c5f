/*
 * Describes the image adjustment palettes to the shared effect manager and supplies hooks for it.
 * blocks() builds one declaration per adjustment, with slider ranges, conversions to filter inputs
 * and action names, and the constructor hands the list to the base class. The overrides act around
 * an operation: they tell the document's slices when an opening begins and ends, mark previews as
 * per-pixel and set filter inputs that have no slider.
 */
#include "adjustments/ZVImageGroupFiltersManager.h"

#include "document/ZVDocument.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "render/ZVView.h"

#include <cmath>

namespace {

// "%d" of a number rounded half away from zero.
QString rounded(float value) { return QString::number(std::lround(value)); }

} // namespace

// blocks() runs before the base class is constructed, so it must not rely on any state of this
// object.
ZVImageGroupFiltersManager::ZVImageGroupFiltersManager()
    : ZVEffectFilterManager(QStringLiteral("ZVImageGroupFiltersManager"), blocks())
{
}

// Observers are removed here so that the notification centre cannot call into a destroyed manager;
// the picker is closed first, while the observers are still in place.
ZVImageGroupFiltersManager::~ZVImageGroupFiltersManager()
{
    closeCanvasPicker();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_curves_observer);
    center.removeObserver(m_new_replace_hueObserver);
    center.removeObserver(m_new_replace_animationObserver);
    for (const platform::NotificationCenter::Token token : m_new_hs_observers)
        center.removeObserver(token);
}

// Two straight pieces meet at slider 100, where both give 1. Below it the factor falls to 0.25 at
// 0; above it the slope is four times steeper and reaches 4 at 200. So 50 gives 0.625 and 150
// gives 2.5.
float ZVImageGroupFiltersManager::brightcon_contrastFilterValueFromSliderValue(float value)
{
    return value <= 100.0f ? value * 0.0075f + 0.25f : (value - 100.0f) * 0.03f + 1.0f;
}

QStringList ZVImageGroupFiltersManager::filterIDs()
{
    QStringList ids;
    for (const Declaration& declaration : blocks())
        ids << declaration.identifier;
    return ids;
}

// The common start of a block with a single filter; callers change fields on the returned value
// before adding it to the list.
ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::adjustmentBlock(const char* identifier,
                                                                               const char* prefix,
                                                                               const char* filter)
{
    Declaration made{.identifier = QLatin1String(identifier), .prefix = QLatin1String(prefix),
                     .filters = {QLatin1String(filter)}};
    made.levelOfDetail = true;
    made.okArmsLastFilter = false;
    return made;
}

std::vector<ZVEffectFilterManager::Declaration> ZVImageGroupFiltersManager::blocks()
{
    using F = AdjustForm;
    const auto adjustment = adjustmentBlock;
    std::vector<Declaration> blocks;

    Declaration brightcon = adjustment("Brightness And Contrast", "brightcon", "ZVBrightnessAndContrastFilter");
    // convert feeds the filter and format the text field, so they may differ: brightness 150 gives
    // 0.5 and shows 50. The defaults of 100 convert to 0 and 1, the two numbers in openingLastDone
    // below, which must follow if a default or a conversion changes.
    brightcon.parameters = {
        {.name = "bright", .caption = "Brightness", .inputKey = "inputBrightness", .defaultValue = 100,
         .minimum = 0, .maximum = 200, .step = 1, .form = F::Guarded,
         .convert = [](float b) { return (b - 100.0f) / 100.0f; },
         .format = [](float b) { return rounded(b - 100.0f); }, .previewKey = "_b"},
        {.name = "contrast", .caption = "Contrast", .inputKey = "inputContrast", .defaultValue = 100, .minimum = 0,
         .maximum = 200, .step = 1, .form = F::Guarded, .convert = brightcon_contrastFilterValueFromSliderValue,
         .format = [](float c) { return rounded(c - 100.0f); }, .previewKey = "_c"},
    };
    // The defaults' own values: opening shows the layer as it is.
    brightcon.openingLastDone = {0.0f, 1.0f};
    // Filled by position, with the last entry left empty, so the order of the names matters.
    brightcon.names = {"brightcon_brightSliderAction:", "brightcon_adjustBrightnessButtonAction:",
                       "brightcon_resetAction:", "brightcon_okAction:", "globalCancelAction:",
                       "brightcon_updateSlidersValueFields", "applyBrightnessContrastFilter:",
                       "_brightnessContrastThredDone", {}};
    // The list takes a copy, so later changes to the local declaration would not reach it.
    blocks.push_back(brightcon);

    Declaration exposure = adjustment("Exposure", "exposure", "CIExposureAdjust");
    // The ends of the slider give -2 and 2 EV; 75 gives 1.5, while the field shows the slider's
    // own 75.
    exposure.parameters = {{.name = "exposure", .caption = "Exposure", .inputKey = "inputEV", .defaultValue = 0,
                            .minimum = -100, .maximum = 100, .step = 1, .form = F::Guarded,
                            .convert = [](float s) { return s / 50.0f; }, .format = rounded}};
    exposure.names = {"exposure_sliderAction:", "exposure_adjustButtonAction:", "exposure_resetAction:",
                      "exposure_okAction:", "globalCancelAction:", "exposure_updateSliderValueField",
                      "applyExposureFilter:", "_exposureThredDone", {}};
    blocks.push_back(exposure);

    // The slider's value goes to the filter as it is, whole or not.
    Declaration posterize = adjustment("Posterize", "posterize", "CIColorPosterize");
    posterize.parameters = {{.name = "levels", .caption = "Levels", .inputKey = "inputLevels", .defaultValue = 2,
                             .minimum = 2, .maximum = 30, .step = 1, .form = F::Guarded}};
    posterize.openingRunsSliderAction = true;
    posterize.names = {"posterize_sliderAction:", "posterize_adjustButtonAction:", "posterize_resetAction:",
                       "posterize_okAction:", "globalCancelAction:", "posterize_updateSliderValueField",
                       "applyPosterizeFilter:", "_posterizeThredDone", {}};
    blocks.push_back(posterize);

    Declaration threshold = adjustment("Threshold", "threshold", "ZVTresholdFilter");
    // The divisor brings the level into the range 0 to 1: 128 gives about 0.502, and the minimum
    // of 1 about 0.004, so the slider cannot give 0.
    threshold.parameters = {{.name = "threshold", .caption = "Threshold", .inputKey = "threshold",
                             .defaultValue = 128, .minimum = 1, .maximum = 255, .step = 1, .form = F::OddEvenTag,
                             .convert = [](float s) { return s / 255.0f; }, .previewKey = "_thresholdValue"}};
    threshold.openingRunsSliderAction = true;
    threshold.names = {"threshold_sliderAction:", "threshold_adjustButtonAction:", "threshold_resetAction:",
                       "threshold_okAction:", "globalCancelAction:", "threshold_updateSliderValueField",
                       "threshold_applyFilter:", "threshold_filterThredDone", {}};
    blocks.push_back(threshold);

    // Two amounts; the filter's other inputs are fixed (configureChain).
    // The amounts of the last preview count across openings.
    Declaration shadows = adjustment("Shadow / Highlight", "sh", "CIHighlightShadow");
    // Only the shown text is converted: 1.35 reads as 35 and 0 as -100, while the filter gets the
    // slider's own 0 to 2.
    const auto amount = [](float s) { return rounded((s - 1.0f) * 100.0f); };
    shadows.parameters = {
        {.name = "shadowsAmount", .caption = "Shadows", .inputKey = "inputShadowAmount", .defaultValue = 1,
         .minimum = 0, .maximum = 2, .step = 0.01, .format = amount, .previewKey = "shadows_amount"},
        {.name = "highlightsAmount", .caption = "Highlights", .inputKey = "inputHighlightAmount", .defaultValue = 1,
         .minimum = 0, .maximum = 2, .step = 0.01, .format = amount, .previewKey = "highlights_amount"},
    };
    shadows.openingRunsSliderAction = true;
    shadows.keepsLastDone = true;
    shadows.hasResetAndSteps = false;
    shadows.endOfPreviewSetsProgress = false;
    shadows.names = {"sh_sliderAction:", "sh_adjustButtonAction:", "sh_resetAction:", "sh_okAction:",
                     "sh_cancelAction:", "sh_updateValueFields", "sh_applyFilter:", "sh_filterThredDone", {}};
    blocks.push_back(shadows);
    blocks.push_back(colorBalanceBlock());
    blocks.push_back(levelsBlock());
    blocks.push_back(hueSaturationBlock());
    blocks.push_back(curvesBlock());
    blocks.push_back(channelMixerBlock());
    blocks.push_back(classicHueSaturationBlock());
    blocks.push_back(classicColorizeBlock());
    blocks.push_back(colorizeBlock());
    blocks.push_back(selectColorBlock());
    blocks.push_back(replaceColorBlock());
    return blocks;
}

// Opening.

void ZVImageGroupFiltersManager::openingWillDispatch(const QString&)
{
    // Either the document or its slices controller may be absent, and then nothing is told. The
    // call is the first half of a pair closed in openingDidEnd().
    if (ZVDocumentSlices* slices = document() ? document()->slicesController() : nullptr)
        slices->previewWillBeginRealTimeOperation();
}

void ZVImageGroupFiltersManager::openingDidEnd(const QString&)
{
    if (ZVDocumentSlices* slices = document() ? document()->slicesController() : nullptr)
        slices->previewDidEndRealTimeOperation();
}

// The chains.

const ci::Context& ZVImageGroupFiltersManager::histogramRenderContext() const
{
    // Prefers the current canvas's own context. When the current view is of another kind it falls
    // back to a context for the working colour space, and with no document to one for a default
    // colour space.
    ZVView* canvas = document() ? dynamic_cast<ZVView*>(document()->magickWand().currentView()) : nullptr;
    if (canvas)
        return canvas->ciContext();
    return IMCIRenderingContext(document() ? document()->magickWand().workingColorSpace() : ci::ColorSpace());
}

ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::curvesChain(const ci::Image& values)
{
    auto curves = ci::Filter::filterWithName(QStringLiteral("ZVCurvesFilter"));
    ZV_ASSERT(curves, "The curves filter is registered.");
    // A missing filter gives an empty chain where the assertion lets the code go on, so callers
    // must accept one.
    if (!curves)
        return {};
    curves->setValue(values, QStringLiteral("rezImage"));
    return {curves};
}

// Applies to each filter of this manager, as the index is ignored; for OK the operation's own
// setting is left alone.
void ZVImageGroupFiltersManager::prepareOperation(std::size_t, ZVFilterOperation& operation, bool commit)
{
    // A preview needs only the pixels in view; OK works on all of them.
    if (!commit)
        operation.setIsPerPixelOperation(true);
}

void ZVImageGroupFiltersManager::configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain,
                                                const ChainValues&, bool)
{
    if (filter == ClassicColorize)
        colorize_configureChain(chain);
    if (filter != ShadowHighlight || chain.empty())
        return;
    // These inputs have no slider, so they are set each time the chain is configured; the two
    // amounts come from the block's parameters.
    const ZVFilterOperation::FilterPointer& highlightShadow = chain.front();
    for (const char* key : {"inputShadowTonalWidth", "inputShadowRadius", "inputHighlightTonalWidth",
                            "inputHighlightRadius", "inputMidtoneContrast"})
        highlightShadow->setValue(1.0, QLatin1String(key));
    highlightShadow->setValue(0.0, QStringLiteral("inputColorCorrection"));
}
