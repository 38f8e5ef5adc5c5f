// ZVView: the coordinate systems and their conversions, the zoom and its
// limits, the frame that follows it, centring and the zoom commands.

#include "render/ZVView.h"

#include "platform/LocalizedString.h"
#include "render/ZVZoomLevels.h"

#include <cmath>

// Size and zoom.

void ZVView::setBaseSize(platform::Size size)
{
    // Stored before the tool is told, so the tool reads the new size. The frame is not touched
    // here; it follows in updateFrameWithNewZoomValue.
    m_baseSize = size;
    if (ZVViewTool* tool = selectedTool())
        tool->mainViewSizeDidChange();
}

void ZVView::setZoom(float zoom)
{
    // Cuts the zoom down to three decimals: 0.5004 becomes 0.5. A value outside 0.001 to 100 is
    // dropped, not clamped, so the old zoom stays; 0.0005 floors to 0 and is refused, which keeps
    // zero out of the divisions by m_zoom.
    const float rounded = std::floor(zoom * 1000.0f) / 1000.0f;
    if (rounded < 0.001f || rounded > 100.0f)
        return;
    m_zoom = rounded;
}

platform::Size ZVView::sizeWithZoom(float zoom) const
{
    // Whole view pixels, rounded down: a 101 by 51 canvas at zoom 0.5 gives 50 by 25.
    return {std::floor(float(m_baseSize.width * zoom)), std::floor(float(m_baseSize.height * zoom))};
}

// Brings everything that depends on the zoom up to date; setZoom only stores the number, so
// callers run this after it.
void ZVView::updateFrameWithNewZoomValue()
{
    const platform::Size size = sizeWithZoom(m_zoom);
    if (m_frame.size != size)
        setFrameSize(size);
    // Called even with an unchanged origin, and after the size, because _constrainedOrigin works
    // from m_frame.size.
    setFrameOrigin(m_frame.origin);
    updateCursor();
    resetQuartzEraseCache();
    // The slider and the listeners below are told last, when zoom and frame already agree.
    if (ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr)
        tools->updateZoomSliderWithView(*this);
    if (m_clipView)
        m_clipView->invalidateCursorRects();
    if (m_viewInterfaceController)
        m_viewInterfaceController->viewZoomChanged();
    if (collaborators().textZoomChanged)
        collaborators().textZoomChanged(*this);
}

// Conversions.

platform::Point ZVView::unroundedBasePointFromPoint(platform::Point p) const
{
    return {p.x / double(m_zoom), p.y / double(m_zoom)};
}

platform::Point ZVView::basePointFromPoint(platform::Point p) const
{
    const platform::Point unrounded = unroundedBasePointFromPoint(p);
    // Floors towards minus infinity, so a point just off the canvas stays off it: at zoom 2, x = 5
    // gives pixel 2 and x = -1 gives -1, not 0.
    return {std::floor(float(unrounded.x)), std::floor(float(unrounded.y))};
}

platform::Rect ZVView::baseRectFromRect(const platform::Rect& r) const
{
    const platform::Point origin = basePointFromPoint(r.origin);
    // Origin and size are rounded separately, so the result may not cover r. At zoom 2, x = 3 with
    // width 4 spans 1.5 to 3.5 but gives 1 to 3.
    return {origin, {std::round(float(r.size.width / m_zoom)), std::round(float(r.size.height / m_zoom))}};
}

// Rounds outwards, so each pixel touched is included: x = 3 with width 4 at zoom 2 gives 1 to 4.
// Width and height come from the rounded edges, not from the size.
platform::Rect ZVView::baseVisibleRectFromVisibleRect(const platform::Rect& r) const
{
    const float z = m_zoom;
    const double x0 = std::floor(float(r.origin.x / z));
    const double y0 = std::floor(float(r.origin.y / z));
    const double x1 = std::ceil(float((r.origin.x + r.size.width) / z));
    const double y1 = std::ceil(float((r.origin.y + r.size.height) / z));
    return {x0, y0, x1 - x0, y1 - y0};
}

platform::Rect ZVView::flippedBaseVisibleRectFromVisibleRect(const platform::Rect& r) const
{
    platform::Rect base = baseVisibleRectFromVisibleRect(r);
    // The top edge becomes the new origin: on a canvas 100 high, y = 10 with height 20 turns into
    // y = 70.
    base.origin.y = m_baseSize.height - (base.origin.y + base.size.height);
    return base;
}

platform::Point ZVView::flippedPoint(platform::Point p) const
{
    // Works in image pixels, as the height is the unzoomed one; a view point must be converted
    // first. Applying it twice gives the point back.
    return {p.x, m_baseSize.height - p.y};
}

// Frame, visible rectangle and the drawable.

void ZVView::setFrameSize(platform::Size size)
{
    // Stored first, since visibleRect and placeDrawable read the frame.
    m_frame.size = size;
    // A new size is a new zoom or a new canvas: every pixel changes.
    setNeedsDisplay();
    placeDrawable();
    _resizeGuidesWindowIfNeeded();
    if (m_viewInterfaceController)
        m_viewInterfaceController->displayInterfaceOverlay();
}

void ZVView::setFrameOrigin(platform::Point origin)
{
    // In full screen the stored origin can differ from the one asked for, so read m_frame
    // afterwards and not the argument.
    m_frame.origin = _constrainedOrigin(origin);
    placeDrawable();
    _resizeGuidesWindowIfNeeded();
    if (m_clipView)
        m_clipView->setNeedsDisplay();
    if (m_viewInterfaceController)
        m_viewInterfaceController->displayInterfaceOverlay();
}

platform::Rect ZVView::visibleRect() const
{
    // The clip view's bounds, in this view's coordinates.
    const platform::Rect clipBounds =
        m_clipView ? m_clipView->bounds() : platform::Rect{0, 0, double(width()), double(height())};
    // The frame's origin is in clip coordinates, so subtracting it moves the clip's bounds into
    // this view. With the origin at x = -100 and a clip from 0 to 400, the view shows 100 to 500,
    // cut to its own bounds.
    return platform::intersectionRect(bounds(), platform::offsetRect(clipBounds, -m_frame.origin.x, -m_frame.origin.y));
}

// Fits the widget to the visible part of the canvas only. Whatever changes the frame, the scroll
// position or the clip's size must call this, or pointer conversions and drawing no longer match
// the widget.
void ZVView::placeDrawable()
{
    // A moved visible rectangle redraws the drawable from the kept composite;
    // only what the move uncovers is rendered (ZVView.cpp).
    update();
    const platform::Rect visible = visibleRect();
    if (!m_clipView || !m_clipView->widget())
        return;
    // Clip-view coordinates are y up over the clip widget's height.
    const platform::Rect clipBounds = m_clipView->bounds();
    // Back to clip coordinates, less the bounds' origin, which moves with scrolling.
    const platform::Rect inClip = platform::offsetRect(visible, m_frame.origin.x - clipBounds.origin.x,
                                                       m_frame.origin.y - clipBounds.origin.y);
    const double clipHeight = m_clipView->widget()->height();
    // Qt's y runs down, so the rectangle's upper edge gives the top: in a clip 300 high, an edge
    // at 280 lands at y = 20.
    setGeometry(QRect(int(std::lround(inClip.origin.x)), int(std::lround(clipHeight - platform::maxY(inClip))),
                      int(std::lround(inClip.size.width)), int(std::lround(inClip.size.height))));
}

platform::Point ZVView::_constrainedOrigin(platform::Point p) const
{
    // Only full screen limits the origin; in a window it passes unchanged.
    if (!m_windowController || !m_windowController->isInFullScreen() || !window())
        return p;
    // The window's content bounds in the clip view's coordinates (y up).
    const QWidget* content = window();
    const platform::Rect b{0, 0, double(content->width()), double(content->height())};
    const double w = m_frame.size.width;
    const double h = m_frame.size.height;
    platform::Point q = p;
    // Keeps a strip of 35 of the canvas within reach on each side. A canvas 200 wide stops at x =
    // -165 on the left, and in a window 1000 wide at x = 965 on the right.
    if (q.y + h < b.origin.y + 35)
        q.y = b.origin.y + 35 - h;
    if (q.x + w < b.origin.x + 35)
        q.x = b.origin.x + 35 - w;
    q.y = std::min(q.y, b.origin.y + b.size.height - 35);
    q.x = std::min(q.x, b.origin.x + b.size.width - 35);
    return q;
}

platform::Rect ZVView::drawableRect() const
{
    // With a clip widget, placeDrawable has sized this widget to the visible rectangle. Otherwise
    // the widget shows its whole area, shifted by the frame's origin.
    if (m_clipView && m_clipView->widget())
        return visibleRect();
    return {-m_frame.origin.x, -m_frame.origin.y, double(width()), double(height())};
}

platform::Point ZVView::viewPointFromWidgetPoint(QPointF p) const
{
    const platform::Rect d = drawableRect();
    // Flips y about the drawable's top edge: for a drawable at (100, 50) sized 400 by 300, widget
    // point (10, 20) is view point (110, 330). widgetPointFromViewPoint is the exact reverse and
    // must change with it.
    return {d.origin.x + p.x(), d.origin.y + d.size.height - p.y()};
}

QPointF ZVView::widgetPointFromViewPoint(platform::Point p) const
{
    const platform::Rect d = drawableRect();
    return {p.x - d.origin.x, d.origin.y + d.size.height - p.y};
}

QPoint ZVView::windowPointFromViewPoint(platform::Point p) const
{
    const QPointF local = widgetPointFromViewPoint(p);
    return window() ? mapTo(window(), local.toPoint()) : local.toPoint();
}

QRect ZVView::windowRect() const
{
    return window() ? QRect(mapTo(window(), QPoint(0, 0)), size()) : rect();
}

void ZVView::centerScrollView()
{
    if (!m_clipView)
        return;
    const platform::Rect b = m_clipView->bounds();
    // Half the difference in size: a frame 1000 wide in a clip 400 wide scrolls to 300. A smaller
    // canvas gives a negative value, which constrainScrollPoint gets to adjust. The frame must
    // already match the zoom.
    const platform::Point centre{m_frame.size.width / 2 - b.size.width / 2, m_frame.size.height / 2 - b.size.height / 2};
    m_clipView->scrollToPoint(m_clipView->constrainScrollPoint(centre));
    placeDrawable();
}

void ZVView::redisplayRulers()
{
    // Repeats the last autoscroll event to the rulers; before there is one, nothing happens.
    if (!m_clipView || !m_lastAutoscrollEvent)
        return;
    for (ZVViewRuler* ruler : {m_clipView->horizontalRuler(), m_clipView->verticalRuler()}) {
        if (ruler)
            ruler->handleMouseEvent(*m_lastAutoscrollEvent);
    }
}

// Marks the rulers as resizing until windowDidResize clears the mark.
void ZVView::windowWillResize()
{
    if (!m_clipView)
        return;
    for (ZVViewRuler* ruler : {m_clipView->horizontalRuler(), m_clipView->verticalRuler()}) {
        if (ruler)
            ruler->setWindowIsResizing(true);
    }
}

void ZVView::windowWillMove()
{
    windowWillResize();
}

void ZVView::windowDidResize()
{
    if (m_clipView) {
        for (ZVViewRuler* ruler : {m_clipView->horizontalRuler(), m_clipView->verticalRuler()}) {
            if (ruler)
                ruler->setWindowIsResizing(false);
        }
    }
    // The clip's height enters the y flip, so the widget needs placing again even if nothing
    // scrolled.
    placeDrawable();
    _resizeGuidesWindowIfNeeded();
    if (m_viewInterfaceController)
        m_viewInterfaceController->displayInterfaceOverlay();
}

// Zoom commands.

namespace {

// The middle of the clip view's bounds, in view coordinates, and the middle
// of the visible rectangle: the points a stepped zoom keeps in the middle.
std::pair<platform::Point, platform::Point> zoomCommandPoints(const ZVView& view)
{
    const platform::Rect visible = view.visibleRect();
    const platform::Point visibleMiddle{platform::midX(visible), platform::midY(visible)};
    if (!view.clipView())
        return {visibleMiddle, visibleMiddle};
    const platform::Rect b = view.clipView()->bounds();
    // Unlike the visible middle, this may lie off the canvas: with a canvas 200 wide at x = 0 in a
    // clip 400 wide, it is x = 200 and the visible middle is 100.
    const platform::Point clipMiddle{platform::midX(b) - view.frame().origin.x,
                                     platform::midY(b) - view.frame().origin.y};
    return {clipMiddle, visibleMiddle};
}

} // namespace

void ZVView::zoomIn()
{
    const float target = ZVZoomLevels::_normalizedValue(ZVZoomLevels::closestZoomInValue(m_zoom));
    // Both points depend on the current frame, so they are taken before the zoom changes.
    const auto [click, fullscreen] = zoomCommandPoints(*this);
    ZVZoomLevels::sharedInstance()._actuallyZoomView(*this, target, click, fullscreen);
}

void ZVView::zoomOut()
{
    const float target = ZVZoomLevels::closestZoomOutValue(m_zoom);
    const auto [click, fullscreen] = zoomCommandPoints(*this);
    ZVZoomLevels::sharedInstance()._actuallyZoomView(*this, target, click, fullscreen);
}

void ZVView::actualSize()
{
    // At full size already, the scroll position is left alone, though the full-screen origin and
    // the tip still apply. Otherwise the order matters: centring uses the frame that the new zoom
    // gives.
    if (m_zoom != 1.0f) {
        setZoom(1.0f);
        updateFrameWithNewZoomValue();
        centerScrollView();
    }
    if (collaborators().application && collaborators().application->isFullScreen())
        setFrameOrigin({0, 0});
    showActionTip(ZVLocalizedString("Actual Pixels"));
}

void ZVView::fitInWindow()
{
    platform::Size available =
        m_clipView ? m_clipView->frame().size : platform::Size{double(width()), double(height())};
    platform::Size size = m_baseSize;
    // The interface controller gets the size by pointer and may replace what is to be fitted.
    if (m_viewInterfaceController)
        m_viewInterfaceController->fitInWindowSize(&size);
    // As if no scroller were shown.
    if (m_clipView) {
        available.width += m_clipView->verticalScrollerWidth();
        available.height += m_clipView->horizontalScrollerHeight();
    }
    // The margin of 7 is in image pixels and also keeps the divisor above zero for an empty
    // canvas. With 800 by 600 available, a 1593 by 593 image gives 0.5 and 1, and the smaller one
    // wins so that both sides fit.
    const float byWidth = float(available.width / (size.width + 7));
    const float byHeight = float(available.height / (size.height + 7));
    float z = std::min(byWidth, byHeight);
    // This limit belongs to the command; setZoom itself allows up to 100.
    if (z > 32.0f)
        z = 32.0f;
    setZoom(z);
    updateFrameWithNewZoomValue();
    centerScrollView();
    if (collaborators().application && collaborators().application->isFullScreen())
        setFrameOrigin({0, 0});
    showActionTip(ZVLocalizedString("Fit in Window"));
}

void ZVView::performAutoscrollZoomWithEvent(const ZVViewEvent& event)
{
    float d = float(event.deltaY);
    const float z = m_zoom;
    // One event can take away at most 30 percent of the zoom before normalising: at 0.5, a delta
    // of -10 is cut to -1.5 and the target is 0.35. Zooming in has no such limit here.
    if (d < 0 && d < -3.0f * z)
        d = -3.0f * z;
    const float target = ZVZoomLevels::_normalizedValue(z + d / 10.0f);
    const platform::Point p = event.locationInView;
    const platform::Rect visible = visibleRect();
    const platform::Point c{platform::midX(visible), platform::midY(visible)};
    const float ratio = target / z;
    // Finds the point that must move to the middle for p to stay under the pointer, which is p -
    // (p - c) / ratio. With ratio 2, p = 300 and c = 200 it is 250: after zooming that lies at 500
    // and p at 600, still 100 from the middle.
    const platform::Point keep{(double(ratio) * p.x - (p.x - c.x)) / double(ratio),
                               (double(ratio) * p.y - (p.y - c.y)) / double(ratio)};
    ZVZoomLevels::sharedInstance()._actuallyZoomView(*this, target, keep, p);
    if (ZVViewToolsController* tools = collaborators().toolsController ? collaborators().toolsController() : nullptr)
        tools->infolabels_updateLabelForScreenPoint(event.screenLocation, true);
}
