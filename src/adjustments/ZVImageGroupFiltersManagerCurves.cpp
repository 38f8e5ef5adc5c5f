// Curves: the four curves edited in the curves view, each change previewed
// on the layer through the curves filter with the view's values image; a
// channel selector and one marker per channel above the view. The first
// preview of each opening also builds the view's histogram.

#include "adjustments/ZVCurvesView.h"
#include "adjustments/ZVImageGroupFiltersManager.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraRadioButtonCell.h"
#include "controls/ZVPlatformMatrix.h"
#include "document/ZVDocument.h"
#include "effects/ZVFilterPaletteLayout.h"
#include "model/IMMagickWand.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

namespace {

// Shows four curves and keeps the layer's preview in step with them. A change in the view arrives
// as a notification and goes through curves_valuesChanged to curves_updateView, which compares the
// points with those of the last preview and starts a new one if they differ. The thread-done flag
// keeps a second preview from starting meanwhile; a follow-up queued after the preview repeats the
// comparison, so later changes are caught up with. Opening clears the remembered points and raises
// the histogram flag before it resets the curves, and that order matters. OK commits from the
// curves as they then stand in the view.
constexpr int kMarkerTag = 100;
// The view stands clear of the buttons' strip and leaves room on its left
// and below for the value labels, which reach out of it.
constexpr double kViewX = 50.0;
constexpr double kViewRaise = 16.0;
constexpr double kLabelsRightEdge = 335.0;
constexpr double kSelectorCellWidth = 60.0;

} // namespace

ZVEffectFilterManager::Declaration ZVImageGroupFiltersManager::curvesBlock()
{
    Declaration curves = adjustmentBlock("Curves", "curves", "ZVCurvesFilter");
    curves.ownPalette = true;
    // The first two places stay empty: Hue and Saturation puts its slider and step-button actions
    // there, and this palette has neither. The view's update takes the place that value fields
    // have elsewhere.
    curves.names = {{}, {}, "curves_resetAction:", "curves_okAction:", "curves_cancelAction:", "curves_updateView",
                    "curves_applyFilter:", "curves_filterThredDone", {}};
    return curves;
}

void ZVImageGroupFiltersManager::curves_addRows(ZVFilterPaletteLayout& layout, double& row, QWidget* view)
{
    // The pointer has to be set before curves_wireControls runs, because the observer is
    // registered for this very view.
    m_curves.view = new ZVCurvesView(view);
    m_curves.view->setObjectName(QStringLiteral("curves_view"));
    layout.place(m_curves.view, {kViewX, row + kViewRaise, double(ZVCurvesView::kSide), double(ZVCurvesView::kSide)});
    // The labels reach past the view's own frame, so the palette's width is claimed out to their
    // right edge separately.
    layout.updateMaxWidthWithFrame({0.0, 0.0, kLabelsRightEdge, 1.0});
    row += kViewRaise + ZVCurvesView::kSide + 18.0;

    auto* selector = new ZVPlatformMatrix(1, 4, QSizeF(kSelectorCellWidth, 18),
                                          [] { return std::make_unique<UmbraRadioButtonCell>(); }, view);
    selector->setObjectName(QStringLiteral("curves_channelSelector"));
    const char* titles[4] = {"RGB", "Red", "Green", "Blue"};
    for (int channel = 0; channel < 4; ++channel) {
        selector->cellAtRow(0, channel)->setTitle(platform::localizedString(titles[channel]));
        // The tag is the channel number and goes unchanged to setActiveChannel, so the order of
        // the titles has to match the view's channel order.
        selector->cellAtRow(0, channel)->setTag(channel);
    }
    selector->setAction([this, selector](QWidget*) { curves_channelChanged(selector->selectedTag()); });
    layout.place(selector, {kViewX, row, 4 * kSelectorCellWidth, 18.0});
    // A swatch of the active channel's colour after the selector.
    for (int channel = 0; channel < 4; ++channel) {
        auto* marker = new QWidget(view);
        // Tags run from 100 to 103 and also end the object names, as in curves_marker102 for
        // channel 2.
        const int tag = kMarkerTag + channel;
        marker->setObjectName(QStringLiteral("curves_marker%1").arg(tag));
        marker->setProperty("tag", tag);
        marker->setAttribute(Qt::WA_StyledBackground);
        marker->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 2px;")
                                  .arg(ZVCurvesView::channelColor(channel).name()));
        // The four markers share one frame and are told apart by visibility alone. It starts at 50
        // + 4 * 60 + 8 = 298, and the offset of 3 centres 12 points in the selector's height of
        // 18.
        layout.place(marker, {kViewX + 4 * kSelectorCellWidth + 8.0, row + 3.0, 12.0, 12.0});
        m_curves.markers[std::size_t(channel)] = marker;
    }
    row += 30.0;
    m_curves.channelSelector = selector;
}

void ZVImageGroupFiltersManager::curves_wireControls()
{
    const Palette& curves = palette(Curves);
    curves.resetButton->setAction([this](QWidget*) { curves_resetAction(); });
    curves.okButton->setAction([this](QWidget*) { curves_okAction(); });
    curves.cancelButton->setAction([this](QWidget*) { curves_cancelAction(); });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // The earlier registration goes first, so wiring again does not make one change arrive twice.
    center.removeObserver(m_curves_observer);
    m_curves_observer = center.addObserver(ZVCurvesView::ValuesChangedNotification, m_curves.view,
                                           [this](const auto&...) { curves_valuesChanged(); });
}

// Hides the other markers as it shows the wanted one, since they lie on the same spot. A number
// outside 0 to 3 hides all four.
void ZVImageGroupFiltersManager::curves_showMarker(int channel)
{
    for (std::size_t k = 0; k < m_curves.markers.size(); ++k)
        m_curves.markers[k]->setVisible(int(k) == channel);
}

void ZVImageGroupFiltersManager::curves_open()
{
    // Empty points differ from any curve: the reset's notification previews.
    for (std::vector<ZVCurvePoint>& points : m_curves_lastPointsDone)
        points.clear();
    // Raised before resetCurves below, whose notification can lead straight to the preview that
    // reads this flag.
    m_curves_needToSetCIImage = true;
    m_curves.view->setActiveChannel(ZVCurveComposite);
    m_curves.channelSelector->selectCellWithTag(ZVCurveComposite);
    curves_showMarker(ZVCurveComposite);
    m_curves.view->resetCurves();
    m_curves.view->setFocus();
    m_curves.view->setupTransparentWindow();
    m_curves.view->update();
}

void ZVImageGroupFiltersManager::curves_channelChanged(int tag)
{
    operationPerformed(QStringLiteral("curves_channelChanged:"));
    m_curves.view->setActiveChannel(tag);
    // The marker follows the channel that the view reports back, not the tag that was asked for.
    // No preview is requested here, as choosing a channel moves no point.
    curves_showMarker(m_curves.view->activeChannel());
}

void ZVImageGroupFiltersManager::curves_resetAction()
{
    operationPerformed(QStringLiteral("curves_resetAction:"));
    m_curves.view->setActiveChannel(ZVCurveComposite);
    m_curves.channelSelector->selectCellWithTag(ZVCurveComposite);
    curves_showMarker(ZVCurveComposite);
    // Unlike opening, a reset leaves the remembered points and the histogram flag alone: curves
    // that were already neutral and previewed compare equal, and no new preview runs.
    m_curves.view->resetCurves();
    m_curves.view->setFocus();
}

void ZVImageGroupFiltersManager::curves_valuesChanged()
{
    operationPerformed(QStringLiteral("curves_valuesChanged:"));
    curves_updateView();
}

void ZVImageGroupFiltersManager::curves_updateView()
{
    operationPerformed(QStringLiteral("curves_updateView"));
    // A change that comes during a preview is dropped here, not stored; the follow-up reads the
    // view again and finds it.
    if (!isThreadDone() || openFilter() != Curves)
        return;
    // The points themselves: a move that keeps a channel's sum of x + y
    // still changes the curve.
    bool same = true;
    for (int channel = 0; channel < kCurveChannelCount; ++channel) {
        const std::vector<ZVCurvePoint>& now = m_curves.view->channel(channel).curve.points;
        const std::vector<ZVCurvePoint>& done = m_curves_lastPointsDone[std::size_t(channel)];
        // With both ends given, std::equal also compares the lengths, so a cleared list differs
        // from a curve with points. A point moved from (0.3, 0.5) to (0.4, 0.4) keeps its sum of
        // 0.8 but counts as changed.
        same = same && std::equal(now.begin(), now.end(), done.begin(), done.end(),
                                  [](const ZVCurvePoint& a, const ZVCurvePoint& b) { return a.x == b.x && a.y == b.y; });
    }
    if (same)
        return;
    // Lowered before the preview starts, so that a notification arriving during it turns back at
    // the test above.
    setThreadDone(false);
    curves_applyFilter();
}

void ZVImageGroupFiltersManager::curves_applyFilter()
{
    operationPerformed(QStringLiteral("curves_applyFilter:"));
    // What this preview shows, kept before it runs: a change made meanwhile
    // is left for the follow-up.
    const ZVCurveChannels shown = m_curves.view->curves();
    // Made from the same state of the view as the copy above and captured by value, so the picture
    // and the remembered points belong together.
    const ci::Image values = m_curves.view->curvesValuesImageForColorSpace(
        document() ? document()->magickWand().workingColorSpace() : ci::ColorSpace(), false);
    // The histogram is set up inside the callback because the layer's image comes from the
    // operation, which is at hand only there.
    runPreview(Curves, [this, values](ZVFilterOperation& operation) {
        if (m_curves_needToSetCIImage) {
            m_curves.view->setCIImageForH(operation.layerCIImageForHist(), histogramRenderContext());
            m_curves_needToSetCIImage = false;
        }
        return curvesChain(values);
    });
    // If the preview shows A and the view has moved on to B, A is stored; the follow-up then sees
    // B differ and previews again.
    for (std::size_t channel = 0; channel < shown.size(); ++channel)
        m_curves_lastPointsDone[channel] = shown[channel].points;
    // Raised before the follow-up is queued, since curves_updateView would otherwise turn it away.
    setThreadDone(true);
    queueFollowUp(Curves, [this] { curves_filterThredDone(); });
}

void ZVImageGroupFiltersManager::curves_filterThredDone()
{
    operationPerformed(QStringLiteral("curves_filterThredDone"));
    curves_updateView();
}

void ZVImageGroupFiltersManager::curves_okAction()
{
    if (openFilter() != Curves)
        return;
    operationPerformed(QStringLiteral("curves_okAction:"));
    endModalRun(Curves);
    // Read from the view at this moment, so a last change counts even if no preview has shown it.
    const ci::Image values = m_curves.view->curvesValuesImageForColorSpace(
        document() ? document()->magickWand().workingColorSpace() : ci::ColorSpace(), true);
    runCommit(Curves, [values](ZVFilterOperation&) { return curvesChain(values); });
    finishCommit(Curves);
}

void ZVImageGroupFiltersManager::curves_cancelAction() { cancelAction(Curves); }
