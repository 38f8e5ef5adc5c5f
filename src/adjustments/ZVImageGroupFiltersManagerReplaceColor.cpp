// Replace Color: the pixels of the layer selected for editing whose colour
// lies near the well's colour turn in hue, saturation and lightness, softly
// by their weight. The range slider dissolves the canvas into the range's
// mask while it is dragged; the replacement preview of a new range waits
// for the mask to fade back. The wheel gives the hue shift, the two sliders
// the saturation and lightness shifts, and the canvas picker sets the well.

#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVSmartColorAnimator.h"
#include "adjustments/ZVSmartColorRangeSlider.h"
#include "adjustments/ZVSmartHueController.h"

#include "app/ZVShellServices.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVColorPickerRopeController.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMMagickWand.h"
#include "paint/ZVSmartColorWellView.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Opening and Reset both start from this range, and the declaration gives it as the slider's
// default.
constexpr double kOpeningRange = 50;
constexpr double kShiftLimit = 100;
// These values index the palette's sliders, value fields and step buttons, so their order has to
// match replace.parameters in replaceColorBlock. They also make the step buttons' tags.
enum ReplaceSlider : std::size_t { RangeSlider, SaturationSlider, LightnessSlider };

// The opening, the preview and the closing have to reach the same animator, which keeps the range
// held between them.
ZVSmartReplaceColorAnimator& animator() { return ZVSmartReplaceColorAnimator::sharedInstance(); }

// Our colours carry no colour-space tag: equal components are one colour.
bool sameComponents(const QColor& a, const QColor& b)
{
    // The components are compared exactly, so the smallest change of the well counts as a new
    // colour. QColor's own == also compares how a colour is stored, and would tell an HSV colour
    // from the equal RGB one. An invalid QColor reads as opaque black by its components, hence the
    // test of isValid.
    return a.isValid() == b.isValid() && a.redF() == b.redF() && a.greenF() == b.greenF() &&
           a.blueF() == b.blueF() && a.alphaF() == b.alphaF();
}

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::replaceColorBlock()
{
    Declaration replace = adjustmentBlock("Replace Color", "new_replace", "ZVSmartReplaceColorFilter");
    // One builder for both shifts keeps them on the same scale, whole steps from −100 to 100
    // starting at 0.
    const auto shift = [](const char* name, const char* caption) {
        return Parameter{.name = QLatin1String(name), .caption = QLatin1String(caption), .defaultValue = 0,
                         .minimum = -kShiftLimit, .maximum = kShiftLimit, .step = 1};
    };
    // The range asks for its own slider class, which newReplace_loadNib gets back with a
    // dynamic_cast, so the class named here and the one in the cast must stay the same.
    replace.parameters = {{.name = "diameter", .caption = "Range", .defaultValue = kOpeningRange, .minimum = 0,
                           .maximum = ZVSmartColorRangeSlider::kMaximum, .step = 1,
                           .makeSlider = [](QWidget* view) -> UmbraSlider* { return new ZVSmartReplaceColorSlider(view); }},
                          shift("saturation", "Saturation"), shift("lightness", "Lightness")};
    replace.ownPalette = true;
    // These strings match, letter for letter, what the methods below hand to operationPerformed.
    // Rename both together.
    replace.names = {"newReplace_sliderAction:", "newReplace_adjustButtonAction:", "newReplace_resetAction:",
                     "newReplace_okAction:", "newReplace_cancelAction:", "newReplace_updateValueFields",
                     "newReplace_applyFilter:", "newReplace_filterThredDone", {}};
    return replace;
}

// Over the sliders: the wheel, then the well with the picker rope's knob.
void ZVImageGroupFiltersManager::newReplace_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    constexpr int side = ZVHSControlView::kDefaultSide;
    // row is the caller's running position and moves on by side + 46 in all: 6 above the wheel,
    // the wheel itself, 10 below it and 30 for the well's line.
    row += 6.0;
    auto* wheel = new ZVHSControlView(view);
    wheel->setObjectName(QStringLiteral("new_replace_controlView"));
    wheel->resize(side, side);
    // The wheel and the rope are built in code, so awakeFromNib, which loading a nib would call,
    // is called by hand.
    wheel->awakeFromNib();
    // Taking off half the side keeps the wheel's centre 135 to the right of x1 whatever
    // kDefaultSide is.
    layout.place(wheel, {layout.x1() + 135.0 - side / 2.0, row, double(side), double(side)});
    row += side + 10.0;

    layout.addCaption(platform::localizedString("Color") + QLatin1Char(':'), row);
    auto* well = new ZVSmartColorWellView(view);
    well->setObjectName(QStringLiteral("new_replace_colorWell"));
    layout.place(well, {layout.x1(), row - 4.0, double(ZVSmartColorWellView::kWidth),
                        double(ZVSmartColorWellView::kHeight)});
    auto* rope = new ZVColorPickerRopeController(view);
    rope->setObjectName(QStringLiteral("new_replace_pickerController"));
    rope->awakeFromNib();
    layout.place(rope, {layout.x1() + ZVSmartColorWellView::kWidth + 12.0, row - 1.0, 14.0, 14.0}, false);
    row += 30.0;
    // newReplace_loadNib hands the well to the range slider and observes the wheel, so these rows
    // have to be added before it runs.
    m_new_replace.controlView = wheel;
    m_new_replace.colorWell = well;
    m_new_replace.pickerController = rope;
}

void ZVImageGroupFiltersManager::newReplace_loadNib()
{
    const Palette& replace = palette(ReplaceColor);
    m_new_replace.diameterSlider = dynamic_cast<ZVSmartReplaceColorSlider*>(replace.sliders[RangeSlider]);
    m_new_replace.saturationSlider = replace.sliders[SaturationSlider];
    m_new_replace.lightnessSlider = replace.sliders[LightnessSlider];
    m_new_replace.dmtValueField = replace.valueFields[RangeSlider];
    m_new_replace.satValueField = replace.valueFields[SaturationSlider];
    m_new_replace.litValueField = replace.valueFields[LightnessSlider];
    m_new_replace.diameterSlider->setTargetColorWell(m_new_replace.colorWell);
    // The slider callback passes its sender on, because newReplace_sliderAction treats the range
    // slider differently from the two shifts.
    wireOwnPalette(ReplaceColor, {[this](QWidget* sender) { newReplace_sliderAction(sender); },
                                  [this](int tag) { newReplace_adjustButtonAction(tag); },
                                  [this] { newReplace_resetAction(); }, [this] { newReplace_okAction(); },
                                  [this] { newReplace_cancelAction(); }});
    // Tags 10 and 11 step the saturation, 20 and 21 the lightness; the range has no steps.
    for (const std::size_t k : {SaturationSlider, LightnessSlider}) {
        replace.decreaseButtons[k]->setTag(10 * int(k));
        replace.increaseButtons[k]->setTag(10 * int(k) + 1);
    }
    replace.decreaseButtons[RangeSlider]->hide();
    replace.increaseButtons[RangeSlider]->hide();
    // The wheel reports a turn by notification and not through the palette's callbacks; the
    // handler joins the same path as the sliders.
    m_new_replace_hueObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVHSControlView::HueChangedNotification, m_new_replace.controlView,
        [this](const platform::Notification&) { new_replace_hueChanged(); });
}

// Shared by the opening and Reset. The well is left alone because each caller sets its colour
// itself, and both follow with newReplace_sliderAction(nullptr) to refresh the fields and the
// preview.
void ZVImageGroupFiltersManager::newReplace_resetControls()
{
    m_new_replace.diameterSlider->setDoubleValue(kOpeningRange);
    m_new_replace.saturationSlider->setDoubleValue(0.0);
    m_new_replace.lightnessSlider->setDoubleValue(0.0);
    ZVHSControlView* wheel = m_new_replace.controlView;
    wheel->setHControllType(ZVHSControlView::ReplaceColorControll);
    wheel->setMasterOneColorMode(false);
    // The hue controller is a shared instance and outlives one run of the palette, so its earlier
    // calculations are dropped before the wheel's parameters are reset.
    ZVSmartHueController::sharedInstance().resetCalculations();
    wheel->resetParams();
}

void ZVImageGroupFiltersManager::newReplace_open()
{
    ZVSmartColorWellView* well = m_new_replace.colorWell;
    // The well is filled first: the starting colour and the held range are both read back from it,
    // so they agree with whatever colour the well really holds.
    well->setColor(ZVShellService<ZVShellColors>::shared().foregroundColor()->NSColorRepresentation());
    m_new_replace_startingColor = well->color();
    newReplace_resetControls();
    holdColorRange(animator(), well->color(), kOpeningRange);
    // The end of the mask's fade brings the preview that newReplace_sliderAction put off while the
    // range slider was the sender. The null sender lets it pass that test. newReplace_close
    // removes the observer.
    m_new_replace_animationObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVSmartColorAnimator::replaceAnimationDidEndNotification, nullptr,
        [this](const platform::Notification&) { newReplace_sliderAction(nullptr); });
    m_new_replace.pickerController->setLayer(layerForEditing());
    newReplace_sliderAction(nullptr);
    if (UmbraPanel* panel = palette(ReplaceColor).panel) {
        // Centres the panel on its own screen, leaving out the space of task bars and docks. On an
        // available area of 1920 by 1040 at the origin, a panel of 300 by 500 goes to 959 − 150 =
        // 809 and 519 − 250 = 269.
        if (const QScreen* screen = panel->screen())
            panel->move(screen->availableGeometry().center() - QPoint(panel->width() / 2, panel->height() / 2));
        panel->makeKeyAndOrderFront();
    }
    m_new_replace.controlView->prepareLabelsWindow();
    m_new_replace.controlView->update();
    openCanvasPicker([this](const platform::Notification& notification) { new_replace_mouseDowned(notification); },
                     &animator());
}

// The controls.

void ZVImageGroupFiltersManager::newReplace_updateValueFields()
{
    operationPerformed(QStringLiteral("newReplace_updateValueFields"));
    const Palette& replace = palette(ReplaceColor);
    // Sliders and value fields run in parallel, one field per slider. std::lround takes halves
    // away from zero, so 2.5 shows as 3 and −2.5 as −3, the same rounding the preview applies to
    // the sliders.
    for (std::size_t k = 0; k < replace.sliders.size(); ++k)
        replace.valueFields[k]->setStringValue(QString::number(std::lround(replace.sliders[k]->doubleValue())));
}

ZVImageGroupFiltersManager::ReplaceColorValues ZVImageGroupFiltersManager::newReplace_currentValues() const
{
    // Hue, saturation and lightness all come from channel 0 of the wheel, not from the sliders.
    // The two shift sliders therefore count only once newReplace_sliderAction has pushed their
    // values into the wheel.
    const ZVHSControlView* wheel = m_new_replace.controlView;
    return {m_new_replace.colorWell->color(), float(std::lround(m_new_replace.diameterSlider->doubleValue())),
            wheel->hueForChannel(0), wheel->satForChannel(0), wheel->lghForChannel(0)};
}

void ZVImageGroupFiltersManager::newReplace_sliderAction(QWidget* sender)
{
    // Sliders, step buttons, the wheel, a canvas pick, Reset, the end of the mask's fade and the
    // follow-up of a preview all meet here. A null sender means that no slider drag is behind the
    // call.
    operationPerformed(QStringLiteral("newReplace_sliderAction:"));
    newReplace_updateValueFields();
    // The range previews once its mask has faded back.
    if (sender && sender == m_new_replace.diameterSlider)
        return;
    ZVHSControlView* wheel = m_new_replace.controlView;
    wheel->setWorkSaturation(std::round(m_new_replace.saturationSlider->floatValue()));
    wheel->setWorkLightness(std::round(m_new_replace.lightnessSlider->floatValue()));
    const ReplaceColorValues values = newReplace_currentValues();
    // A change that arrives during a preview is not lost: newReplace_applyFilter queues a
    // follow-up, which comes back here and reads the controls afresh.
    if (!isThreadDone())
        return;
    const ReplaceColorValues& last = m_new_replace_lastDone;
    // This test ends the loop of preview and follow-up. If lightness goes from 10 to 12 while 10
    // is drawn, the follow-up draws 12, and the next one finds 12 again and stops. Without it each
    // preview would start another.
    if (sameComponents(values.color, last.color) && values.dmt == last.dmt && values.hue == last.hue &&
        values.sat == last.sat && values.lgh == last.lgh)
        return;
    setThreadDone(false);
    newReplace_applyFilter(values);
}

void ZVImageGroupFiltersManager::newReplace_adjustButtonAction(int tag)
{
    operationPerformed(QStringLiteral("newReplace_adjustButtonAction:"));
    // Tag 21 gives 21 / 10 = 2, the lightness, and an odd remainder, a step up; tag 10 gives the
    // saturation and a step down.
    UmbraSlider* slider = tag / 10 == 1 ? m_new_replace.saturationSlider : m_new_replace.lightnessSlider;
    const double value = slider->doubleValue();
    // A step from 99.6 up stops at 100, and a further one leaves the value unchanged, so the
    // method returns without asking for a preview.
    const double stepped = std::clamp(value + (tag % 2 != 0 ? 1.0 : -1.0), -kShiftLimit, kShiftLimit);
    if (stepped == value)
        return;
    slider->setDoubleValue(stepped);
    newReplace_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::new_replace_hueChanged()
{
    operationPerformed(QStringLiteral("new_replace_hueChanged:"));
    newReplace_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::new_replace_mouseDowned(const platform::Notification& notification)
{
    if (pickIntoWell(notification, ReplaceColor, m_new_replace.colorWell, QStringLiteral("new_replace_mouseDowned:")))
        newReplace_sliderAction(nullptr);
}

// The preview.

ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::newReplace_chain(const ReplaceColorValues& values)
{
    // Preview and commit both build their chain here, so OK runs the same filter with the same
    // inputs as the preview. Everything comes from values, which lets the commit work after the
    // palette has closed.
    auto replace = ci::Filter::filterWithName(QStringLiteral("ZVSmartReplaceColorFilter"));
    ZV_ASSERT(replace, "The replace colour filter is registered.");
    if (!replace)
        return {};
    replace->setDefaults();
    // A colour that cannot be converted becomes the clear colour, so the filter still gets a
    // target.
    replace->setValue(CIColorFromNSColor(values.color).value_or(ci::Color::clear()), QStringLiteral("targetColor"));
    replace->setValue(double(values.dmt), QStringLiteral("diameter"));
    replace->setValue(double(values.hue), QStringLiteral("hue"));
    replace->setValue(double(values.sat), QStringLiteral("saturation"));
    replace->setValue(double(values.lgh), QStringLiteral("lightness"));
    return {replace};
}

void ZVImageGroupFiltersManager::newReplace_applyFilter(const ReplaceColorValues& values)
{
    operationPerformed(QStringLiteral("newReplace_applyFilter:"));
    // The lambda holds values by reference, so runPreview has to be done with it before this
    // method returns.
    runPreview(ReplaceColor, [&values](ZVFilterOperation&) { return newReplace_chain(values); });
    animator().setPreviewHue(values.hue, values.sat, values.lgh);
    // The drawn values are stored and the flag is raised before the follow-up is queued. The
    // follow-up needs both: the flag to get past isThreadDone, the values to see whether anything
    // has changed since.
    m_new_replace_lastDone = values;
    setThreadDone(true);
    queueFollowUp(ReplaceColor, [this] { newReplace_filterThredDone(); });
}

void ZVImageGroupFiltersManager::newReplace_filterThredDone()
{
    operationPerformed(QStringLiteral("newReplace_filterThredDone"));
    newReplace_sliderAction(nullptr);
}

// The buttons.

void ZVImageGroupFiltersManager::newReplace_resetAction()
{
    operationPerformed(QStringLiteral("newReplace_resetAction:"));
    newReplace_resetControls();
    m_new_replace.colorWell->deactivateIfNeeded();
    // Reset returns to the colour the well had on opening, even if the foreground colour has
    // changed since then.
    m_new_replace.colorWell->setColor(m_new_replace_startingColor);
    newReplace_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::newReplace_close()
{
    // The exchange leaves 0 behind, so a second close does not pass the old observer handle again.
    platform::NotificationCenter::defaultCenter().removeObserver(std::exchange(m_new_replace_animationObserver, 0));
    m_new_replace.pickerController->setLayer(nullptr);
    releaseColorRange(animator(), m_new_replace.colorWell);
    if (ZVView* canvas = canvasView())
        canvas->setRenderImage({});
}

void ZVImageGroupFiltersManager::newReplace_okAction()
{
    if (openFilter() != ReplaceColor)
        return;
    operationPerformed(QStringLiteral("newReplace_okAction:"));
    // The values are copied while the controls still hold this run's settings. The palette is then
    // closed and its modal run ended before the commit, which works from the copy.
    const ReplaceColorValues values = newReplace_currentValues();
    newReplace_close();
    endModalRun(ReplaceColor);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        if (QWidget* window = application->lastActiveDocumentWindow())
            window->activateWindow();
    runCommit(ReplaceColor, [&values](ZVFilterOperation&) { return newReplace_chain(values); });
    finishCommit(ReplaceColor);
    m_new_replace_startingColor = QColor();
}

void ZVImageGroupFiltersManager::newReplace_cancelAction()
{
    operationPerformed(QStringLiteral("newReplace_cancelAction:"));
    // willCancel lets the picker, the rope and the mask go, also when the window closes.
    cancelAction(ReplaceColor);
    if (ZVApplication* application = ZVApplication::sharedApplication())
        if (QWidget* window = application->lastActiveDocumentWindow())
            window->activateWindow();
}
