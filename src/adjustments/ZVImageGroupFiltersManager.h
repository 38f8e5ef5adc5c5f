#pragma once

// ZVImageGroupFiltersManager: the one manager of the Image menu's adjustment
// palettes, in the common effect form. So far Brightness And Contrast,
// Exposure, Posterize, Threshold and Shadow / Highlight, each a block, and
// Color Balance, Levels, Hue And Saturation, Curves, Channel Mixer,
// Colorize, Select Color and Replace Color, palettes of their own on the
// same cycle (ZVImageGroupFiltersManagerColorBalance.cpp, …Levels.cpp,
// …HueSaturation.cpp, …Curves.cpp, …Classic.cpp, …Colorize.cpp,
// …SelectColor.cpp, …ReplaceColor.cpp), and the classic Hue And
// Saturation and Colorize, blocks (…Classic.cpp); the other adjustments add
// their palettes here. Its palettes differ from the
// effect palettes in that:
// - opening one flushes no layer cache, and the document's slices pause
//   their live preview from the opening to the end of the modal run (also
//   for an identifier that opens nothing);
// - previews work at the canvas's level of detail on the visible pixels;
// - OK never becomes the filter the repeat command replays.
//
//   ZVFilterManager::registerClass("ZVImageGroupFiltersManager",
//       [] { return std::make_unique<ZVImageGroupFiltersManager>(); }, ZVImageGroupFiltersManager::filterIDs());

#include "adjustments/ZVCurveRoutines.h"
#include "app/ZVApplication.h"
#include "effects/ZVEffectFilterManager.h"

#include "ci/Context.h"
#include "platform/NotificationCenter.h"

#include <QCursor>

#include <array>
#include <optional>

class UmbraTextField;
class UmbraThreadlessProgressIndicator;
class ZVCurvesView;
class ZVLevelsHistogramView;
class ZVLevelsSliderView;
class ZVPlatformMatrix;
class ZVHSControlView;
class ZVHSTabView;
class ZVSmartColorWellView;
class ZVSmartColorAnimator;
class ZVSmartFooWindow;
class ZVSmartSelectColorSlider;
class ZVSmartReplaceColorSlider;
class ZVColorPickerRopeController;
class UmbraSlider;
class QSinglePointEvent;

class ZVImageGroupFiltersManager : public ZVEffectFilterManager, public ZVApplication::MouseListener {
public:
    static inline const QString nibName = QStringLiteral("ImageGroupFilters");

    // The blocks' order, which is also the order identifiers are matched in.
    enum Block : std::size_t {
        BrightnessAndContrast,
        Exposure,
        Posterize,
        Threshold,
        ShadowHighlight,
        ColorBalance,
        Levels,
        HueAndSaturation,
        Curves,
        ChannelMixer,
        ClassicHueAndSaturation,
        ClassicColorize,
        Colorize,
        SelectColor,
        ReplaceColor
    };

    ZVImageGroupFiltersManager();
    ~ZVImageGroupFiltersManager() override;

    // The identifiers that open a palette so far.
    static QStringList filterIDs();
    // The contrast slider's value to the filter's contrast: 0.25 at 0, 1 at
    // 100, 4 at 200, four times steeper above 100.
    static float brightcon_contrastFilterValueFromSliderValue(float value);

    bool shouldDisableCacheBeforeFilterOperation() const override { return false; }
    // The palettes, then the Color Balance slope tables.
    void loadNib() override;

    // Color Balance. Ranges by the chooser's tag: 0 shadows, 1 midtones,
    // 2 highlights; the nine values range by range, red, green, blue.
    static inline const char* const colorbalance_keys[9] = {"_S_R", "_S_G", "_S_B", "_M_R", "_M_G",
                                                            "_M_B", "_H_R", "_H_G", "_H_B"};
    using ColorBalanceValues = std::array<float, 9>;
    struct ColorBalanceControls {
        ZVPlatformMatrix* rangeChooser = nullptr;
        // The views of the three ranges (tags 1000 to 1002), one shown.
        std::array<QWidget*, 3> rangeViews{};
    };

    // The sender is a slider or nil.
    void colorBalance_sliderAction(QWidget* sender);
    // Tags 10 to 19 step red, 20 to 29 green, 30 to 39 blue; odd up, even down.
    void colorBalance_adjustButtonAction(int tag);
    void colorBalance_changeRange(int tag);
    void colorbalance_updateValueFields();
    void colorbalance_updateRangeView();
    // The four curves of the nine values into the shared calculator.
    void colorbalance_updateCurvesPoints();
    void colorbalance_applyFilter(const QVariantMap& values);
    void colorbalance_filterThredDone();
    void colorbalance_okAction();
    void colorbalance_cancelAction();
    void colorbalance_resetAction();
    // The curve arithmetic: the line m x + b bent by v percent of a slope
    // table's deviation from the diagonal across the interval from s, w wide.
    float pointYforX(float x, float v, float m, float b, float s, float w) const;
    float minusWithSlope1AtX(float x) const;
    float plusWithSlope1AtX(float x) const;

    const std::array<int, 256>& colorbalance_slope1_100Minus() const { return m_slope1_100Minus; }
    const std::array<int, 256>& colorbalance_slope1_100Plus() const { return m_slope1_100Plus; }
    int colorbalance_selectedRange() const { return m_colorbalance_selectedRange; }
    const ColorBalanceValues& colorbalance_values() const { return m_colorbalance_values; }
    const ColorBalanceValues& colorbalance_lastApplied() const { return m_colorbalance_last; }
    const ColorBalanceControls& colorbalance_controls() const { return m_colorbalance_controls; }

    // Levels. The points live in the slider view, 0 to 255.
    struct LevelsControls {
        ZVLevelsHistogramView* histogramView = nullptr;
        ZVLevelsSliderView* sliderView = nullptr;
        UmbraTextField* blackValueField = nullptr;
        UmbraTextField* grayValueField = nullptr;
        UmbraTextField* whiteValueField = nullptr;
        UmbraThreadlessProgressIndicator* spinner = nullptr;
    };
    void levels_sliderAction(QWidget* sender);
    void levels_updateSliderValueField();
    void levels_applyFilter(const QVariantMap& values);
    void levels_filterThredDone();
    void levels_okAction();
    void levels_resetAction();
    const LevelsControls& levels_controls() const { return m_levels; }
    // The last applied points, 0 to 1 (0 to 255 right after an opening).
    const std::array<double, 3>& levels_lastDone() const { return m_levels_lastDone; }
    bool levels_needToSetCIImage() const { return m_levels_needToSetCIImage; }

    // Hue and Saturation. Channels 0 Master, 1 Reds … 6 Magentas; per
    // channel a hue shift, a saturation and a lightness (in channel order),
    // and four band angles.
    static constexpr int kHueChannels = 7;
    using HueSaturationValues = std::array<float, 3 * kHueChannels>;
    using HueSaturationRanges = std::array<std::array<float, 4>, kHueChannels>;
    struct HueSaturationControls {
        ZVHSControlView* controlView = nullptr;
        ZVHSTabView* tabView = nullptr;
    };
    void newHS_sliderAction(QWidget* sender);
    // Tag / 10 = 1 the saturation slider, else the lightness slider; odd up, even down.
    void newHS_adjustButtonAction(int tag);
    void newHS_resetAction();
    void newHS_okAction();
    void newHS_cancelAction();
    void newHS_updateValueFields();
    // Previews when the wheel's settings differ from the last applied ones.
    void new_hs_performCheck();
    // Exactly equal, pairwise; a NaN is never equal.
    static bool new_hs_range_isEqualToRange(const std::array<float, 4>& range, const std::array<float, 4>& other);
    void newHS_applyFilter();
    void newHS_filterThredDone();
    void newHS_updateView() {}
    // The wheel's notifications.
    void new_hs_hueChanged();
    void new_hs_channelChanged();
    const HueSaturationControls& new_hs_controls() const { return m_new_hs; }
    const HueSaturationValues& new_hs_lastDone() const { return m_new_hs_lastDone; }
    const HueSaturationRanges& new_hs_lastDoneRanges() const { return m_new_hs_lastDone_ranges; }
    // Curves. The curves live in the editor view; the channel markers are
    // tagged 100 + channel, the selector's cells 0 to 3.
    struct CurvesControls {
        ZVCurvesView* view = nullptr;
        ZVPlatformMatrix* channelSelector = nullptr;
        std::array<QWidget*, 4> markers{};
    };
    void curves_channelChanged(int tag);
    void curves_resetAction();
    void curves_valuesChanged();
    // Previews when any channel's points differ from the last preview's.
    void curves_updateView();
    void curves_applyFilter();
    void curves_filterThredDone();
    void curves_okAction();
    void curves_cancelAction();
    const CurvesControls& curves_controls() const { return m_curves; }
    // Each channel's points as the last preview used them; empty after an opening.
    const std::array<std::vector<ZVCurvePoint>, 4>& curves_lastPointsDone() const { return m_curves_lastPointsDone; }
    bool curves_needToSetCIImage() const { return m_curves_needToSetCIImage; }

    // Channel Mixer. Rows by output channel (0 red, 1 green, 2 blue), each
    // the weights of input red, green, blue and alpha (the constant).
    using ChannelMixerMatrix = std::array<std::array<float, 4>, 3>;
    struct ChannelMixerControls {
        ZVPlatformMatrix* channelChooser = nullptr;
        // The captions of the three channels (tags 1000 to 1002), one shown.
        std::array<QWidget*, 3> channelViews{};
    };
    // The sender's tag; 0 to 2, else no row is stored or loaded.
    void colmix_channelChooseAction(int tag);
    void colmix_sliderAction(QWidget* sender);
    // Tags 10 to 19 step red, 20 to 29 green, 30 to 39 blue, 40 to 49 the
    // constant, by 0.5; odd up, even down.
    void colmix_adjustButtonPressed(int tag);
    void colmix_resetAction();
    void colmix_okAction();
    void colmix_updateSliderValueField();
    void applyColorMixerFilter(const QVariantMap& values);
    void _colorMixerThredDone();
    int colmix_currentChannel() const { return m_colmix_currentChannel; }
    const ChannelMixerMatrix& colmix_matrix() const { return m_colmix_matrix; }
    const ChannelMixerMatrix& colmix_lastDone() const { return m_colmix_lastDone; }
    const ChannelMixerControls& colmix_controls() const { return m_colmix; }
    // The classic palettes' converters.
    static float hueFilterValueFromSliderValue(float value) { return (value - 100.0f) * 0.0314f; }
    static float saturateFilterValueFromSliderValue(float value) { return value * 0.01f; }
    static float lightnessFilterValueFromSliderValue(float value) { return (value - 100.0f) * 0.01f; }

    // Colorize: the wheel in one-colour mode and the saturation and
    // lightness sliders; hue, saturation and lightness of the last preview.
    struct ColorizeControls {
        ZVHSControlView* controlView = nullptr;
    };
    // The colour hue, in degrees, of red, green and blue; red first on ties.
    static float newColorize_hueOfColor(float r, float g, float b);
    void newColorize_sliderAction(QWidget* sender);
    // Tag / 10 = 1 the saturation slider, 2 the lightness slider; odd up, even down.
    void newColorize_adjustButtonAction(int tag);
    void newColorize_resetAction();
    void newColorize_okAction();
    void newColorize_cancelAction();
    void newColorize_updateValueFields();
    void newColorize_applyFilter(const QVariantMap& values);
    void newColorize_filterThredDone();
    void newColorize_updateView() {}
    void new_colorize_hueChanged();
    const ColorizeControls& new_colorize_controls() const { return m_new_colorize; }
    const std::array<float, 3>& new_colorize_lastDone() const { return m_new_colorize_lastDone; }
    // Select Color (ZVImageGroupFiltersManagerSelectColor.cpp): the range
    // of the well's colour turned into a selection.
    struct SelectColorControls {
        ZVSmartColorWellView* colorWell = nullptr;
        ZVSmartSelectColorSlider* diameterSlider = nullptr;
        UmbraTextField* dmtValueField = nullptr;
    };
    void selectColor_sliderAction(QWidget* sender);
    void selectColor_updateValueFields();
    void selectColor_resetAction();
    void selectColor_okAction();
    void selectColor_cancelAction();
    void selectcolor_mouseDowned(const platform::Notification& notification);
    // OK's selection of a layer's range: one byte a pixel, rows one after
    // the other, over a canvas rectangle measured from the top; empty
    // without an image. The layer's rectangle is measured from the top too.
    struct SelectColorBitmap {
        std::vector<std::uint8_t> bytes;
        platform::Rect rect{};
    };
    static SelectColorBitmap selectcolor_bitmap(const ci::Image& layerImage, const ci::Image& selectionMask,
                                                const platform::Rect& layerRect, double imageHeight,
                                                const ci::Color& target, double diameter, const ci::Context& context,
                                                const ci::ColorSpace& workingSpace);
    const SelectColorControls& selectcolor_controls() const { return m_selectcolor; }
    const QColor& selectcolor_startingColor() const { return m_selectcolor_startingColor; }

    // Replace Color (ZVImageGroupFiltersManagerReplaceColor.cpp): the
    // well's colour range turned in hue, saturation and lightness.
    struct ReplaceColorControls {
        ZVSmartColorWellView* colorWell = nullptr;
        ZVSmartReplaceColorSlider* diameterSlider = nullptr;
        ZVHSControlView* controlView = nullptr;
        UmbraSlider* saturationSlider = nullptr;
        UmbraSlider* lightnessSlider = nullptr;
        UmbraTextField* dmtValueField = nullptr;
        UmbraTextField* satValueField = nullptr;
        UmbraTextField* litValueField = nullptr;
        ZVColorPickerRopeController* pickerController = nullptr;
    };
    // A preview's values: the target, the whole range, the wheel's master hue,
    // saturation and lightness.
    struct ReplaceColorValues {
        QColor color;
        float dmt = 0, hue = 0, sat = 0, lgh = 0;
    };
    // The sender is a slider, or nil for the palette's own requests.
    void newReplace_sliderAction(QWidget* sender);
    // Tag / 10 = 1 the saturation slider, else the lightness slider; odd up, even down.
    void newReplace_adjustButtonAction(int tag);
    void newReplace_resetAction();
    void newReplace_okAction();
    void newReplace_cancelAction();
    void newReplace_updateValueFields();
    void newReplace_applyFilter(const ReplaceColorValues& values);
    void newReplace_filterThredDone();
    void newReplace_updateView() {}
    void new_replace_hueChanged();
    void new_replace_mouseDowned(const platform::Notification& notification);
    static ZVFilterOperation::FilterChain newReplace_chain(const ReplaceColorValues& values);
    const ReplaceColorControls& new_replace_controls() const { return m_new_replace; }
    const QColor& new_replace_startingColor() const { return m_new_replace_startingColor; }
    const ReplaceColorValues& new_replace_lastDone() const { return m_new_replace_lastDone; }

    // The canvas picker of the colour-range palettes
    // (ZVImageGroupFiltersManagerPicker.cpp).
    ZVSmartFooWindow* pickerWindow() const { return m_tempFooTransparentWindow; }
    void zvMouseMoved(QMouseEvent* event) override;
    void zvMouseUp(QMouseEvent* event) override;
    void _updateCursorWithEvent(const QMouseEvent* event);
    // The eyedropper over the canvas, the arrow on a palette and elsewhere.
    QCursor cursorForGlobalPoint(const QPointF& global) const;
    // The image pixel (y up) under a view point (y up) at a zoom.
    static platform::Point pickedPixel(platform::Point viewPoint, float zoom, bool toNearest);
    // The colour a press picks for the palette, or none: a press on the
    // palette, beside the canvas, or where no layer has a colour.
    std::optional<QColor> pickedColor(const platform::Notification& notification, const UmbraPanel* panel,
                                      bool toNearest) const;

protected:
    void willCancel(std::size_t filter) override;
    void openingWillDispatch(const QString& filterID) override;
    void openingDidEnd(const QString& filterID) override;
    void prepareOperation(std::size_t filter, ZVFilterOperation& operation, bool commit) override;
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;
    void addOwnRows(std::size_t filter, Palette& palette, ZVFilterPaletteLayout& layout, double& row) override;
    void openOwnPalette(std::size_t filter) override;

private:
    static std::vector<Declaration> blocks();
    // What every adjustment palette's block shares.
    static Declaration adjustmentBlock(const char* identifier, const char* prefix, const char* filter);
    // An own palette's declared sliders, step buttons (by tag), Reset, OK and Cancel.
    struct OwnActions {
        std::function<void(QWidget*)> slider;
        std::function<void(int)> step;
        std::function<void()> reset, ok, cancel;
    };
    void wireOwnPalette(std::size_t filter, const OwnActions& actions);
    static Declaration colorBalanceBlock();
    static Declaration levelsBlock();
    void colorbalance_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void colorbalance_open();
    void levels_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void levels_open();
    static Declaration hueSaturationBlock();
    void newHS_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void newHS_open();
    void newHS_loadNib();
    ZVFilterOperation::FilterChain newHS_chain() const;
    // A row of three radio choices (tags 0 to 2), their titles localised,
    // with one caption per choice (views tagged 1000 to 1002), named by the prefix.
    using ChooserTitles = std::array<const char*, 3>;
    ZVPlatformMatrix* addChooserRow(ZVFilterPaletteLayout& layout, double& row, QWidget* view, const QString& prefix,
                                    const ChooserTitles& titles, const std::array<QString, 3>& captions, double cellWidth,
                                    std::array<QWidget*, 3>& views, const std::function<void(int)>& choose);
    // Each value field shows its slider rounded to a whole number.
    void writeRoundedValueFields(std::size_t filter) const;
    // The hue wheel of a palette, made and placed at `row` (moved past it).
    ZVHSControlView* addHueWheel(ZVFilterPaletteLayout& layout, double& row, QWidget* view, const QString& name);
    // A slider row of the wheel's palettes, its track by tag: 0 saturation, 1 lightness.
    static Parameter smartHueSliderParameter(const char* name, const char* caption, int tag, float minimum,
                                             float maximum);
    static Declaration channelMixerBlock();
    static Declaration classicHueSaturationBlock();
    static Declaration classicColorizeBlock();
    void colmix_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void colmix_open();
    void colmix_loadNib();
    ZVFilterOperation::FilterChain colmix_chain() const;
    void colorize_configureChain(ZVFilterOperation::FilterChain& chain) const;
    static Declaration colorizeBlock();
    void newColorize_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void newColorize_open();
    void newColorize_loadNib();
    static ZVFilterOperation::FilterChain newColorize_chain(float hue, float saturation, float lightness);
    class ZVView* canvasView() const;
    // One levels filter of the points, 0 to 1.
    static ZVFilterOperation::FilterChain levels_chain(double black, double gray, double white);
    // The curves filter over the calculator's values image.
    ZVFilterOperation::FilterChain colorbalance_chain(bool forOKAction) const;
    static Declaration curvesBlock();
    void curves_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void curves_open();
    // The controls' actions and the view's observer, once the palettes exist.
    void curves_wireControls();
    void curves_showMarker(int channel);
    // The curves filter over a values image.
    static ZVFilterOperation::FilterChain curvesChain(const ci::Image& values);
    static Declaration selectColorBlock();
    void selectcolor_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void selectcolor_loadNib();
    void selectcolor_open();
    // What OK and Cancel both undo of the opening, the picker first.
    void selectcolor_close();
    // The layer's range as the new selection, with its undo step.
    void selectcolor_commitSelection();
    static Declaration replaceColorBlock();
    void newReplace_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view);
    void newReplace_loadNib();
    void newReplace_open();
    // Range 50, no shifts, the wheel's Replace Color form.
    void newReplace_resetControls();
    // What OK and Cancel both undo of the opening, the picker first.
    void newReplace_close();
    ReplaceColorValues newReplace_currentValues() const;
    // The picker window over the canvas as it is visible now, the listeners
    // and the pick observer; closing removes them all.
    // A colour-range animator, when given, saves the work layer's selection
    // mask once the application reports presses as picks.
    void openCanvasPicker(std::function<void(const platform::Notification&)> pick,
                          ZVSmartColorAnimator* animator = nullptr);
    void closeCanvasPicker();
    // A colour-range palette's opening: the merged image kept and the mask
    // animation prepared for the layer, the well's colour and the range.
    void holdColorRange(ZVSmartColorAnimator& animator, const QColor& target, double range);
    // Its end: the picker closed, the merged image and the animation's state
    // let go, the colour palette released by the well.
    void releaseColorRange(ZVSmartColorAnimator& animator, ZVSmartColorWellView* well);
    // A pick on the canvas for the open palette into its well; false when
    // it is not open or the press picks nothing.
    bool pickIntoWell(const platform::Notification& notification, std::size_t filter, ZVSmartColorWellView* well,
                      const QString& operation);
    // Where the palettes' histograms are read back: the canvas's context.
    const ci::Context& histogramRenderContext() const;

    std::array<int, 256> m_slope1_100Minus{};
    std::array<int, 256> m_slope1_100Plus{};
    int m_colorbalance_selectedRange = 1;
    ColorBalanceValues m_colorbalance_values{};
    ColorBalanceValues m_colorbalance_last{};
    ColorBalanceControls m_colorbalance_controls;
    LevelsControls m_levels;
    std::array<double, 3> m_levels_lastDone{};
    bool m_levels_needToSetCIImage = false;
    platform::Point m_indicatorOriginPoint{};
    HueSaturationControls m_new_hs;
    HueSaturationValues m_new_hs_lastDone{};
    HueSaturationRanges m_new_hs_lastDone_ranges{};
    // The check in progress: what the wheel shows, and what the preview takes.
    HueSaturationRanges m_new_hs_ranges{};
    HueSaturationValues m_new_hs_transferHSLValues{};
    HueSaturationRanges m_new_hs_transferRangeValues{};
    std::vector<platform::NotificationCenter::Token> m_new_hs_observers;
    CurvesControls m_curves;
    std::array<std::vector<ZVCurvePoint>, 4> m_curves_lastPointsDone{};
    bool m_curves_needToSetCIImage = false;
    platform::NotificationCenter::Token m_curves_observer = 0;
    int m_colmix_currentChannel = 0;
    ChannelMixerMatrix m_colmix_matrix{};
    ChannelMixerMatrix m_colmix_lastDone{};
    ChannelMixerControls m_colmix;
    ColorizeControls m_new_colorize;
    std::array<float, 3> m_new_colorize_lastDone{};
    SelectColorControls m_selectcolor;
    QColor m_selectcolor_startingColor;
    ReplaceColorControls m_new_replace;
    QColor m_new_replace_startingColor;
    ReplaceColorValues m_new_replace_lastDone;
    platform::NotificationCenter::Token m_new_replace_hueObserver = 0;
    platform::NotificationCenter::Token m_new_replace_animationObserver = 0;
    ZVSmartFooWindow* m_tempFooTransparentWindow = nullptr;
    platform::NotificationCenter::Token m_pickerObserver = 0;
};
