/*
 * Builds a polygonal selection from successive clicks. mouseUpAt opens the polygon and adds
 * vertices on release, moves and key changes update the rubber band's end in mousePoint, and
 * commitSelection or cancelSelection ends it; a commit also finishes through cancelSelection,
 * which undoes what opening set up. While a polygon is open, the tool is registered with the
 * selection's animation and, through an interface operation, with the view's chain for zoom,
 * drawing, commit and cancel. shouldCloseSelectionWithPoint decides closing for clicks, cursor,
 * label and drawing alike, so they agree.
 */
#include "tools/ZVPolygonalLassoTool.h"

#include "controls/ZVInfoLabelsController.h"
#include "model/IMMagickWand.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "tools/ZVCursors.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVLassoToolImages.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainter>

#include <cmath>

// The tool on the ants' clock while a polygon is open.
class ZVPolygonalLassoTool::AntsDelegate final : public ZVSelectionAnimationRedisplayDelegate {
public:
    // The selection controller is handed a shared pointer to this object, which may therefore
    // outlive the tool; the tool's destructor nulls the plain pointer and later ticks do nothing.
    explicit AntsDelegate(ZVPolygonalLassoTool* tool) : tool(tool) {}
    void _selectionAnimationDidAdjustAnimationState() override
    {
        if (tool)
            tool->_selectionAnimationDidAdjustAnimationState();
    }
    ZVPolygonalLassoTool* tool;
};

namespace {

ZVSelectionController* selectionOf(const ZVView* view)
{
    IMMagickWand* model = view ? view->magickWand() : nullptr;
    return model ? dynamic_cast<ZVSelectionController*>(model->selectionController()) : nullptr;
}

} // namespace

ZVPolygonalLassoTool::ZVPolygonalLassoTool() : m_antsDelegate(std::make_shared<AntsDelegate>(this))
{
    m_autoscrollTimer.setInterval(ZVView::kAutoscrollInterval);
    QObject::connect(&m_autoscrollTimer, &QTimer::timeout, [this] { _scrollTimer(); });
}

ZVPolygonalLassoTool::~ZVPolygonalLassoTool()
{
    _stopAutoscroll();
    if (m_view)
        if (ZVViewInterfaceChain* chain = m_view->viewInterfaceController())
            chain->removeDelegateWithName(interfaceDelegateName);
    m_antsDelegate->tool = nullptr;
}

// Closing.

bool ZVPolygonalLassoTool::shouldCloseSelectionWithPoint(platform::Point q, bool* isCloseToFirstPoint) const
{
    // Reset first so that it is false on each early return. With Command held the method returns
    // true before the distance test, so the flag stays false even near the first point.
    if (isCloseToFirstPoint)
        *isCloseToFirstPoint = false;
    if (!m_info.isInAction || m_info.pointsCount < 2)
        return false;
    if (m_polygonalInfo.endOnNextEvent)
        return true;
    const float zoom = m_view ? m_view->zoom() : 1.0f;
    // Five view units, but no less than two canvas units: 5 at zoom 1, 10 at zoom 0.5 and 2 at
    // zoom 5. The square includes its lower edges and leaves out its upper ones.
    const float r = std::max(2.0f, 5.0f / zoom);
    const platform::Point first = m_info.points[0];
    const bool close = first.x - r <= q.x && q.x < first.x + r && first.y - r <= q.y && q.y < first.y + r;
    if (isCloseToFirstPoint)
        *isCloseToFirstPoint = close;
    return close;
}

void ZVPolygonalLassoTool::commitSelection()
{
    // Fewer than two points select nothing, so a call with no polygon open only cleans up. The
    // points are handed over first because cancelSelection removes them.
    if (m_info.pointsCount >= 2 && m_info.isSelectionValid)
        if (ZVSelectionController* selection = selectionOf(m_view))
            selection->selectPolygonalPoints(pathPoints(), m_info.selectionMode, shouldAntialiasSelection());
    cancelSelection();
}

void ZVPolygonalLassoTool::cancelSelection()
{
    _stopAutoscroll();
    if (ZVSelectionController* selection = selectionOf(m_view)) {
        selection->_removeSelectionAnimationRedisplayDelegate(m_antsDelegate.get());
        // The ants go on for a selection.
        if (!selection->hasSelection())
            selection->_stopSelectionAnimation();
    }
    // The state is cleared before redisplay and _updateCloseLabel, so the redraw leaves the
    // polygon out and the label is taken down.
    removeAllPoints();
    m_info.isSelectionValid = false;
    m_info.isInAction = false;
    redisplay();
    if (m_view)
        if (ZVViewInterfaceChain* chain = m_view->viewInterfaceController())
            chain->removeDelegateWithName(interfaceDelegateName);
    m_ignorePress = true;
    _updateCloseLabel();
}

void ZVPolygonalLassoTool::redisplay()
{
    if (m_view)
        redisplayOverlay(*m_view);
}

// The rubber band.

void ZVPolygonalLassoTool::_updateMousePointWithNewPoint(platform::Point t)
{
    if (!m_view)
        return;
    const ZVView& view = *m_view;
    if (!m_polygonalInfo.snapToAngle) {
        const platform::Point s = snappedLassoPointFromPoint({t.x, t.y + 1}, view);
        m_polygonalInfo.mousePoint = {s.x, s.y - 1};
    } else if (m_info.pointsCount > 0) {
        const platform::Point p = snappedLassoPointFromPoint(t, view);
        const platform::Point last = m_info.points[std::size_t(m_info.pointsCount - 1)];
        // Measures degrees from the positive y axis towards the positive x axis: for a point
        // straight along x, atan2 gives 180, and less 90 that is 90. Adding 22.5, rounding and
        // dropping the remainder of 45 picks one of eight directions: 30 becomes 53 and then 45,
        // while 350 becomes 373, then 360, which wraps to 0. The distance from the last vertex is
        // kept, so the end moves on a circle around it.
        float a = std::atan2(float(p.y - last.y), float(last.x - p.x)) * 180.0f / 3.1415927f - 90.0f;
        while (a < 0)
            a += 360;
        while (a >= 360)
            a -= 360;
        const int k = int(std::round(a + 22.5f));
        const int s = (k - k % 45) % 360;
        const float len = std::sqrt(float((p.x - last.x) * (p.x - last.x) + (p.y - last.y) * (p.y - last.y)));
        const float radians = float(s) * 3.1415927f / 180.0f;
        m_polygonalInfo.mousePoint = {last.x + std::sin(radians) * len, last.y + std::cos(radians) * len};
    }
    bool nearFirst = false;
    // nearFirst is needed because Command makes the call true anywhere. Jumping to the first
    // vertex makes the closing edge meet it exactly.
    if (shouldCloseSelectionWithPoint(m_polygonalInfo.mousePoint, &nearFirst) && nearFirst)
        m_polygonalInfo.mousePoint = m_info.points[0];
    _updateCloseLabel();
    redisplay();
}

void ZVPolygonalLassoTool::_updateMousePointWithCurrentMouseLocation()
{
    // Serves changes that bring no pointer position, such as a zoom or a modifier key: the last
    // screen location is converted again, since the same spot may now lie over another canvas
    // point.
    if (!m_view)
        return;
    // The pointer where the latest event left it, in today's view geometry.
    const platform::Point viewPoint = m_view->viewPointFromWidgetPoint(m_view->mapFromGlobal(lastPointerScreenLocation()));
    const platform::Point base = m_view->unroundedBasePointFromPoint(viewPoint);
    _updateMousePointWithNewPoint({base.x, base.y - 1});
}

void ZVPolygonalLassoTool::_updateCloseLabel()
{
    const QString close = ZVLocalizedString("Close");
    if (m_info.isInAction && shouldCloseSelectionWithPoint(m_polygonalInfo.mousePoint)) {
        ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(lastPointerScreenLocation(), close, {15, -20},
                                                                         false, 0, false);
        return;
    }
    ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists();
    // The label is shared, so it is hidden only while it shows this tool's own text; another text
    // stays.
    const auto shown = labels ? labels->currentlyDisplayedAttributedString() : std::nullopt;
    if (shown && shown->string == close)
        labels->hideLabelAnimated(false);
}

void ZVPolygonalLassoTool::_viewZoomChanged()
{
    _updateMousePointWithCurrentMouseLocation();
    redisplay();
}

// Autoscroll.

void ZVPolygonalLassoTool::_startAutoscroll() { m_autoscrollTimer.start(); }

void ZVPolygonalLassoTool::_stopAutoscroll()
{
    m_autoscrollTimer.stop();
    // Dropping the stored event keeps the timer idle after a restart until mouseMovedTo supplies a
    // new one.
    m_lastAutoscrollEvent.reset();
}

void ZVPolygonalLassoTool::_scrollTimer()
{
    // Each tick replays the last move, so a pointer at rest can keep the view scrolling without
    // further events.
    if (m_view && m_lastAutoscrollEvent)
        if (ZVViewClipView* clip = m_view->clipView())
            clip->autoscroll(*m_lastAutoscrollEvent);
}

// Keys.

void ZVPolygonalLassoTool::optionKeyChangedIsPressedNow(bool isDown)
{
    m_info.drawStraightLine = isDown;
    if (!isDown)
        _updateMousePointWithCurrentMouseLocation();
    if (m_view)
        m_view->updateCursor();
}

void ZVPolygonalLassoTool::shiftKeyChangedIsPressedNow(bool isDown)
{
    m_polygonalInfo.snapToAngle = isDown;
    _updateMousePointWithCurrentMouseLocation();
}

void ZVPolygonalLassoTool::commandKeyChangedIsPressedNow(bool isDown)
{
    m_polygonalInfo.endOnNextEvent = isDown;
    if (m_view)
        m_view->updateCursor();
    _updateCloseLabel();
}

void ZVPolygonalLassoTool::keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                          ZVView& view)
{
    ZVLassoToolsFather::keyDownAtPoint(point, modifiers, event, view);
    switch (event.keyCode) {
    // Removing the only remaining vertex ends the operation; otherwise the tool would stay in
    // action with no point to draw from.
    case platform::MacKey::Delete:
        removeLastPoint();
        if (m_info.pointsCount == 0)
            cancelSelection();
        redisplay();
        return;
    case platform::MacKey::Escape:
        cancelSelection();
        return;
    case platform::MacKey::Return:
        commitSelection();
        return;
    default:
        break;
    }
    // Matches D by key code or by character, so it also works on layouts that place the letter
    // elsewhere, and only while a polygon is open.
    if (m_info.isInAction && (event.modifierFlags & platform::CommandKeyMask)
        && (event.keyCode == platform::MacKey::D || event.characters.toLower() == QStringLiteral("d")))
        cancelSelection();
}

void ZVPolygonalLassoTool::deactivate()
{
    ZVLassoToolsFather::deactivate();
    // An open polygon with enough points becomes a selection when the tool is left, rather than
    // being dropped.
    commitSelection();
}

void ZVPolygonalLassoTool::documentWillChange()
{
    ZVLassoToolsFather::documentWillChange();
    commitSelection();
}

// Cursors.

QCursor ZVPolygonalLassoTool::newSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? freehandCursor(0) : polygonalCursor(0); }
QCursor ZVPolygonalLassoTool::addSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? freehandCursor(1) : polygonalCursor(1); }
QCursor ZVPolygonalLassoTool::minusSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? freehandCursor(2) : polygonalCursor(2); }
QCursor ZVPolygonalLassoTool::intersectionSelectionCursor() { return m_info.isInAction && m_info.drawStraightLine ? freehandCursor(3) : polygonalCursor(3); }

const QCursor& ZVPolygonalLassoTool::finishCursor()
{
    static const QCursor cursor = [] {
        registerLassoToolImages();
        return ZVCursorExtensions::cursorWithImage(QStringLiteral("PolyLassoCursorFinish"), {6, 16});
    }();
    return cursor;
}

QCursor ZVPolygonalLassoTool::cursorForView(ZVView& view)
{
    if (m_info.isInAction) {
        // The hand cursor outranks the finish cursor, since in that mode a release scrolls instead
        // of closing.
        if (m_info.handToolMode)
            if (ZVHandTool* hand = _handTool())
                return hand->cursorForView(view);
        if (shouldCloseSelectionWithPoint(m_polygonalInfo.mousePoint))
            return finishCursor();
    }
    return ZVLassoToolsFather::cursorForView(view);
}

// Events.

void ZVPolygonalLassoTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                       ZVView& view)
{
    m_ignorePress = false;
    // Read before the base handler runs, because that press may already drop the old selection and
    // the test below would then miss it.
    const ZVSelectionController* selection = selectionOf(&view);
    const bool hadSelection = selection && selection->hasSelection();
    ZVLassoToolsFather::mouseDownAt(point, modifiers, event, view);
    if (actionType() != kActionOwn)
        return;
    if (event.clickCount >= 2) {
        commitSelection();
        m_ignorePress = true;
    } else if (!m_info.isInAction && hadSelection && m_info.selectionMode == 0) {
        // The first click only drops the old selection.
        m_ignorePress = true;
    }
}

void ZVPolygonalLassoTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event,
                                          ZVView& view)
{
    ZVLassoToolsFather::mouseDraggedTo(point, modifiers, event, view);
    if (actionType() != kActionOwn || !m_info.isInAction)
        return;
    _updateMousePointWithNewPoint(toolPoint(point, view));
    if (!m_info.handToolMode) {
        // Adds a point for each drag event, which traces the pointer freehand despite the flag's
        // name.
        if (m_info.drawStraightLine)
            addPoint(m_polygonalInfo.mousePoint);
    } else {
        scrollWithEvent(event, view);
    }
    redisplay();
}

void ZVPolygonalLassoTool::mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    if (actionType() == kActionOwn) {
        if (!m_info.isInAction) {
            // cancelSelection works through m_view, so the view is stored before that call clears
            // any leftovers. The call raises m_ignorePress and leaves the key flags alone, so
            // these are reset by hand after it.
            m_view = &view;
            cancelSelection();
            m_ignorePress = false;
            m_info.drawStraightLine = false;
            m_polygonalInfo.endOnNextEvent = false;
            m_polygonalInfo.snapToAngle = false;
            if (ZVSelectionController* selection = selectionOf(&view)) {
                selection->_addSelectionAnimationRedisplayDelegate(m_antsDelegate);
                selection->_startSelectionAnimation();
            }
            auto operation = std::make_shared<ZVPolygonalLassoToolInterfaceOperation>();
            operation->setPolygonalTool(this);
            if (ZVViewInterfaceChain* chain = view.viewInterfaceController())
                chain->addDelegate(operation, kInterfaceDelegatePriority, interfaceDelegateName);
            _startAutoscroll();
        }
        // Set before the pointer update, as shouldCloseSelectionWithPoint answers false without
        // it.
        m_info.isInAction = true;
        m_info.isSelectionValid = true;
        _updateMousePointWithNewPoint(toolPoint(point, view));
        if (!m_info.handToolMode) {
            bool nearFirst = false;
            if (shouldCloseSelectionWithPoint(m_polygonalInfo.mousePoint, &nearFirst)) {
                // Without Command, closing means that mousePoint already sits on points[0], and
                // adding it would repeat that vertex. With Command nearFirst is false, so the
                // clicked point becomes the last vertex before the commit.
                if (m_polygonalInfo.endOnNextEvent && !nearFirst)
                    addPoint(m_polygonalInfo.mousePoint);
                commitSelection();
            } else {
                addPoint(m_polygonalInfo.mousePoint);
            }
        } else {
            scrollWithEvent(event, view);
        }
        redisplay();
    }
    ZVLassoToolsFather::mouseUpAt(point, modifiers, event, view);
}

void ZVPolygonalLassoTool::mouseMovedTo(platform::Point point, quint32, const ZVViewEvent& event, ZVView& view)
{
    noteEvent(event);
    if (!m_info.isInAction)
        return;
    m_view = &view;
    _updateMousePointWithNewPoint(toolPoint(point, view));
    view.updateCursor();
    redisplay();
    // Feeds _scrollTimer, which does nothing before the first move after opening.
    m_lastAutoscrollEvent = event;
}

// Drawing.

void ZVPolygonalLassoTool::_selectionAnimationDidAdjustAnimationState() { redisplay(); }

bool ZVPolygonalLassoTool::drawInOverlayWindowPointerRect(QPainter& painter)
{
    if (!m_view || !m_info.isInAction || !m_info.isSelectionValid || m_info.pointsCount < 1)
        return false;
    const platform::Point end = m_polygonalInfo.mousePoint;
    const platform::Point last = m_info.points[std::size_t(m_info.pointsCount - 1)];
    // The band from the last vertex to the pointer is not among the stored points, so it is passed
    // to drawPath separately.
    std::vector<std::pair<platform::Point, platform::Point>> faint{{end, last}};
    bool nearFirst = false;
    // The closing segment a Command-click would add.
    if (m_polygonalInfo.endOnNextEvent && shouldCloseSelectionWithPoint(end, &nearFirst) && !nearFirst
        && end != m_info.points[0])
        faint.emplace_back(end, m_info.points[0]);
    drawPath(painter, *m_view, faint);
    return false;
}

// The operation.

bool ZVPolygonalLassoToolInterfaceOperation::viewZoomChanged()
{
    if (m_tool)
        m_tool->_viewZoomChanged();
    return false;
}

bool ZVPolygonalLassoToolInterfaceOperation::drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context)
{
    return m_tool && context.painter && m_tool->drawInOverlayWindowPointerRect(*context.painter);
}

void ZVPolygonalLassoToolInterfaceOperation::commitCurrentViewInterfaceOperation()
{
    // Ending the polygon removes this operation from the chain while its method is still running,
    // here and in the cancel below, so the call stays last and nothing of the object is used after
    // it.
    if (m_tool)
        m_tool->commitSelection();
}

void ZVPolygonalLassoToolInterfaceOperation::cancelCurrentViewInterfaceOperation()
{
    if (m_tool)
        m_tool->cancelSelection();
}
