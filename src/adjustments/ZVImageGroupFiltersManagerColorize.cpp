// Colorize: the hue wheel in its one-colour mode gives the hue, two sliders
// the saturation and the lightness; the layer takes that hue and saturation
// at each pixel's own lightness (ZVSmartColorizeFilter). The wheel opens at
// the foreground colour's hue, and the opening previews it at once.

#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraSlider.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexes both the declared parameters and the palette's sliders, so the order here has to match
// the order in colorizeBlock.
enum ColorizeSlider : std::size_t { SaturationSlider, LightnessSlider };

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::colorizeBlock()
{
    Declaration colorize = adjustmentBlock("Colorize", "new_colorize", "ZVSmartColorizeFilter");
    colorize.parameters = {smartHueSliderParameter("saturation", "Saturation", 0, 0, 100),
                           smartHueSliderParameter("lightness", "Lightness", 1, -100, 100)};
    // The same 25 is written to the slider in newColorize_open and newColorize_resetAction; a new
    // default has to be changed in all three places.
    colorize.parameters[SaturationSlider].defaultValue = 25;
    colorize.ownPalette = true;
    colorize.names = {"newColorize_sliderAction:", "newColorize_adjustButtonAction:", "newColorize_resetAction:",
                      "newColorize_okAction:", "newColorize_cancelAction:", "newColorize_updateValueFields",
                      "newColorize_applyFilter:", "newColorize_filterThredDone", {}};
    return colorize;
}

// Gives the hue in degrees from the position of the largest component: red lies around 0, green
// around 120, blue around 240. The components need a common scale, since only ratios of
// differences count.
float ZVImageGroupFiltersManager::newColorize_hueOfColor(float r, float g, float b)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    // Greys, black and white have no hue; returning 0 here also keeps the divisions below from
    // dividing by zero.
    if (max == min)
        return 0.0f;
    if (max == r) {
        const float h = 60.0f * (g - b) / (max - min);
        // Colours between magenta and red come out negative and are wrapped: 1, 0, 0.5 gives -30
        // and so 330.
        return h < 0.0f ? h + 360.0f : h;
    }
    if (max == g)
        return 60.0f * (b - r) / (max - min) + 120.0f;
    return 60.0f * (r - g) / (max - min) + 240.0f;
}

void ZVImageGroupFiltersManager::newColorize_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    m_new_colorize.controlView = addHueWheel(layout, row, view, QStringLiteral("new_colorize_controlView"));
    row += 4.0;
}

// Needs the wheel made by newColorize_addRows, since the observer is bound to that control. The
// wheel has no slider action, so its notification is the way a hue change reaches the preview
// cycle.
void ZVImageGroupFiltersManager::newColorize_loadNib()
{
    wireOwnPalette(Colorize, {[this](QWidget* sender) { newColorize_sliderAction(sender); },
                              [this](int tag) { newColorize_adjustButtonAction(tag); },
                              [this] { newColorize_resetAction(); }, [this] { newColorize_okAction(); },
                              [this] { newColorize_cancelAction(); }});
    // Dropped with the Hue and Saturation wheel's observers.
    m_new_hs_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        ZVHSControlView::HueChangedNotification, m_new_colorize.controlView,
        [this](const platform::Notification&) { new_colorize_hueChanged(); }));
}

// Sets the wheel's mode and start hue first, then the sliders, because the first preview reads its
// three values back from the wheel.
void ZVImageGroupFiltersManager::newColorize_open()
{
    const ZVColor::Pointer foreground = ZVShellService<ZVShellColors>::shared().foregroundColor();
    // Without a foreground colour black stands in, which gives hue 0.
    const QColor colour = foreground ? foreground->NSColorRepresentation().toRgb() : QColor(Qt::black);
    const float hue = newColorize_hueOfColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
    ZVHSControlView* wheel = m_new_colorize.controlView;
    wheel->setHControllType(ZVHSControlView::ColorizeControll);
    wheel->setMasterOneColorMode(true);
    wheel->setOneColorModeStartHue(hue);
    const Palette& controls = palette(Colorize);
    controls.sliders[SaturationSlider]->setDoubleValue(25.0);
    controls.sliders[LightnessSlider]->setDoubleValue(0.0);
    wheel->resetParams();
    // Even with a hue of 0 the starting saturation of 25 sets the first values apart from these
    // zeros, so the first preview is not skipped.
    m_new_colorize_lastDone.fill(0.0f);
    // Differs from the zeros: the layer shows the hue before the palette does.
    newColorize_sliderAction(nullptr);
    wheel->prepareLabelsWindow();
    wheel->update();
}

void ZVImageGroupFiltersManager::newColorize_updateValueFields()
{
    operationPerformed(QStringLiteral("newColorize_updateValueFields"));
    writeRoundedValueFields(Colorize);
}

// Hands the rounded sliders to the wheel and then reads hue, saturation and lightness back from
// it, so that slider and wheel changes take the same path. A slider at 24.6 counts as 25.
void ZVImageGroupFiltersManager::newColorize_sliderAction(QWidget*)
{
    operationPerformed(QStringLiteral("newColorize_sliderAction:"));
    newColorize_updateValueFields();
    const Palette& controls = palette(Colorize);
    ZVHSControlView* wheel = m_new_colorize.controlView;
    wheel->setWorkSaturation(std::round(controls.sliders[SaturationSlider]->floatValue()));
    wheel->setWorkLightness(std::round(controls.sliders[LightnessSlider]->floatValue()));
    const std::array<float, 3> values = {wheel->hueForChannel(0), wheel->satForChannel(0), wheel->lghForChannel(0)};
    // A change made during a preview is not lost: it stays in the controls, and the follow-up
    // calls this method again. Equal values end the cycle.
    if (!isThreadDone() || values == m_new_colorize_lastDone)
        return;
    setThreadDone(false);
    newColorize_applyFilter({{QStringLiteral("hue"), values[0]},
                             {QStringLiteral("sat"), values[1]},
                             {QStringLiteral("lgh"), values[2]}});
}

// Builds a new filter for each preview or commit. The defaults are set first, as they would
// otherwise overwrite the three values. If the filter cannot be found, the result is an empty
// chain.
ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::newColorize_chain(float hue, float saturation,
                                                                             float lightness)
{
    auto colorize = ci::Filter::filterWithName(QStringLiteral("ZVSmartColorizeFilter"));
    ZV_ASSERT(colorize, "The colorize filter is registered.");
    if (!colorize)
        return {};
    colorize->setDefaults();
    colorize->setValue(double(hue), QStringLiteral("hue"));
    colorize->setValue(double(saturation), QStringLiteral("saturation"));
    colorize->setValue(double(lightness), QStringLiteral("lightness"));
    return {colorize};
}

// The map uses the short keys written in newColorize_sliderAction; the filter's own keys appear
// only in newColorize_chain. The numbers are copied into the closure, so later changes to the
// controls do not reach this preview.
void ZVImageGroupFiltersManager::newColorize_applyFilter(const QVariantMap& values)
{
    operationPerformed(QStringLiteral("newColorize_applyFilter:"));
    const float hue = values.value(QStringLiteral("hue")).toFloat();
    const float saturation = values.value(QStringLiteral("sat")).toFloat();
    const float lightness = values.value(QStringLiteral("lgh")).toFloat();
    runPreview(Colorize, [=](ZVFilterOperation&) { return newColorize_chain(hue, saturation, lightness); });
    // Set before the flag and the follow-up, because the follow-up compares the wheel with it;
    // otherwise the same preview would run again without end.
    m_new_colorize_lastDone = {hue, saturation, lightness};
    setThreadDone(true);
    queueFollowUp(Colorize, [this] { newColorize_filterThredDone(); });
}

void ZVImageGroupFiltersManager::newColorize_filterThredDone()
{
    operationPerformed(QStringLiteral("newColorize_filterThredDone"));
    newColorize_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::new_colorize_hueChanged()
{
    operationPerformed(QStringLiteral("new_colorize_hueChanged:"));
    newColorize_sliderAction(nullptr);
}

// The buttons.

void ZVImageGroupFiltersManager::newColorize_adjustButtonAction(int tag)
{
    operationPerformed(QStringLiteral("newColorize_adjustButtonAction:"));
    // Tags 11 and 12 step the saturation up and down, 21 and 22 the lightness. Any other tens
    // digit is ignored, without the refresh that Color Balance does.
    const int number = tag / 10;
    if (number != 1 && number != 2)
        return;
    const Palette& controls = palette(Colorize);
    UmbraSlider* slider = controls.sliders[number == 1 ? SaturationSlider : LightnessSlider];
    const double value = slider->doubleValue();
    // The lower limit depends on the slider: saturation stops at 0, lightness at -100. A step up
    // from 100 is clamped back to 100 and leaves through the check below.
    const double stepped =
        std::clamp(value + (tag % 2 != 0 ? 1.0 : -1.0), number == 1 ? 0.0 : -100.0, 100.0);
    if (stepped == value)
        return;
    slider->setDoubleValue(stepped);
    newColorize_sliderAction(slider);
}

// Resets the wheel and both sliders before the one call that reads them, so a single preview
// covers the whole reset. The last applied values stay, so nothing runs if the result is already
// shown.
void ZVImageGroupFiltersManager::newColorize_resetAction()
{
    operationPerformed(QStringLiteral("newColorize_resetAction:"));
    m_new_colorize.controlView->resetParams();
    const Palette& controls = palette(Colorize);
    controls.sliders[SaturationSlider]->setDoubleValue(25.0);
    controls.sliders[LightnessSlider]->setDoubleValue(0.0);
    newColorize_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::newColorize_okAction()
{
    if (openFilter() != Colorize)
        return;
    operationPerformed(QStringLiteral("newColorize_okAction:"));
    endModalRun(Colorize);
    // The wheel's values as they are, not rounded.
    const ZVHSControlView* wheel = m_new_colorize.controlView;
    // Read once into locals that the closure copies. Unlike Color Balance, which commits the
    // curves of its last preview, this takes the wheel's current state, including a hue change no
    // preview has picked up yet.
    const float hue = wheel->hueForChannel(0), saturation = wheel->satForChannel(0),
                lightness = wheel->lghForChannel(0);
    runCommit(Colorize, [=](ZVFilterOperation&) { return newColorize_chain(hue, saturation, lightness); });
    finishCommit(Colorize);
}

void ZVImageGroupFiltersManager::newColorize_cancelAction()
{
    operationPerformed(QStringLiteral("newColorize_cancelAction:"));
    cancelAction(Colorize);
}
