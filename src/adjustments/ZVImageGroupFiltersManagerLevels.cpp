// Levels: black, grey and white points dragged on the slider view under a
// histogram of the layer; the layer is previewed and committed through the
// levels filter. The first preview of each opening also builds the
// histogram, from the layer as it was when the palette opened.

#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVLevelsFilter.h"
#include "adjustments/ZVLevelsHistogramView.h"
#include "adjustments/ZVLevelsSliderView.h"

#include "controls/UmbraPanel.h"
#include "controls/UmbraTextField.h"
#include "controls/UmbraThreadlessProgressIndicator.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMCIHelpers.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"

#include <QApplication>

// Lets black, grey and white points be dragged on a 0 to 255 scale and hands them to the levels
// filter on a 0 to 1 scale. Opening, dragging, resetting and the follow-up all end in
// levels_sliderAction, which refreshes the fields and starts a preview when the points differ from
// the last ones shown. The thread-done flag blocks a second preview, and the queued follow-up
// picks up what moved meanwhile. Opening raises the histogram flag and stores impossible last
// points first, so that its preview is sure to run and build the histogram. The histogram's caches
// are dropped on both OK and cancel.
ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::levelsBlock()
{
    Declaration levels = adjustmentBlock("Levels", "levels", "ZVLevelsFilter");
    levels.ownPalette = true;
    // The second place is empty because there are no step buttons, and cancelling goes by the
    // shared action's name.
    levels.names = {"levels_sliderAction:", {}, "levels_resetAction:", "levels_okAction:", "globalCancelAction:",
                    "levels_updateSliderValueField", "levels_applyFilter:", "levels_filterThredDone", {}};
    return levels;
}

void ZVImageGroupFiltersManager::levels_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    // Makes a read-only label at the current row. The labels are 90 wide and start 104 apart, at
    // 6, 110 and 214, which leaves 14 between them.
    const auto field = [&](const char* name, double x) {
        auto* made = new UmbraTextField(view);
        made->setObjectName(QLatin1String(name));
        made->setBezeled(false);
        made->setDrawsBackground(false);
        made->setSelectable(false);
        made->setEditable(false);
        made->awakeFromNib();
        layout.place(made, {x, row, 90.0, 14.0});
        return made;
    };
    m_levels.blackValueField = field("levels_blackValueField", 6.0);
    m_levels.grayValueField = field("levels_grayValueField", 110.0);
    m_levels.whiteValueField = field("levels_whiteValueField", 214.0);
    row += 20.0;

    // The triangles' tips (7 into each) under the markers at the points.
    m_levels.sliderView = new ZVLevelsSliderView(view);
    m_levels.sliderView->setObjectName(QStringLiteral("levels_sliderView"));
    m_levels.sliderView->setAction([this](ZVLevelsSliderView* sender) { levels_sliderAction(sender); });
    layout.place(m_levels.sliderView, {0.0, row, 290.0, 20.0});
    row += 22.0;

    m_levels.histogramView = new ZVLevelsHistogramView(view);
    m_levels.histogramView->setObjectName(QStringLiteral("levels_histogramView"));
    // The histogram view is given the slider, so the slider has to be made first.
    m_levels.histogramView->setLevelsSlider(m_levels.sliderView);
    layout.place(m_levels.histogramView, {6.0, row, 258.0, 102.0});

    m_levels.spinner = new UmbraThreadlessProgressIndicator(view);
    m_levels.spinner->setObjectName(QStringLiteral("levels_spinner"));
    m_levels.spinner->awakeFromNib();
    // The full mark matches the 100 that levels_filterThredDone sets once a preview has ended.
    m_levels.spinner->setMaxValue(100);
    // Centred on the histogram: 85 + 100 / 2 and 6 + 258 / 2 both give 135.
    layout.place(m_levels.spinner, {85.0, row + 44.0, 100.0, 12.0}, false);
    m_levels.histogramView->setSpinner(m_levels.spinner);
    row += 112.0;
}

void ZVImageGroupFiltersManager::levels_open()
{
    // Raised before levels_sliderAction at the end, whose preview reads it and lowers it again.
    m_levels_needToSetCIImage = true;
    ZVLevelsSliderView* slider = m_levels.sliderView;
    slider->setBlackPointValue(0);
    slider->setGrayPointValue(128);
    slider->setWhitePointValue(255);
    slider->update();
    levels_updateSliderValueField();
    // Its home is where the palette first showed it.
    UmbraThreadlessProgressIndicator* spinner = m_levels.spinner;
    // A default point means that no home has been stored yet. The first opening stores it, and
    // later ones move the indicator back there.
    if (m_indicatorOriginPoint == platform::Point())
        m_indicatorOriginPoint = {double(spinner->x()), double(spinner->y())};
    spinner->move(int(m_indicatorOriginPoint.x), int(m_indicatorOriginPoint.y));
    spinner->show();
    // On the 0 to 255 scale while the action compares the 0 to 1 one: the
    // first action always previews, and builds the histogram.
    m_levels_lastDone = {0, 128, 255};
    // The points come out as 0, about 0.502 and 1, so the last two differ from the 128 and 255
    // just stored. The sender is not read, hence null.
    levels_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::levels_updateSliderValueField()
{
    operationPerformed(QStringLiteral("levels_updateSliderValueField"));
    const ZVLevelsSliderView* slider = m_levels.sliderView;
    const auto show = [](UmbraTextField* field, const char* word, float value) {
        // The cast cuts the fraction off, so 127.9 reads as 127 while the preview still uses the
        // full value.
        field->setStringValue(QStringLiteral("%1: %2").arg(platform::localizedString(word)).arg(int(value)));
    };
    show(m_levels.blackValueField, "Black", slider->blackPointValue());
    show(m_levels.grayValueField, "Gray", slider->grayPointValue());
    show(m_levels.whiteValueField, "White", slider->whitePointValue());
    // The histogram view was given the slider, so it is redrawn whenever the points are written
    // out.
    m_levels.histogramView->update();
}

void ZVImageGroupFiltersManager::levels_sliderAction(QWidget*)
{
    operationPerformed(QStringLiteral("levels_sliderAction:"));
    levels_updateSliderValueField();
    const ZVLevelsSliderView* slider = m_levels.sliderView;
    // Divided in single precision, as the preview's points are.
    const std::array<double, 3> points = {double(slider->blackPointValue() / 255.0f),
                                          double(slider->grayPointValue() / 255.0f),
                                          double(slider->whitePointValue() / 255.0f)};
    // Exact comparison works because the stored points come from this same division and pass
    // through the map as doubles unchanged. While a preview runs, a move stops here and waits for
    // the follow-up.
    if (!isThreadDone() || points == m_levels_lastDone)
        return;
    setThreadDone(false);
    levels_applyFilter({{QStringLiteral("_b"), points[0]}, {QStringLiteral("_g"), points[1]},
                        {QStringLiteral("_w"), points[2]}});
}

// Expects the three points on the 0 to 1 scale, and gives an empty chain when the filter cannot be
// made.
ZVFilterOperation::FilterChain ZVImageGroupFiltersManager::levels_chain(double black, double gray, double white)
{
    auto levels = ci::Filter::filterWithName(QStringLiteral("ZVLevelsFilter"), levelsVectors(black, gray, white).inputs());
    if (!levels)
        return {};
    return {levels};
}

void ZVImageGroupFiltersManager::levels_applyFilter(const QVariantMap& values)
{
    operationPerformed(QStringLiteral("levels_applyFilter:"));
    // A missing key would read as 0, so the names have to match those written in
    // levels_sliderAction.
    const double b = values.value(QStringLiteral("_b")).toDouble(), g = values.value(QStringLiteral("_g")).toDouble(),
                 w = values.value(QStringLiteral("_w")).toDouble();
    runPreview(Levels, [this, b, g, w](ZVFilterOperation& operation) {
        // The layer's image is at hand only inside the callback, so the histogram is made here,
        // once for each opening.
        if (m_levels_needToSetCIImage) {
            m_levels.histogramView->setHistogramImage(operation.layerCIImageForHist(), histogramRenderContext());
            m_levels_needToSetCIImage = false;
        }
        return levels_chain(b, g, w);
    });
    // Stores the points this preview was given, not the slider's present ones, so that the
    // follow-up notices a move made in between.
    m_levels_lastDone = {b, g, w};
    setThreadDone(true);
    queueFollowUp(Levels, [this] { levels_filterThredDone(); });
}

void ZVImageGroupFiltersManager::levels_filterThredDone()
{
    operationPerformed(QStringLiteral("levels_filterThredDone"));
    setProgressValue(100);
    // The chain of previews ends here by itself: points equal to the last ones start nothing.
    levels_sliderAction(nullptr);
}

void ZVImageGroupFiltersManager::levels_resetAction()
{
    operationPerformed(QStringLiteral("levels_resetAction:"));
    ZVLevelsSliderView* slider = m_levels.sliderView;
    slider->setBlackPointValue(0);
    slider->setGrayPointValue(128);
    slider->setWhitePointValue(255);
    slider->update();
    // The flag and the last points stay as they are, so the histogram is kept, and a slider that
    // was already neutral and previewed causes no new preview.
    levels_sliderAction(slider);
}

void ZVImageGroupFiltersManager::levels_okAction()
{
    if (openFilter() != Levels)
        return;
    operationPerformed(QStringLiteral("levels_okAction:"));
    endModalRun(Levels);
    const ZVLevelsSliderView* slider = m_levels.sliderView;
    // Taken from the slider and not from the last preview, so a move still waiting for its preview
    // is committed too.
    const double b = slider->blackPointValue() / 255.0, g = slider->grayPointValue() / 255.0,
                 w = slider->whitePointValue() / 255.0;
    runCommit(Levels, [b, g, w](ZVFilterOperation&) { return levels_chain(b, g, w); });
    finishCommit(Levels);
    m_levels.histogramView->resetImageCaches();
}

// Clean-up by palette on the way out through cancel. The branches exclude one another, as filter
// holds a single value, and filters not named here need nothing.
void ZVImageGroupFiltersManager::willCancel(std::size_t filter)
{
    if (filter == Levels)
        m_levels.histogramView->resetImageCaches();
    if (filter == ReplaceColor) {
        newReplace_close();
        // An invalid colour marks that there is no starting colour, so the next opening does not
        // inherit this one.
        m_new_replace_startingColor = QColor();
    }
    if (filter == SelectColor) {
        selectcolor_close();
        // Takes the palette's own image off the canvas, if there still is a canvas view.
        if (ZVView* canvas = canvasView())
            canvas->setRenderImage({});
    }
    // Hue and Saturation kept the canvas from its zoom shortcut while open.
    if (filter == HueAndSaturation)
        if (ZVView* canvas = canvasView())
            canvas->setZoomOptimizationDisabled(false);
}
