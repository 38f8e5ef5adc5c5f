// Hue and Saturation: the hue wheel with its channel tabs, and the
// saturation and lightness sliders of the selected channel. The wheel keeps
// every channel's settings; a check compares them with those of the last
// preview and, when they differ, the shared hue calculator makes the tables
// that the layer is previewed through. OK commits the tables of the last
// preview, which the follow-up of each preview keeps current.

#include "adjustments/ZVHSControlView.h"
#include "adjustments/ZVHSTabView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVSmartHueController.h"
#include "adjustments/ZVSmartHueSlider.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformButton.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMMagickWand.h"
#include "platform/Log.h"
#include "render/ZVView.h"

#include <algorithm>
#include <cmath>

namespace {

// Previews and commits hue, saturation and lightness shifts per channel, with the wheel as the
// place where the settings live. Slider and step-button changes are rounded into the wheel, wheel
// changes arrive as notifications, and both end in new_hs_performCheck. That check gathers the
// settings, compares them with the last preview's and, on a difference, fills the shared
// calculator whose tables newHS_chain turns into a filter. The thread-done flag holds back a
// second preview, and a queued follow-up repeats the check afterwards. OK takes whatever tables
// the calculator then holds, so nothing else may reset it while the palette is open.
constexpr float kHueSaturationLimit = 100.0f;
// Indexes into the palette's sliders; the order has to match that of the parameters in
// hueSaturationBlock.
enum HueSaturationSlider : std::size_t { SaturationSlider, LightnessSlider };

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::hueSaturationBlock()
{
    Declaration hueSaturation = adjustmentBlock("Hue And Saturation", "new_hs", "ZV_CIF_HueSaturationBig");
    const float limit = kHueSaturationLimit;
    hueSaturation.parameters = {smartHueSliderParameter("saturation", "Saturation", 0, -limit, limit),
                                smartHueSliderParameter("lightness", "Lightness", 1, -limit, limit)};
    hueSaturation.ownPalette = true;
    hueSaturation.names = {"newHS_sliderAction:", "newHS_adjustButtonAction:", "newHS_resetAction:",
                           "newHS_okAction:", "newHS_cancelAction:", "newHS_updateValueFields",
                           "newHS_applyFilter:", "newHS_filterThredDone", {}};
    return hueSaturation;
}

ZVEffectFilterManager::Parameter ZVImageGroupFiltersManager::smartHueSliderParameter(const char* name,
                                                                                     const char* caption, int tag,
                                                                                     float minimum, float maximum)
{
    // Values start at a neutral 0 and move in steps of 1. The slider factory captures the tag by
    // value, so it can run long after this function has returned.
    return Parameter{.name = QLatin1String(name), .caption = QLatin1String(caption), .defaultValue = 0,
                     .minimum = minimum, .maximum = maximum, .step = 1, .form = AdjustForm::Tagged,
                     .makeSlider = [tag](QWidget* view) -> UmbraSlider* {
                         auto* slider = new ZVSmartHueSlider(view);
                         slider->setTag(tag);
                         return slider;
                     }};
}

// Gives null without a document, and also when the current view is not a ZVView, so callers test
// the result before using it.
ZVView* ZVImageGroupFiltersManager::canvasView() const
{
    return document() ? dynamic_cast<ZVView*>(document()->magickWand().currentView()) : nullptr;
}

// Moves row on by side + 12, that is 6 before the wheel and 6 after it, and leaves it at the place
// for the next control.
ZVHSControlView* ZVImageGroupFiltersManager::addHueWheel(ZVFilterPaletteLayout& layout, double& row, QWidget* view,
                                                          const QString& name)
{
    constexpr int side = ZVHSControlView::kDefaultSide;
    row += 6.0;
    auto* wheel = new ZVHSControlView(view);
    wheel->setObjectName(name);
    // Its centre comes from its size.
    wheel->resize(side, side);
    wheel->awakeFromNib();
    // Centred over the sliders' tracks.
    layout.place(wheel, {layout.x1() + 135.0 - side / 2.0, row, double(side), double(side)});
    row += side + 6.0;
    return wheel;
}

// The palette: the tab row over the wheel, over the two slider rows.
void ZVImageGroupFiltersManager::newHS_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    constexpr int side = ZVHSControlView::kDefaultSide;
    ZVHSControlView* wheel = addHueWheel(layout, row, view, QStringLiteral("new_hs_controlView"));
    // Repeats the wheel's left edge from addHueWheel, where x1 + 135 is the shared centre; a
    // change to one formula needs the same change in the other.
    const double x = layout.x1() + 135.0 - side / 2.0;
    auto* tabs = new ZVHSTabView(view);
    tabs->setObjectName(QStringLiteral("new_hs_tabView"));
    tabs->resize(ZVHSTabView::kWidth, ZVHSTabView::kHeight);
    tabs->awakeFromNib();
    // Half the difference in width centres the tabs on the wheel: a wheel of 200 and tabs of 160
    // would give an inset of 20.
    layout.place(tabs, {x + (side - ZVHSTabView::kWidth) / 2.0, row, double(ZVHSTabView::kWidth),
                        double(ZVHSTabView::kHeight)});
    row += ZVHSTabView::kHeight + 10.0;
    // The two views refer to each other, so the link is made in both directions once both exist.
    wheel->setZvHSTabView(tabs);
    tabs->setHSControlView(wheel);
    m_new_hs = {wheel, tabs};
}

void ZVImageGroupFiltersManager::newHS_loadNib()
{
    // The callbacks go by position: slider, step button, reset, OK, cancel.
    wireOwnPalette(HueAndSaturation, {[this](QWidget* sender) { newHS_sliderAction(sender); },
                                      [this](int tag) { newHS_adjustButtonAction(tag); },
                                      [this] { newHS_resetAction(); }, [this] { newHS_okAction(); },
                                      [this] { newHS_cancelAction(); }});

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // A hue change leads to a check and perhaps a preview; the channel change below just brings
    // the sliders into line with the newly selected channel.
    m_new_hs_observers.push_back(center.addObserver(ZVHSControlView::HueChangedNotification, m_new_hs.controlView,
                                                    [this](const platform::Notification&) { new_hs_hueChanged(); }));
    m_new_hs_observers.push_back(center.addObserver(ZVHSControlView::ChannelChangedNotification,
                                                    m_new_hs.controlView,
                                                    [this](const platform::Notification&) { new_hs_channelChanged(); }));
}

void ZVImageGroupFiltersManager::newHS_open()
{
    if (ZVView* canvas = canvasView())
        canvas->setZoomOptimizationDisabled(true);
    // Zero shifts and the default ranges stand for a layer as yet unchanged. They have to be in
    // place before new_hs_hueChanged below, or its check would start a preview of neutral
    // settings.
    m_new_hs_lastDone.fill(0.0f);
    m_new_hs_lastDone_ranges = ZVSmartHueController::defaultRanges();
    for (UmbraSlider* slider : palette(HueAndSaturation).sliders)
        slider->setDoubleValue(0.0);
    ZVHSControlView* wheel = m_new_hs.controlView;
    wheel->setHControllType(ZVHSControlView::HueAndSaturationControll);
    // The calculator is shared and keeps its tables between uses, so what an earlier session left
    // is cleared here.
    ZVSmartHueController::sharedInstance().resetCalculations();
    wheel->resetParams();
    // Neutral settings equal the last applied ones: the fields only.
    new_hs_hueChanged();
    wheel->prepareLabelsWindow();
    wheel->update();
}

// The controls.

void ZVImageGroupFiltersManager::newHS_updateValueFields()
{
    operationPerformed(QStringLiteral("newHS_updateValueFields"));
    writeRoundedValueFields(HueAndSaturation);
}

// Pairs sliders and fields by index, so there must be a field for each slider. Halves round away
// from zero: 12.5 shows as 13 and -12.5 as -13. The slider itself keeps its fraction.
void ZVImageGroupFiltersManager::writeRoundedValueFields(std::size_t filter) const
{
    const Palette& controls = palette(filter);
    for (std::size_t k = 0; k < controls.sliders.size(); ++k)
        controls.valueFields[k]->setStringValue(QString::number(std::lround(controls.sliders[k]->floatValue())));
}

// The sender is not read, which lets the step buttons and the follow-up call this with null.
void ZVImageGroupFiltersManager::newHS_sliderAction(QWidget*)
{
    operationPerformed(QStringLiteral("newHS_sliderAction:"));
    newHS_updateValueFields();
    const Palette& controls = palette(HueAndSaturation);
    ZVHSControlView* wheel = m_new_hs.controlView;
    // Rounded in the same way as the field beside the slider, so the wheel gets the number the
    // user sees. A drag from 12.1 to 12.4 stays at 12 and starts no new preview.
    wheel->setWorkSaturation(std::round(controls.sliders[SaturationSlider]->floatValue()));
    wheel->setWorkLightness(std::round(controls.sliders[LightnessSlider]->floatValue()));
    new_hs_performCheck();
}

void ZVImageGroupFiltersManager::newHS_adjustButtonAction(int tag)
{
    operationPerformed(QStringLiteral("newHS_adjustButtonAction:"));
    const Palette& controls = palette(HueAndSaturation);
    // A tag from 10 to 19 means saturation and other tags lightness; an odd tag steps up and an
    // even one down. Tag 11 gives 11 / 10 = 1 and 11 % 2 = 1, so saturation rises by one.
    UmbraSlider* slider = controls.sliders[tag / 10 == 1 ? SaturationSlider : LightnessSlider];
    const double value = slider->doubleValue();
    const double stepped = std::clamp(value + (tag % 2 != 0 ? 1.0 : -1.0), double(-kHueSaturationLimit),
                                      double(kHueSaturationLimit));
    // At a limit the clamp gives the old value back: 100 + 1 becomes 100 again, and neither fields
    // nor preview are touched.
    if (stepped == value)
        return;
    slider->setDoubleValue(stepped);
    newHS_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::new_hs_hueChanged()
{
    operationPerformed(QStringLiteral("new_hs_hueChanged:"));
    // The fields are written from the sliders, while the check reads the wheel; whoever resets one
    // has to reset the other too.
    newHS_updateValueFields();
    new_hs_performCheck();
}

void ZVImageGroupFiltersManager::new_hs_channelChanged()
{
    operationPerformed(QStringLiteral("new_hs_channelChanged:"));
    const Palette& controls = palette(HueAndSaturation);
    const ZVHSControlView* wheel = m_new_hs.controlView;
    // Here values flow from the wheel to the sliders, the reverse of newHS_sliderAction. The
    // settings stay as they were, so no check follows.
    controls.sliders[SaturationSlider]->setDoubleValue(double(wheel->getWorkSaturation()));
    controls.sliders[LightnessSlider]->setDoubleValue(double(wheel->getWorkLightness()));
    newHS_updateValueFields();
}

// The check and the preview.

bool ZVImageGroupFiltersManager::new_hs_range_isEqualToRange(const std::array<float, 4>& range,
                                                             const std::array<float, 4>& other)
{
    // Exact comparison is enough: both sides are stored copies of what the wheel returned, with no
    // arithmetic between.
    return std::equal(range.begin(), range.end(), other.begin());
}

void ZVImageGroupFiltersManager::new_hs_performCheck()
{
    operationPerformed(QStringLiteral("new_hs_performCheck"));
    const ZVHSControlView* wheel = m_new_hs.controlView;
    // Three values per channel, in the order hue, saturation, lightness: channel 2 fills places 6,
    // 7 and 8. Negating a hue of 0 can give -0, which still equals the stored 0, so a neutral
    // wheel counts as unchanged.
    HueSaturationValues values{};
    for (int c = 0; c < kHueChannels; ++c) {
        const auto at = std::size_t(3 * c);
        // The wheel's turn is clockwise; a shift grows the hue angle.
        values[at] = std::round(-wheel->hueForChannel(c));
        values[at + 1] = std::round(wheel->satForChannel(c));
        values[at + 2] = wheel->lghForChannel(c);
        // getRangeIndex takes the bound's index first and the channel second.
        for (int k = 0; k < 4; ++k)
            m_new_hs_ranges[std::size_t(c)][std::size_t(k)] = wheel->getRangeIndex(k, c);
    }
    // Settings gathered during a preview go no further; the follow-up gathers them afresh. The
    // calculator is not touched before this point, so the tables of the running preview stay
    // whole.
    if (!isThreadDone())
        return;
    // Master's angles never change.
    bool same = values == m_new_hs_lastDone;
    // Starts at 1 to leave out the master channel, and stops at the first range that differs.
    for (std::size_t c = 1; same && c < kHueChannels; ++c)
        same = new_hs_range_isEqualToRange(m_new_hs_ranges[c], m_new_hs_lastDone_ranges[c]);
    if (same)
        return;
    setThreadDone(false);
    ZVSmartHueController& calculator = ZVSmartHueController::sharedInstance();
    // The order is fixed: clear the calculator, hand over the channels one by one, then calculate.
    // newHS_chain reads the result from the shared instance, not from arguments.
    calculator.resetCalculations();
    for (int c = 0; c < kHueChannels; ++c) {
        const auto at = std::size_t(3 * c);
        calculator.setHue(values[at], values[at + 1], values[at + 2], m_new_hs_ranges[std::size_t(c)].data(), c);
    }
    calculator.calculateHueSaturationTable();
    // Copies of what this preview shows. A check during the preview may overwrite m_new_hs_ranges,
    // so the last-done values are later taken from these.
    m_new_hs_transferHSLValues = values;
    m_new_hs_transferRangeValues = m_new_hs_ranges;
    newHS_applyFilter();
}

ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::newHS_chain() const
{
    auto hueSaturation = ci::Filter::filterWithName(QStringLiteral("ZV_CIF_HueSaturationBig"));
    ZV_ASSERT(hueSaturation, "The hue and saturation filter is registered.");
    // An empty chain is the answer when the filter or the document is missing.
    if (!hueSaturation || !document())
        return {};
    hueSaturation->setDefaults();
    // The table is set after the defaults so that it is the value that remains. It is made from
    // the calculator's present state, for the preview and for OK alike.
    hueSaturation->setValue(ZVSmartHueController::sharedInstance().valuesImageForColorSpace(
                                document()->magickWand().workingColorSpace(), false),
                            QStringLiteral("inputLUT"));
    return {hueSaturation};
}

void ZVImageGroupFiltersManager::newHS_applyFilter()
{
    operationPerformed(QStringLiteral("newHS_applyFilter:"));
    runPreview(HueAndSaturation, [this](ZVFilterOperation&) { return newHS_chain(); });
    // Recorded before the follow-up is queued; the follow-up compares with these and stops once
    // nothing has changed since.
    m_new_hs_lastDone = m_new_hs_transferHSLValues;
    m_new_hs_lastDone_ranges = m_new_hs_transferRangeValues;
    setThreadDone(true);
    queueFollowUp(HueAndSaturation, [this] { newHS_filterThredDone(); });
}

void ZVImageGroupFiltersManager::newHS_filterThredDone()
{
    operationPerformed(QStringLiteral("newHS_filterThredDone"));
    // Goes through the slider action and not straight to the check, so a slider position reached
    // during the preview is first copied into the wheel.
    newHS_sliderAction(nullptr);
}

// The buttons.

void ZVImageGroupFiltersManager::newHS_resetAction()
{
    operationPerformed(QStringLiteral("newHS_resetAction:"));
    // The sliders are zeroed as well as the wheel, because new_hs_hueChanged writes the fields
    // from them. If the last preview was already neutral, its check finds no difference.
    for (UmbraSlider* slider : palette(HueAndSaturation).sliders)
        slider->setDoubleValue(0.0);
    ZVSmartHueController::sharedInstance().resetCalculations();
    m_new_hs.controlView->resetParams();
    new_hs_hueChanged();
}

void ZVImageGroupFiltersManager::newHS_okAction()
{
    // Without this test, a call that comes when the palette is no longer the open one would commit
    // again.
    if (openFilter() != HueAndSaturation)
        return;
    operationPerformed(QStringLiteral("newHS_okAction:"));
    endModalRun(HueAndSaturation);
    // The tables of the last preview, still in the calculator.
    runCommit(HueAndSaturation, [this](ZVFilterOperation&) { return newHS_chain(); });
    // Undoes what newHS_open switched off; the other way out, cancelling, does the same in
    // willCancel.
    if (ZVView* canvas = canvasView())
        canvas->setZoomOptimizationDisabled(false);
    finishCommit(HueAndSaturation);
}

// The zoom shortcut comes back in willCancel, which a closed window reaches too.
void ZVImageGroupFiltersManager::newHS_cancelAction()
{
    operationPerformed(QStringLiteral("newHS_cancelAction:"));
    cancelAction(HueAndSaturation);
}
