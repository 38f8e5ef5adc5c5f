/*
 * Holds the fixed table of zoom levels, the slider table built from it, and the routine that
 * applies a zoom to a view. The stepping, slider and text functions are plain lookups and
 * roundings over the two tables. Applying a zoom also uses the shared instance's state: one timer
 * and the view waiting for its redraw. It tells the renderer to ignore its cache check, and the
 * timer's slot restores the check and redraws once zooming pauses.
 */
#include "render/ZVZoomLevels.h"

#include "model/IMMagickWand.h"
#include "platform/NotificationCenter.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "render/ZVViewCollaborators.h"

#include <cmath>

namespace {

// Nearest whole number, halves away from zero, in single precision.
float roundAwayFromZero(float value) { return std::round(value); }

float hundredths(float value) { return roundAwayFromZero(value * 100.0f) / 100.0f; }
float thousandths(float value) { return roundAwayFromZero(value * 1000.0f) / 1000.0f; }

} // namespace

ZVZoomLevels& ZVZoomLevels::sharedInstance()
{
    // Created on first use and not deleted, so the timer inside it is not torn down during static
    // destruction at exit.
    static ZVZoomLevels* instance = new ZVZoomLevels;
    return *instance;
}

ZVZoomLevels::ZVZoomLevels()
{
    m_redrawTimer.setSingleShot(true);
    m_redrawTimer.setInterval(200);
    connect(&m_redrawTimer, &QTimer::timeout, this, [this] { _autoZoomRedrawCheck(); });
}

const std::array<float, ZVZoomLevels::kLevelCount>& ZVZoomLevels::zoomValues()
{
    // Must stay in descending order: the front and back are the limits, and the step searches
    // compare neighbours. If kLevelCount exceeded the entries, the rest would be zero and so would
    // the minimum.
    static const std::array<float, kLevelCount> levels = {
        32.0f, 16.0f, 12.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.66f, 0.5f, 0.33f,
        0.25f, 0.16f, 0.12f, 0.08f, 0.06f, 0.05f, 0.04f, 0.03f, 0.02f, 0.01f, 0.007f, 0.005f, 0.004f, 0.003f,
    };
    return levels;
}

const std::array<float, ZVZoomLevels::kSliderPositionCount>& ZVZoomLevels::predefinedZoom()
{
    static const std::array<float, kSliderPositionCount> table = [] {
        std::array<float, kSliderPositionCount> t{};
        const float minimum = minimumZoom();
        const float maximum = maximumZoom();
        t[0] = minimum;
        // Positions 1 to 58 climb evenly towards 100 %: with a minimum of 0.003 the step is about
        // 0.0172, so position 1 gives 0.02 and position 58 rounds 0.997 up to 1.0.
        const float s1 = (1.0f - minimum) / 58.0f;
        for (int i = 1; i <= 58; ++i)
            t[std::size_t(i)] = hundredths(float(i) * s1);
        // Three more positions at exactly 1.0 widen the place where the slider rests on 100 %.
        for (int i = 59; i <= 61; ++i)
            t[std::size_t(i)] = 1.0f;
        static constexpr float fixed[] = {1.01f, 1.02f, 1.04f, 1.06f, 1.09f, 1.10f, 1.14f, 1.19f, 1.25f, 1.35f,
                                          1.5f,  1.6f,  1.8f,  1.9f,  2.0f,  2.1f,  2.2f,  2.3f,  2.4f,  2.5f,
                                          2.7f,  2.9f,  3.0f,  3.3f,  3.6f,  4.0f,  4.4f,  4.8f,  5.0f};
        for (int i = 0; i < 29; ++i)
            t[std::size_t(62 + i)] = fixed[i];
        // Positions 91 to 120 run from 5.0 in steps of 27 / 31, about 0.87, and end at 30.26; the
        // maximum itself is stored apart at 121.
        const float s2 = (maximum - 5.0f) / 31.0f;
        for (int j = 0; j <= 29; ++j)
            t[std::size_t(91 + j)] = hundredths(float(j) * s2 + 5.0f);
        t[121] = maximum;
        return t;
    }();
    return table;
}

float ZVZoomLevels::_normalizedValue(float value)
{
    // Below 1 % hundredths would fold the smallest levels into 1 %.
    float normalized = value < 0.01f ? thousandths(value) : hundredths(value);
    // A value that rounds to nothing ends here: 0.0004 becomes 0 in thousandths and is raised to
    // 0.003.
    if (minimumZoom() > normalized)
        normalized = minimumZoom();
    if (normalized > maximumZoom())
        normalized = maximumZoom();
    return normalized;
}

float ZVZoomLevels::closestZoomInValue(float zoom)
{
    const auto& levels = zoomValues();
    if (zoom > levels[1])
        return levels[0];
    // Walks the neighbouring pairs from the smallest up, so 0.7 falls between 0.66 and 1.0 and
    // gives 1.0. A zoom equal to a level belongs to the pair above it and therefore moves on.
    for (int i = kLevelCount - 1; i >= 1; --i) {
        const float a = _normalizedValue(levels[std::size_t(i)]);
        const float b = _normalizedValue(levels[std::size_t(i - 1)]);
        if (a <= zoom && zoom < b)
            return b;
    }
    return levels[0];
}

float ZVZoomLevels::closestZoomOutValue(float zoom)
{
    const auto& levels = zoomValues();
    if (levels[kLevelCount - 2] > zoom)
        return levels[kLevelCount - 1];
    // Here the upper bound is included instead, so a zoom of exactly 0.66 steps down to 0.5 and
    // does not stay where it is.
    for (int i = 0; i <= kLevelCount - 2; ++i) {
        const float a = levels[std::size_t(i)];
        const float b = levels[std::size_t(i + 1)];
        if (b < zoom && zoom <= a)
            return b;
    }
    return levels[kLevelCount - 1];
}

bool ZVZoomLevels::canZoomInView(const ZVView& view) { return canZoomIn(view.zoom()); }
bool ZVZoomLevels::canZoomOutView(const ZVView& view) { return canZoomOut(view.zoom()); }

int ZVZoomLevels::sliderPositionForZoom(float zoom)
{
    const auto& t = predefinedZoom();
    int position = kSliderPositionCount - 1;
    bool found = false;
    // Runs of equal entries form empty intervals that cannot match, so a repeated zoom gets its
    // last position: 1.0 gives 61, not 58. The maximum lies in no interval and takes the final
    // position.
    for (int i = 0; i <= kSliderPositionCount - 2; ++i) {
        if (t[std::size_t(i)] <= zoom && zoom < t[std::size_t(i + 1)]) {
            position = i;
            found = true;
        }
    }
    return found ? position : kSliderPositionCount - 1;
}

float ZVZoomLevels::zoomForSliderValue(float sliderValue)
{
    const int position = std::clamp(int(roundAwayFromZero(sliderValue)), 0, kSliderPositionCount - 1);
    return predefinedZoom()[std::size_t(position)];
}

QString ZVZoomLevels::stringZoomValue(float zoom)
{
    // The smallest levels would print as zero: 0.003 is 0.3 %, which rounds to 0 and is shown as
    // 1%.
    const int percent = std::max(1, int(roundAwayFromZero(_normalizedValue(zoom) * 100.0f)));
    return QString::asprintf("%d%%", percent);
}

float ZVZoomLevels::onePercentUp(float zoom) { return _normalizedValue((roundAwayFromZero(zoom * 100.0f) + 1.0f) / 100.0f); }
// Steps from the nearest whole percent; from 0.01 the result is 0, which normalising lifts to the
// minimum.
float ZVZoomLevels::onePercentDown(float zoom) { return _normalizedValue((roundAwayFromZero(zoom * 100.0f) - 1.0f) / 100.0f); }

// Applying a zoom.

void ZVZoomLevels::_actuallyZoomView(ZVView& view, float value, platform::Point clickPoint,
                                     platform::Point fullscreenPoint, const void* notificationObject)
{
    const float old = view.zoom();
    ZVViewClipView* clip = view.clipView();
    // Both points must be taken before the zoom changes, as the full-screen step below compares
    // them with the positions afterwards.
    const platform::Point imagePoint = view.unroundedBasePointFromPoint(fullscreenPoint);
    const QPoint windowPointBefore = view.windowPointFromViewPoint(fullscreenPoint);

    ZVRenderer* renderer = view.renderer();
    if (renderer)
        renderer->_setIgnoreCacheZoomCheck(true);
    view.setZoom(_normalizedValue(value));
    view.updateFrameWithNewZoomValue();

    if (view.zoom() != old) {
        // Restarting the timer pushes the redraw back, so a burst of zooms ends in one redraw 200
        // ms after the last change.
        m_redrawTimer.stop();
        m_redrawView = &view;
        m_redrawViewPointer = &view;
        m_redrawTimer.start();
    }

    if (clip) {
        clip->reflectScrolledClipView();
        // Scales the clicked point to the new zoom, then centres it: from 1.0 to 2.0 a click at
        // 100 moves to 200, and a visible width of 100 gives an origin of 150.
        const float ratio = value / old;
        const platform::Point moved{clickPoint.x * double(ratio), clickPoint.y * double(ratio)};
        const platform::Rect bounds = clip->bounds();
        const platform::Size documentSize = view.frame().size;
        const platform::Point origin{
            documentSize.width > bounds.size.width ? std::round(moved.x - bounds.size.width / 2) : 0.0,
            documentSize.height > bounds.size.height ? std::round(moved.y - bounds.size.height / 2) : 0.0};
        clip->scrollToPoint(clip->constrainScrollPoint(origin));
        clip->setNeedsDisplay();
        clip->reflectScrolledClipView();
    }

    // The application's own full screen moves the canvas instead of
    // scrolling, so the image point returns under the pointer.
    if (const ZVViewApplication* application = ZVView::collaborators().application.get();
        application && application->isFullScreen()) {
        const float zoom = view.zoom();
        const platform::Point viewPoint{imagePoint.x * double(zoom), imagePoint.y * double(zoom)};
        const QPoint windowPointAfter = view.windowPointFromViewPoint(viewPoint);
        if (view.windowRect().contains(windowPointAfter)) {
            const QPoint shift = windowPointAfter - windowPointBefore;
            // The window is y down; frame origins are y up.
            const platform::Point origin = view.frame().origin;
            view.setFrameOrigin({std::round(origin.x - shift.x()), std::round(origin.y + shift.y())});
        }
    }

    platform::NotificationCenter::defaultCenter().postNotification(
        viewDidZoomNotificationName, notificationObject ? notificationObject : this);
}

void ZVZoomLevels::_autoZoomRedrawCheck()
{
    m_redrawTimer.stop();
    // The QPointer turns null when the view is destroyed, so it decides whether the raw pointer
    // may still be used.
    ZVView* view = m_redrawView ? m_redrawViewPointer : nullptr;
    m_redrawView = nullptr;
    m_redrawViewPointer = nullptr;
    if (!view || view->hasCropInProgress())
        return;
    if (ZVRenderer* renderer = view->renderer())
        renderer->_setIgnoreCacheZoomCheck(false);
    if (ZVViewWindowController* controller = view->windowController()) {
        if (ZVViewDocument* document = controller->viewDocument())
            document->slicesIgnoreNextRedraw();
        controller->imageChanged(this);
    } else {
        view->setNeedsDisplay();
    }
}
