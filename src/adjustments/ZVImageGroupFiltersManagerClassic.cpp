// The classic adjustments built of engine filters: Channel Mixer (a colour
// matrix whose rows the channel chooser shows one at a time, a palette of
// its own on the common cycle), and the classic Hue and Saturation and
// Colorize, declared blocks of two filters each. Their identifiers end in a
// blank, which keeps them apart from the wheel palettes of the same names.

#include "adjustments/ZVImageGroupFiltersManager.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVPlatformMatrix.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Slider limit for all four weights; a slider is divided by 50 to give a matrix weight, so the
// weights run from -2 to 2. The declaration and the step buttons' clamp both use it.
constexpr float kChannelMixerLimit = 100.0f;
// The preview keys: output row, then input (C the constant).
constexpr const char* kChannelMixerKeys[3][4] = {
    {"_RR", "_RG", "_RB", "_RC"}, {"_GR", "_GG", "_GB", "_GC"}, {"_BR", "_BG", "_BB", "_BC"}};

// Each output takes its own input in full and no constant, which leaves the image unchanged. A
// weight of 1 is a slider at 50.
ZVImageGroupFiltersManager::ChannelMixerMatrix identityMatrix()
{
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
QString rounded(float value) { return QString::number(std::lround(value)); }
// The hue field: degrees from −180 to 180.
QString hueDegrees(float value) { return rounded((value - 100.0f) * 1.8f); }

} // namespace

// Channel Mixer.

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::channelMixerBlock()
{
    Declaration mixer = adjustmentBlock("Channel Mixer", "colmix", "CIColorMatrix");
    const auto weight = [](const char* name, const char* caption) {
        // The field shows the weight as a percentage, twice the slider value, cut towards zero: 50
        // shows 100% and 33.3 shows 66%. One step of 0.5 is therefore one percent.
        return Parameter{.name = QLatin1String(name), .caption = QLatin1String(caption), .defaultValue = 0,
                         .minimum = -kChannelMixerLimit, .maximum = kChannelMixerLimit, .step = 0.5,
                         .form = AdjustForm::Tagged,
                         .format = [](float s) { return QString::number(int(2.0f * s)) + QLatin1Char('%'); }};
    };
    // This order is the column order of the matrix rows and the index that
    // colmix_adjustButtonPressed derives from a tag, so the three must change together.
    mixer.parameters = {weight("red", "Red"), weight("green", "Green"), weight("blue", "Blue"),
                        weight("constant", "Constant")};
    mixer.ownPalette = true;
    mixer.names = {"colmix_sliderAction:", "colmix_adjustButtonPressed:", "colmix_resetAction:",
                   "colmix_okAction:", "globalCancelAction:", "colmix_updateSliderValueField",
                   "applyColorMixerFilter:", "_colorMixerThredDone", {}};
    return mixer;
}

void ZVImageGroupFiltersManager::colmix_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    const QString output = platform::localizedString("Output:");
    m_colmix.channelChooser = addChooserRow(layout, row, view, QStringLiteral("colmix_channel"), {"Red", "Green", "Blue"},
                                            {output, output, output}, 70.0, m_colmix.channelViews,
                                            [this](int tag) { colmix_channelChooseAction(tag); });
}

void ZVImageGroupFiltersManager::colmix_loadNib()
{
    wireOwnPalette(ChannelMixer, {[this](QWidget* sender) { colmix_sliderAction(sender); },
                                  [this](int tag) { colmix_adjustButtonPressed(tag); },
                                  [this] { colmix_resetAction(); }, [this] { colmix_okAction(); },
                                  [this] { cancelAction(ChannelMixer); }});
}

void ZVImageGroupFiltersManager::colmix_open()
{
    // The current channel and the sliders must be set before colmix_channelChooseAction runs
    // below, because it first stores the sliders into the current channel's row. Values left from
    // an earlier opening would otherwise end up in the red row.
    m_colmix_currentChannel = 0;
    m_colmix_matrix = identityMatrix();
    // Equal to the matrix from the start, so an untouched palette has nothing to preview.
    m_colmix_lastDone = identityMatrix();
    const Palette& controls = palette(ChannelMixer);
    // The red row of the identity in slider units: 50, 0, 0, 0.
    for (std::size_t k = 0; k < 4; ++k)
        controls.sliders[k]->setDoubleValue(k == 0 ? 50.0 : 0.0);
    colmix_updateSliderValueField();
    m_colmix.channelChooser->selectCellWithTag(0);
    colmix_channelChooseAction(0);
}

void ZVImageGroupFiltersManager::colmix_updateSliderValueField() { updateValueFields(ChannelMixer); }

// Swaps the row behind the four shared sliders: the shown values are stored for the channel being
// left, then the chosen channel's row is loaded. It starts no preview itself.
void ZVImageGroupFiltersManager::colmix_channelChooseAction(int tag)
{
    operationPerformed(QStringLiteral("colmix_channelChooseAction:"));
    for (int channel = 0; channel < 3; ++channel)
        m_colmix.channelViews[std::size_t(channel)]->setVisible(channel == tag);
    // Such a tag matches no caption, so all three are hidden by now, while the matrix, the current
    // channel and the sliders stay as they were.
    if (tag < 0 || tag > 2)
        return;
    const Palette& controls = palette(ChannelMixer);
    // Stored while m_colmix_currentChannel still names the old row; after the assignment below,
    // the sliders would overwrite the chosen channel. Choosing the current channel again stores
    // its row and loads it back.
    auto& leaving = m_colmix_matrix[std::size_t(m_colmix_currentChannel)];
    for (std::size_t k = 0; k < 4; ++k)
        leaving[k] = controls.sliders[k]->floatValue() / 50.0f;
    m_colmix_currentChannel = tag;
    const auto& row = m_colmix_matrix[std::size_t(tag)];
    for (std::size_t k = 0; k < 4; ++k)
        controls.sliders[k]->setDoubleValue(double(row[k]) * 50.0);
    colmix_updateSliderValueField();
}

// Both the entry point for a slider change and the repeating step of the preview cycle. The sender
// is ignored, since all four sliders are read each time, so the follow-up and Reset can pass null.
void ZVImageGroupFiltersManager::colmix_sliderAction(QWidget*)
{
    operationPerformed(QStringLiteral("colmix_sliderAction:"));
    colmix_updateSliderValueField();
    const Palette& controls = palette(ChannelMixer);
    auto& row = m_colmix_matrix[std::size_t(m_colmix_currentChannel)];
    for (std::size_t k = 0; k < 4; ++k)
        row[k] = controls.sliders[k]->floatValue() / 50.0f;
    // During a preview a change only reaches the matrix; the follow-up calls this method again and
    // finds the difference then. The comparison is exact, and equality is what ends the cycle.
    if (!isThreadDone() || m_colmix_matrix == m_colmix_lastDone)
        return;
    // Cleared before the work starts so that a call arriving meanwhile returns above;
    // applyColorMixerFilter sets it again.
    setThreadDone(false);
    QVariantMap values;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            values.insert(QLatin1String(kChannelMixerKeys[r][c]), m_colmix_matrix[r][c]);
    applyColorMixerFilter(values);
}

// Serves both preview and commit, and reads the live matrix, including the two rows not on the
// sliders.
ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::colmix_chain() const
{
    auto matrix = ci::Filter::filterWithName(QStringLiteral("CIColorMatrix"));
    ZV_ASSERT(matrix, "The colour matrix is an engine filter.");
    if (!matrix)
        return {};
    // Only the three colour rows are set below; the alpha row and the bias keep their defaults.
    matrix->setDefaults();
    const char* keys[3] = {"inputRVector", "inputGVector", "inputBVector"};
    for (std::size_t r = 0; r < 3; ++r) {
        const auto& row = m_colmix_matrix[r];
        // The fourth weight multiplies the pixel's alpha, so it acts as a constant on opaque
        // pixels. With the row 1, 0, 0, 0.5, an opaque pixel of red 0.2 comes out at 0.7.
        matrix->setValue(ci::Vector(row[0], row[1], row[2], row[3]), QLatin1String(keys[r]));
    }
    return {matrix};
}

void ZVImageGroupFiltersManager::applyColorMixerFilter(const QVariantMap& values)
{
    operationPerformed(QStringLiteral("applyColorMixerFilter:"));
    runPreview(ChannelMixer, [this](ZVFilterOperation&) { return colmix_chain(); });
    // Taken from the values passed in rather than the live matrix. Floats pass through QVariant
    // unchanged, which the exact comparison in colmix_sliderAction relies on; a missing key would
    // read as 0.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            m_colmix_lastDone[r][c] = values.value(QLatin1String(kChannelMixerKeys[r][c])).toFloat();
    // Must be set before the follow-up runs, or colmix_sliderAction would return at its check and
    // changes made during the preview would wait for the next slider move.
    setThreadDone(true);
    queueFollowUp(ChannelMixer, [this] { _colorMixerThredDone(); });
}

void ZVImageGroupFiltersManager::_colorMixerThredDone()
{
    operationPerformed(QStringLiteral("_colorMixerThredDone"));
    setProgressValue(100);
    // Starts another preview if the sliders have moved since the last one, otherwise ends the
    // cycle.
    colmix_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::colmix_adjustButtonPressed(int tag)
{
    operationPerformed(QStringLiteral("colmix_adjustButtonPressed:"));
    if (tag < 10 || tag > 49)
        return;
    // The tens digit picks the slider: tag 31 gives index 2, blue, and being odd raises it by 0.5,
    // a weight change of 0.01. The range check above keeps the index within 0 to 3.
    UmbraSlider* slider = palette(ChannelMixer).sliders[std::size_t(tag / 10 - 1)];
    const double stepped = slider->doubleValue() + (tag % 2 != 0 ? 0.5 : -0.5);
    slider->setDoubleValue(std::clamp(stepped, double(-kChannelMixerLimit), double(kChannelMixerLimit)));
    colmix_sliderAction(slider);
}

void ZVImageGroupFiltersManager::colmix_resetAction()
{
    operationPerformed(QStringLiteral("colmix_resetAction:"));
    // Resets all three rows, not just the shown one; the chosen channel stays selected.
    m_colmix_matrix = identityMatrix();
    const Palette& controls = palette(ChannelMixer);
    const auto& row = m_colmix_matrix[std::size_t(m_colmix_currentChannel)];
    // The sliders must show the new row before colmix_sliderAction, which reads them back into the
    // matrix and would otherwise restore the old weights.
    for (std::size_t k = 0; k < 4; ++k)
        controls.sliders[k]->setDoubleValue(double(row[k]) * 50.0);
    colmix_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::colmix_okAction()
{
    if (openFilter() != ChannelMixer)
        return;
    operationPerformed(QStringLiteral("colmix_okAction:"));
    endModalRun(ChannelMixer);
    // Built from m_colmix_matrix, not from the last preview, so a change whose preview has not run
    // yet is still committed.
    runCommit(ChannelMixer, [this](ZVFilterOperation&) { return colmix_chain(); });
    finishCommit(ChannelMixer);
}

// The classic Hue and Saturation: colour controls for saturation and
// lightness, then the hue rotation.

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::classicHueSaturationBlock()
{
    Declaration made = adjustmentBlock("Hue And Saturation ", "huesat", "CIColorControls");
    // Appended second, so it is the filter that index 1 of the hue slider refers to; saturation
    // and lightness use index 0.
    made.filters << QStringLiteral("ZVHueFilter");
    const auto slider = [](const char* name, const char* caption, int filterIndex, const char* key, double step,
                           float (*convert)(float), std::function<QString(float)> format, const char* previewKey,
                           const char* adjustAction) {
        // All three sliders rest at 100, the middle of 0 to 200, where the converters give hue 0,
        // saturation 1 and lightness 0.
        return Parameter{.name = QLatin1String(name), .caption = QLatin1String(caption),
                         .filterIndex = filterIndex, .inputKey = QLatin1String(key), .defaultValue = 100,
                         .minimum = 0, .maximum = 200, .step = step, .form = AdjustForm::Guarded,
                         .convert = convert, .format = std::move(format), .previewKey = QLatin1String(previewKey),
                         .adjustAction = QLatin1String(adjustAction)};
    };
    // Shows the distance from the middle: 130 reads 30 and 70 reads -30.
    const auto offset = [](float s) { return rounded(s - 100.0f); };
    // The hue step of 0.556 is about one degree in the field, at 1.8 degrees a unit. A slider at
    // 150 shows 90 and passes 1.57, a quarter turn in radians.
    made.parameters = {
        slider("hue", "Hue", 1, "inputAngle", 0.556, hueFilterValueFromSliderValue, hueDegrees, "_h",
               "huesat_hueAdjustButtonAction:"),
        slider("saturation", "Saturation", 0, "inputSaturation", 1, saturateFilterValueFromSliderValue, offset, "_s",
               "huesat_saturationAdjustButtonAction:"),
        slider("lightness", "Lightness", 0, "inputBrightness", 1, lightnessFilterValueFromSliderValue, offset, "_l",
               "huesat_lightnessAdjustButtonAction:"),
    };
    // The defaults' own values: opening shows the layer as it is.
    made.openingLastDone = {0.0f, 1.0f, 0.0f};
    made.names = {"huesat_hueSliderAction:", "huesat_hueAdjustButtonAction:", "huesat_resetAction:",
                  "huesat_okAction:", "globalCancelAction:", "huesat_updateSliderValueField",
                  "applyHueSaturationFilter:", "_hueSaturationThredDone", {}};
    return made;
}

// The classic Colorize: the foreground colour over the luma, then the hue
// rotation.

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::classicColorizeBlock()
{
    Declaration made = adjustmentBlock("Colorize ", "colorize", "CIColorMonochrome");
    made.filters << QStringLiteral("CIHueAdjust");
    // The filter indexes follow the chain: 0 is the monochrome filter, 1 the hue rotation appended
    // above. Intensity starts at 0, where the monochrome filter leaves the image as it is; a
    // slider at 40 passes 0.4.
    made.parameters = {
        {.name = "hue", .caption = "Hue", .filterIndex = 1, .inputKey = "inputAngle", .defaultValue = 100,
         .minimum = 0, .maximum = 200, .step = 0.556, .form = AdjustForm::Tagged,
         .convert = hueFilterValueFromSliderValue, .format = hueDegrees, .previewKey = "_hue"},
        {.name = "intensity", .caption = "Intensity", .filterIndex = 0, .inputKey = "inputIntensity",
         .defaultValue = 0, .minimum = 0, .maximum = 100, .step = 1, .form = AdjustForm::Tagged,
         .convert = scaledBy(0.01f), .previewKey = "_intensity"},
    };
    made.names = {"colorize_sliderAction:", "colorize_adjustButtonAction:", "colorize_resetAction:",
                  "colorize_okAction:", "globalCancelAction:", "colorize_updateSliderValueField",
                  "colorize_applyFilter:", "colorize_filterThredDone", {}};
    return made;
}

// The colour has no slider, so it is set here on the first filter, the monochrome one. An empty
// chain is left alone.
void ZVImageGroupFiltersManager::colorize_configureChain(ZVFilterOperation::FilterChain& chain) const
{
    // The foreground colour of the moment, each time the chain is built.
    if (!chain.empty())
        chain.front()->setValue(primaryGlobalColor(), QStringLiteral("inputColor"));
}
