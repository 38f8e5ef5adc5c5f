// Color Balance: three sliders (cyan–red, magenta–green, yellow–blue) over
// the range shown of shadows, midtones and highlights; the nine values become
// four curves (red, green, blue and a master bent against them) in the shared
// calculator, and the layer is previewed and committed through the curves
// filter with the calculator's values image. The palette runs its own cycle
// on the common form's pieces.

#include "adjustments/ZVCValuesCalculator.h"
#include "adjustments/ZVImageGroupFiltersManager.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kColorBalanceLimit = 100.0f;
// Base for the object names of the three range captions: the row helper names them with 1000, 1001
// and 1002 in choice order.
constexpr int kRangeViewTag = 1000;

// These two split a signed slider value into one-sided amounts, of which at most one is above
// zero: -30 gives positive 0 and negative 30.
float positive(float x) { return std::max(x, 0.0f); }
float negative(float x) { return std::max(-x, 0.0f); }

// The slope tables: a darkening and a brightening reference curve, each
// from its rule with the exceptions that smooth it.
std::array<int, 256> minusSlopeTable()
{
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = int(std::lround(double(i) * double(i) / 255.0));
    // Each exception lies one level off the rounded rule: 41 * 41 / 255 is 6.59 and would round to
    // 7, 155 gives 94 and 183 gives 131.
    table[41] = 6;
    table[155] = 95;
    table[183] = 132;
    return table;
}

std::array<int, 256> plusSlopeTable()
{
    std::array<int, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = int(std::lround(std::sqrt(255.0 * double(i))));
    // A straight start of slope about 4 instead of the root's vertical one.
    constexpr int start[27] = {4,  8,  12, 16, 19, 23, 26, 30, 33, 37, 40, 43, 46, 49,
                               52, 55, 58, 61, 64, 66, 69, 71, 73, 76, 78, 80, 82};
    // Fills entries 1 to 27 and leaves entry 0 at 0. The root rule would start at 16 for entry 1
    // where this start has 4; by entry 27 the two nearly meet, 83 against 82.
    std::copy(std::begin(start), std::end(start), table.begin() + 1);
    // Single entries moved by one level against the rule, for example 90 from 151 to 152 and 117
    // from 173 to 172.
    for (const auto& [entry, value] : {std::pair{29, 85}, {90, 152}, {96, 157}, {117, 172}, {138, 187}, {153, 197}})
        table[std::size_t(entry)] = value;
    return table;
}

int tableEntryAt(const std::array<int, 256>& table, float t)
{
    // Cuts the fraction off, then limits the index, because callers pass positions on a scale of
    // 256: 250.98 reads entry 250, and nothing can index past 255.
    return table[std::size_t(std::clamp(int(t), 0, 255))];
}

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::colorBalanceBlock()
{
    Declaration colorBalance = adjustmentBlock("Color Balance", "colorbalance", "ZVCurvesFilter");
    const auto axis = [](const char* name, const char* caption) {
        return Parameter{.name = QLatin1String(name), .caption = QLatin1String(caption), .defaultValue = 0,
                         .minimum = -kColorBalanceLimit, .maximum = kColorBalanceLimit, .step = 1,
                         .form = AdjustForm::Tagged};
    };
    // Red, green, blue is also the order in which the sliders are read into m_colorbalance_values
    // and unpacked in colorbalance_updateCurvesPoints, so the three have to change together.
    colorBalance.parameters = {axis("red", "Cyan / Red"), axis("green", "Magenta / Green"),
                               axis("blue", "Yellow / Blue")};
    colorBalance.ownPalette = true;
    colorBalance.names = {"colorBalance_sliderAction:", "colorBalance_adjustButtonAction:",
                          "colorbalance_resetAction:", "colorbalance_okAction:", "colorbalance_cancelAction:",
                          "colorbalance_updateValueFields", "colorbalance_applyFilter:",
                          "colorbalance_filterThredDone", {}};
    return colorBalance;
}

void ZVImageGroupFiltersManager::loadNib()
{
    // Taken before the base call, so that it tells whether the palette existed on entry. On a
    // repeated call everything below is skipped; otherwise newColorize_loadNib, for one, would
    // register a second observer.
    const bool first = !palette(ColorBalance).panel;
    ZVEffectFilterManager::loadNib();
    if (!first)
        return;
    m_slope1_100Minus = minusSlopeTable();
    m_slope1_100Plus = plusSlopeTable();

    wireOwnPalette(ColorBalance, {[this](QWidget* sender) { colorBalance_sliderAction(sender); },
                                  [this](int tag) { colorBalance_adjustButtonAction(tag); },
                                  [this] { colorbalance_resetAction(); }, [this] { colorbalance_okAction(); },
                                  [this] { colorbalance_cancelAction(); }});

    const Palette& levels = palette(Levels);
    levels.resetButton->setAction([this](QWidget*) { levels_resetAction(); });
    levels.okButton->setAction([this](QWidget*) { levels_okAction(); });
    levels.cancelButton->setAction([this](QWidget*) { cancelAction(Levels); });
    newHS_loadNib();
    curves_wireControls();
    colmix_loadNib();
    newColorize_loadNib();
    selectcolor_loadNib();
    newReplace_loadNib();
}

// Connects the controls of a palette that has its own cycle; they must exist already. The callers
// pass a temporary OwnActions, so each closure copies the one function it needs instead of keeping
// a reference.
void ZVImageGroupFiltersManager::wireOwnPalette(std::size_t filter, const OwnActions& actions)
{
    const Palette& controls = palette(filter);
    for (UmbraSlider* slider : controls.sliders)
        slider->setAction(actions.slider);
    for (const auto& buttons : {controls.decreaseButtons, controls.increaseButtons})
        for (ZVPlatformButton* button : buttons)
            button->setAction([step = actions.step](QWidget* sender) {
                auto* stepButton = qobject_cast<ZVPlatformButton*>(sender);
                // A sender that is not a platform button counts as tag 0, which neither step
                // handler in Color Balance nor the one in Colorize takes for a slider.
                step(stepButton ? stepButton->tag() : 0);
            });
    controls.resetButton->setAction([reset = actions.reset](QWidget*) { reset(); });
    controls.okButton->setAction([ok = actions.ok](QWidget*) { ok(); });
    controls.cancelButton->setAction([cancel = actions.cancel](QWidget*) { cancel(); });
}

// Lets the filter's own code add its rows and move row down past them. Color Balance is the final
// else, so a further filter with its own palette needs a branch here and in openOwnPalette, or it
// gets the Color Balance rows.
void ZVImageGroupFiltersManager::addOwnRows(std::size_t filter, Palette& palette, ZVFilterPaletteLayout& layout,
                                            double& row)
{
    QWidget* view = palette.panel->contentView();
    if (filter == Levels)
        levels_addRows(layout, row, view);
    else if (filter == HueAndSaturation)
        newHS_addRows(layout, row, view);
    else if (filter == Curves)
        curves_addRows(layout, row, view);
    else if (filter == ChannelMixer)
        colmix_addRows(layout, row, view);
    else if (filter == Colorize)
        newColorize_addRows(layout, row, view);
    else if (filter == SelectColor)
        selectcolor_addRows(layout, row, view);
    else if (filter == ReplaceColor)
        newReplace_addRows(layout, row, view);
    else
        colorbalance_addRows(layout, row, view);
}

// Builds a row of three radio cells with three captions on the same spot, and hands the captions
// back through views. All three are left as created, so the caller has to show one and hide the
// others; for Color Balance colorbalance_updateRangeView does it.
ZVPlatformMatrix* ZVImageGroupFiltersManager::addChooserRow(ZVFilterPaletteLayout& layout, double& row, QWidget* view,
                                                             const QString& prefix, const ChooserTitles& titles,
                                                             const std::array<QString, 3>& captions, double cellWidth,
                                                             std::array<QWidget*, 3>& views,
                                                             const std::function<void(int)>& choose)
{
    auto* chooser = new ZVPlatformMatrix(1, 3, QSizeF(cellWidth, 18),
                                         [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    chooser->setObjectName(prefix + QStringLiteral("Chooser"));
    for (int k = 0; k < 3; ++k) {
        chooser->cellAtRow(0, k)->setTitle(platform::localizedString(titles[std::size_t(k)]));
        // The tag equals the column, so the number handed to choose also indexes titles, captions
        // and views.
        chooser->cellAtRow(0, k)->setTag(k);
    }
    chooser->setAction([chooser, choose](QWidget*) { choose(chooser->selectedTag()); });
    layout.place(chooser, {layout.x1(), row - 2.0, 3 * cellWidth, 18.0});
    // One caption of the row per choice, the chosen one shown.
    for (int k = 0; k < 3; ++k) {
        UmbraTextField* name = layout.addCaption(captions[std::size_t(k)], row);
        name->setObjectName(prefix + QStringLiteral("View%1").arg(kRangeViewTag + k));
        views[std::size_t(k)] = name;
    }
    // Moved only after the loop, since the captions must all get the same row.
    row += 30.0;
    return chooser;
}

void ZVImageGroupFiltersManager::colorbalance_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    // The order fixes the range numbers 0, 1 and 2, and with them the place of each range in the
    // nine values: three for the shadows, then three for the midtones, then three for the
    // highlights.
    const ChooserTitles titles = {"Shadows", "Midtones", "Highlights"};
    std::array<QString, 3> captions;
    for (std::size_t k = 0; k < 3; ++k)
        captions[k] = platform::localizedString(titles[k]) + QLatin1Char(':');
    m_colorbalance_controls.rangeChooser =
        addChooserRow(layout, row, view, QStringLiteral("colorbalance_range"), titles, captions, 84.0,
                      m_colorbalance_controls.rangeViews, [this](int tag) { colorBalance_changeRange(tag); });
}

// Opening, the range and the value fields.

void ZVImageGroupFiltersManager::openOwnPalette(std::size_t filter)
{
    if (filter == Levels)
        levels_open();
    else if (filter == HueAndSaturation)
        newHS_open();
    else if (filter == Curves)
        curves_open();
    else if (filter == ChannelMixer)
        colmix_open();
    else if (filter == Colorize)
        newColorize_open();
    else if (filter == SelectColor)
        selectcolor_open();
    else if (filter == ReplaceColor)
        newReplace_open();
    else
        colorbalance_open();
}

// Brings the palette to a neutral state with the midtones chosen. The calculator is reset because
// opening starts no preview and so computes no curves: an immediate OK commits what the calculator
// holds, which must not be the curves of an earlier adjustment.
void ZVImageGroupFiltersManager::colorbalance_open()
{
    ZVCValuesCalculator::sharedInstance().resetCalculator();
    m_colorbalance_values.fill(0.0f);
    m_colorbalance_last.fill(0.0f);
    // The sliders go to zero before the closing colorBalance_sliderAction, which copies them into
    // the chosen range; old positions would come back as midtone values and start a preview.
    for (UmbraSlider* slider : palette(ColorBalance).sliders)
        slider->setDoubleValue(0.0);
    m_colorbalance_selectedRange = 1;
    m_colorbalance_controls.rangeChooser->selectCellWithTag(1);
    colorbalance_updateRangeView();
    // The values equal the last applied ones: no preview.
    colorBalance_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::colorbalance_updateValueFields()
{
    operationPerformed(QStringLiteral("colorbalance_updateValueFields"));
    const Palette& controls = palette(ColorBalance);
    // The cast drops the fraction, as colorbalance_updateCurvesPoints does, so the number shown is
    // the one used: -12.7 appears as -12.
    for (std::size_t k = 0; k < 3; ++k)
        controls.valueFields[k]->setStringValue(QString::number(int(controls.sliders[k]->floatValue())));
}

void ZVImageGroupFiltersManager::colorbalance_updateRangeView()
{
    const int range = m_colorbalance_selectedRange;
    if (range < 0 || range > 2)
        return;
    for (int k = 0; k < 3; ++k)
        m_colorbalance_controls.rangeViews[std::size_t(k)]->setVisible(k == range);
}

// Switches the three sliders to another range's stored values. They must be loaded before
// colorBalance_sliderAction runs, because that writes the slider positions into the range now
// selected and would otherwise overwrite it with the previous range's values. For tag 2 the
// sliders take values 6, 7 and 8.
void ZVImageGroupFiltersManager::colorBalance_changeRange(int tag)
{
    operationPerformed(QStringLiteral("colorBalance_changeRange:"));
    m_colorbalance_selectedRange = tag;
    if (tag >= 0 && tag <= 2) {
        const Palette& controls = palette(ColorBalance);
        for (std::size_t k = 0; k < 3; ++k)
            controls.sliders[k]->setDoubleValue(double(m_colorbalance_values[std::size_t(3 * tag) + k]));
    }
    colorBalance_sliderAction(nullptr);
    colorbalance_updateRangeView();
}

// The cycle.

void ZVImageGroupFiltersManager::colorBalance_sliderAction(QWidget*)
{
    // Every change ends up here, whichever control caused it, so the sender is not needed. The
    // slider positions are stored first, even while a preview is running; whether a new preview
    // starts is decided afterwards.
    operationPerformed(QStringLiteral("colorBalance_sliderAction:"));
    colorbalance_updateValueFields();
    const int range = m_colorbalance_selectedRange;
    if (range >= 0 && range <= 2) {
        const Palette& controls = palette(ColorBalance);
        for (std::size_t k = 0; k < 3; ++k)
            m_colorbalance_values[std::size_t(3 * range) + k] = controls.sliders[k]->floatValue();
    }
    // While a preview runs, the new values just wait in m_colorbalance_values; the follow-up after
    // it calls this method again and finds them. The comparison also ends that chain of follow-ups
    // once nothing has changed.
    if (!isThreadDone() || m_colorbalance_values == m_colorbalance_last)
        return;
    setThreadDone(false);
    // A snapshot of what this preview shows. The last applied values are later filled from it and
    // not from the members, so a change stored in the meantime still counts as a difference.
    QVariantMap values;
    for (std::size_t k = 0; k < 9; ++k)
        values.insert(QLatin1String(colorbalance_keys[k]), m_colorbalance_values[k]);
    // Must come before the filter is applied, because colorbalance_chain takes its curves from the
    // calculator and not from the map.
    colorbalance_updateCurvesPoints();
    colorbalance_applyFilter(values);
}

// Serves preview and commit alike, with the flag passed on to the values image. The curves come
// from the shared calculator, so they have to be set there beforehand. Without a document the
// chain is empty.
ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::colorbalance_chain(bool forOKAction) const
{
    if (!document())
        return {};
    return curvesChain(ZVCValuesCalculator::sharedInstance().valuesImageForColorSpace(
        document()->magickWand().workingColorSpace(), forOKAction));
}

void ZVImageGroupFiltersManager::colorbalance_applyFilter(const QVariantMap& values)
{
    operationPerformed(QStringLiteral("colorbalance_applyFilter:"));
    runPreview(ColorBalance, [this](ZVFilterOperation&) { return colorbalance_chain(false); });
    // Recorded whatever chain the preview got, an empty one included, so the follow-up does not
    // try the same values again and again. This has to happen before the follow-up compares.
    for (std::size_t k = 0; k < 9; ++k)
        m_colorbalance_last[k] = values.value(QLatin1String(colorbalance_keys[k])).toFloat();
    setThreadDone(true);
    // Queued last, when the thread flag is set again; with the flag still down
    // colorBalance_sliderAction would return without looking at waiting changes.
    queueFollowUp(ColorBalance, [this] { colorbalance_filterThredDone(); });
}

void ZVImageGroupFiltersManager::colorbalance_filterThredDone()
{
    operationPerformed(QStringLiteral("colorbalance_filterThredDone"));
    colorBalance_sliderAction(nullptr);
}

// The buttons.

void ZVImageGroupFiltersManager::colorBalance_adjustButtonAction(int tag)
{
    operationPerformed(QStringLiteral("colorBalance_adjustButtonAction:"));
    const Palette& controls = palette(ColorBalance);
    // The tens of the tag give the slider counted from 1, and an odd tag steps up: 21 raises
    // magenta–green by one, 22 lowers it. Tags below 10 or from 40 on name no slider and only
    // refresh.
    const int slider = tag / 10 - 1;
    if (tag < 10 || slider > 2) {
        colorBalance_sliderAction(nullptr);
        return;
    }
    UmbraSlider* stepped = controls.sliders[std::size_t(slider)];
    const double value = stepped->doubleValue() + (tag % 2 != 0 ? 1.0 : -1.0);
    // At a limit the value stays put, so the call below finds nothing new and starts no preview.
    stepped->setDoubleValue(std::clamp(value, double(-kColorBalanceLimit), double(kColorBalanceLimit)));
    colorBalance_sliderAction(stepped);
}

// Clears all three ranges, not just the one shown, and keeps the chosen range. The last applied
// values are left alone, so a preview of the neutral state runs only if something else was applied
// before.
void ZVImageGroupFiltersManager::colorbalance_resetAction()
{
    operationPerformed(QStringLiteral("colorbalance_resetAction:"));
    m_colorbalance_values.fill(0.0f);
    for (UmbraSlider* slider : palette(ColorBalance).sliders)
        slider->setDoubleValue(0.0);
    colorBalance_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::colorbalance_okAction()
{
    // Ignores an OK that arrives when this palette is not the open one, so nothing is committed
    // for another filter or twice after closing.
    if (openFilter() != ColorBalance)
        return;
    operationPerformed(QStringLiteral("colorbalance_okAction:"));
    endModalRun(ColorBalance);
    // The curves of the last preview, still in the calculator.
    runCommit(ColorBalance, [this](ZVFilterOperation&) { return colorbalance_chain(true); });
    finishCommit(ColorBalance);
}

void ZVImageGroupFiltersManager::colorbalance_cancelAction() { cancelAction(ColorBalance); }

// The curves.

float ZVImageGroupFiltersManager::minusWithSlope1AtX(float x) const { return float(tableEntryAt(m_slope1_100Minus, x)); }

float ZVImageGroupFiltersManager::plusWithSlope1AtX(float x) const { return float(tableEntryAt(m_slope1_100Plus, x)); }

// Gives the output level at x on the line m * x + b, bent by v percent of the gap between a slope
// table and its diagonal. The span from s with width w is stretched to 256 table steps; w must not
// be 0 when v is set. For x 130, v 50 and a plain line of width 255, t is 130.5, the table gives
// 182, half the gap is 25.7 and the result is 156.
float ZVImageGroupFiltersManager::pointYforX(float x, float v, float m, float b, float s, float w) const
{
    const float y0 = m * x + b;
    // Without a bend the exact line is returned, unrounded.
    if (v == 0.0f)
        return y0;
    const float t = (x - s) / w * 256.0f;
    const float T = v < 0.0f ? minusWithSlope1AtX(t) : plusWithSlope1AtX(t);
    return std::round(y0 + (T - t) * std::fabs(v) / 100.0f);
}

// Turns the nine values into curves: shadows move the input level that becomes 0, highlights the
// one that becomes 255, and midtones bend the line between them. A push towards red is made in the
// shadows by raising the green and blue low ends, in the highlights by lowering the red high end.
void ZVImageGroupFiltersManager::colorbalance_updateCurvesPoints()
{
    operationPerformed(QStringLiteral("colorbalance_updateCurvesPoints"));
    std::array<float, 9> v{};
    // Whole numbers only, in agreement with the value fields.
    for (std::size_t k = 0; k < 9; ++k)
        v[k] = std::trunc(m_colorbalance_values[k]);
    const float sr = v[0], sg = v[1], sb = v[2], mr = v[3], mg = v[4], mb = v[5], hr = v[6], hg = v[7], hb = v[8];

    // The input levels that become 0 and 255 in each channel.
    std::array<float, 3> lo = {negative(sr) + positive(sg) + positive(sb), positive(sr) + negative(sg) + positive(sb),
                               positive(sr) + positive(sg) + negative(sb)};
    // Taking off the lowest end removes what all channels share, so equal sliders change nothing:
    // 20, 20, 20 gives 40 in each channel and then 0. Red alone at 30 gives 0, 30, 30, which
    // darkens green and blue.
    const float lowest = *std::min_element(lo.begin(), lo.end());
    for (float& end : lo)
        end -= lowest;
    std::array<float, 3> hi = {255.0f - positive(hr) - negative(hg) - negative(hb),
                               255.0f - negative(hr) - positive(hg) - negative(hb),
                               255.0f - negative(hr) - negative(hg) - positive(hb)};
    // The same for the high ends, measured from 255: equal sliders of 20 give 235 everywhere,
    // raised back to 255, while red alone at 30 leaves 225, 255, 255.
    const float highest = *std::max_element(hi.begin(), hi.end());
    for (float& end : hi)
        end += 255.0f - highest;

    // The midtone bends, less what all three share.
    float o = 0.0f;
    if (mr < 0.0f && mg < 0.0f && mb < 0.0f)
        o = std::max({mr, mg, mb});
    else if (mr > 0.0f && mg > 0.0f && mb > 0.0f)
        o = std::min({mr, mg, mb});
    // Midtones of 30, 50 and 20 share 20 and leave 10, 30 and 0. With mixed signs or a zero among
    // them nothing is shared and they stay as they are.
    const std::array<float, 3> bend = {mr - o, mg - o, mb - o};

    std::array<std::vector<platform::Point>, 4> curves;
    for (std::size_t k = 0; k < 3; ++k) {
        float low = lo[k], high = hi[k];
        // Equal ends would make the width 0, which the slope below divides by, so they are set one
        // level apart: both at 100 become 99 and 100, both at 0 become 0 and 1.
        if (low == high) {
            if (low >= 1.0f)
                low = high - 1.0f;
            else if (high <= 254.0f)
                high = low + 1.0f;
        }
        std::vector<platform::Point>& points = curves[k + 1];
        points.push_back({low, 0.0});
        // Negative when the ends have crossed. The loop then adds no point, and the curve keeps
        // just its two ends, which are put in order before they are handed over.
        const float width = high - low;
        for (float x = low + 10.0f; x < high; x += 10.0f)
            points.push_back({x, pointYforX(x, bend[k], 255.0f / width, -low * 255.0f / width, low, width)});
        points.push_back({high, 255.0});
    }
    // The master bends against the sum of the channel bends, to offset the change in brightness
    // they bring: red alone at 40 gives the master -40.
    const float against = -(bend[0] + bend[1] + bend[2]);
    std::vector<platform::Point>& master = curves[ZVCurveComposite];
    master.push_back({0.0, 0.0});
    for (int x = 10; x <= 250; x += 10)
        master.push_back({double(x), pointYforX(float(x), against, 1.0f, 0.0f, 0.0f, 255.0f)});
    master.push_back({255.0, 255.0});

    ZVCValuesCalculator& calculator = ZVCValuesCalculator::sharedInstance();
    // All four curves are replaced on every pass, so none keeps points from earlier values. Each
    // has at least its two end points, which the comparison relies on. Ends at 200 and 55, for
    // example, both land on 55.
    for (int channel = 0; channel < kCurveChannelCount; ++channel) {
        std::vector<platform::Point>& points = curves[std::size_t(channel)];
        // A shadow end above the highlight end: a step at the highlight end.
        if (points[0].x > points[1].x)
            points[0].x = points[1].x;
        calculator.setPoints(points.data(), int(points.size()), channel);
    }
}
