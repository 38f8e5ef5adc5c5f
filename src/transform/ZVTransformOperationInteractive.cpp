/*
 * Turns canvas mouse and key events into edits of a transform box whose control points are kept in
 * base coordinates, while hit tests and drawing work in overlay coordinates. A press, a drag and a
 * release start with a shared helper (_beginPress, _beginDrag, _beginRelease) that either settles
 * the event or returns nothing, so that the subclass goes on. The helpers hand state to one
 * another through the pressed flag, the transform type and the drag flag, so they have to run in
 * that order. The latest press or drag event is stored too, and both the autoscroll timer and a
 * modifier change replay it through mouseDragged.
 */
#include "transform/ZVTransformOperationInteractive.h"

#include "transform/ZVTransformController.h"
#include "transform/ZVTransformTools.h"

#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "tools/ZVKeyboardState.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using platform::Point;

// Arrow keys are recognised by these private-use characters in the event's text, not by key code.
constexpr char16_t kUpArrow = 0xF700;
constexpr char16_t kDownArrow = 0xF701;
constexpr char16_t kLeftArrow = 0xF702;
constexpr char16_t kRightArrow = 0xF703;
constexpr int kAutoscrollMilliseconds = 50;

// Positive angles turn counter-clockwise because y points up here: (1, 0) about the origin by 90
// becomes (0, 1).
Point rotatedAbout(Point p, Point centre, double degreesCounterClockwise)
{
    const double r = degreesCounterClockwise * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {centre.x + x * c - y * s, centre.y + x * s + y * c};
}

} // namespace

ZVTransformOperationInteractive::ZVTransformOperationInteractive()
{
    setTransformType(kNoDrag);
    m_autoscrollTimer.setInterval(kAutoscrollMilliseconds);
    // The lambda holds a bare this. That holds up because the timer is a member, so the connection
    // ends with the object.
    QObject::connect(&m_autoscrollTimer, &QTimer::timeout, [this] { _scrollTimerFireAction(); });
}

ZVTransformOperationInteractive::~ZVTransformOperationInteractive() { m_autoscrollTimer.stop(); }

bool ZVTransformOperationInteractive::spaceHeld() { return ZVKeyboardState::isKeyDown(platform::MacKey::Space); }

// Coordinates.

Point ZVTransformOperationInteractive::overlayPointOf(Point basePoint, bool round) const
{
    // Without an interface controller the point comes back unconverted and unrounded, so callers
    // need no null check of their own.
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? chain->getOverlayViewPointFromBaseZVViewPoint(basePoint, round) : basePoint;
}

Point ZVTransformOperationInteractive::basePointOf(Point overlayPoint, bool round) const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? chain->getBaseZVViewPointFromOverlayView(overlayPoint, round) : overlayPoint;
}

ZVTransformOperation::Points ZVTransformOperationInteractive::overlayPointsOfType(int type, bool round) const
{
    Points points = copyControliPointsOfType(type);
    for (Point& p : points)
        p = overlayPointOf(p, round);
    return points;
}

Point ZVTransformOperationInteractive::localPointOfEvent(const ZVViewEvent& event) const
{
    const ZVViewInterfaceController* chain = interfaceController();
    return chain ? chain->getOverlayViewPointFromZVViewPoint(event.locationInView) : event.locationInView;
}

// Corners sit at the even places 0, 2, 4 and 6 in order round the box, the edge middles at the odd
// ones and the centre at 8. Taking the corners alone keeps the test right for a rotated or skewed
// box.
bool ZVTransformOperationInteractive::polygonContains(const Points& p, Point point)
{
    QPainterPath path(p[0].toQPointF());
    for (int place : {2, 4, 6})
        path.lineTo(p[place].toQPointF());
    path.closeSubpath();
    return path.contains(point.toQPointF());
}

// The protocol's answers.

bool ZVTransformOperationInteractive::drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context)
{
    if (context.painter)
        _draw_interfaceInRect(*context.painter);
    // The overlay is drawn again whenever the view scrolls or zooms.
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->selectionPreviewFollowsView();
    return false;
}

bool ZVTransformOperationInteractive::mouseMoved(const ZVViewEvent&)
{
    // With the hand tool in charge the cursor is left alone and the event is passed on.
    if (transformType() == kHandScrollDrag || spaceHeld())
        return false;
    if (!mouseIsDowned())
        _forceUpdateCursor();
    return true;
}

bool ZVTransformOperationInteractive::getCurrentCursor(ZVViewCursor* cursor)
{
    if (transformType() == kHandScrollDrag || spaceHeld() || !cursor)
        return false;
    *cursor = currentCursor();
    return true;
}

bool ZVTransformOperationInteractive::mouseDown(const ZVViewEvent& event)
{
    // The count must be exactly 2, so the third press of a triple click does not commit a second
    // time.
    if (event.type != ZVViewEvent::Type::LeftMouseDown || event.clickCount != 2)
        return false;
    if (!_isMousePoint(localPointOfEvent(event), 1))
        return false;
    if (ZVTransformController* controller = _transformControllerIfExists())
        controller->okAction(nullptr, true);
    return true;
}

bool ZVTransformOperationInteractive::mouseDragged(const ZVViewEvent&)
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return false;
}

bool ZVTransformOperationInteractive::mouseUp(const ZVViewEvent&)
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return false;
}

std::optional<QCursor> ZVTransformOperationInteractive::_cursorForLocalPoint(Point)
{
    ZV_ASSERT(false, "Subclass is responsible for implementation.");
    return std::nullopt;
}

bool ZVTransformOperationInteractive::flagsChanged(const ZVViewEvent& event)
{
    if (transformType() == kHandScrollDrag || spaceHeld())
        return false;
    // With no button down there is no drag to repeat, and the change is simply consumed.
    if (!mouseIsDowned())
        return true;
    // The drag again with the new modifiers, at once.
    ZVViewEvent drag = m_autoscrollLastEvent.value_or(event);
    drag.type = ZVViewEvent::Type::LeftMouseDragged;
    drag.modifierFlags = event.modifierFlags;
    drag.clickCount = 0;
    drag.pressure = 0;
    drag.eventNumber = 0;
    // The call is virtual and reaches the subclass's drag. Pressing Shift with the mouse at rest
    // thus repeats the last drag at the same position with the Shift mask set, and the constraint
    // shows without a mouse move. A drag that passes through _beginDrag also stores this event, so
    // later autoscroll ticks keep the new modifiers.
    mouseDragged(drag);
    return true;
}

bool ZVTransformOperationInteractive::keyUp(const ZVViewEvent&)
{
    // mouseMoved skips the cursor while space is held, so a key release is a chance to catch up.
    _forceUpdateCursor();
    return false;
}

bool ZVTransformOperationInteractive::windowDidBecomeKey()
{
    _forceUpdateCursor();
    return false;
}

bool ZVTransformOperationInteractive::wantsAutoscrollHandlingWithPointer(bool* wants)
{
    if (transformType() == kHandScrollDrag) {
        if (wants)
            *wants = true;
        // The answer is written to wants even though the event is declined: during a hand drag the
        // canvas may scroll by itself.
        return false;
    }
    // The canvas must not scroll by itself: the operation's timer does.
    if (wants)
        *wants = false;
    return true;
}

// Keys.

bool ZVTransformOperationInteractive::_processKeyDownEvent(const ZVViewEvent& event)
{
    if (spaceHeld())
        return false;
    ZVTransformController* controller = _transformControllerIfExists();
    const QString characters = event.characters;
    if (event.keyCode == platform::MacKey::Return || event.keyCode == platform::MacKey::KeypadEnter
        || ((event.modifierFlags & platform::CommandKeyMask) && characters == QLatin1String("."))) {
        if (controller)
            controller->okAction(nullptr);
        return true;
    }
    if (event.keyCode == platform::MacKey::Escape) {
        if (controller)
            controller->cancelAction(nullptr);
        return true;
    }
    // The F key is let through in either case and with whatever modifiers, ahead of the catch-all
    // at the end that swallows keys.
    if (characters.toLower() == QLatin1String("f"))
        return false;

    // Steps are in base units with y up, so Up is positive. Shift with Left gives dx = -10 and dy
    // = 0. Two arrows on different axes in one event combine into a diagonal step, while on the
    // same axis the later character wins.
    const double step = (event.modifierFlags & platform::ShiftKeyMask) ? 10 : 1;
    double dx = 0, dy = 0;
    for (const QChar c : characters) {
        if (c.unicode() == kUpArrow)
            dy = step;
        else if (c.unicode() == kDownArrow)
            dy = -step;
        else if (c.unicode() == kLeftArrow)
            dx = -step;
        else if (c.unicode() == kRightArrow)
            dx = step;
    }
    if (dx != 0 || dy != 0) {
        // The points have to be saved before the translation below, or undo would bring back the
        // positions already moved.
        __saveControlPointsForUndo();
        if (controller)
            controller->registerUndoWithActionName(ZVLocalizedString("Move"), false);
        // The centre flag goes along so that a snapped centre can travel with the box, the same
        // rule _temporaryBoundingRectForMovePoint applies to place 8.
        transformControlPointsOfType(1, 1, ci::AffineTransform::translation(dx, dy), m_centerIsSnapped);
        setIsDirty(true);
        if (controller)
            controller->updateActiveOperationTransformWithInfo({});
        if (ZVViewInterfaceController* chain = interfaceController())
            chain->displayInterfaceOverlay();
    }
    // Every other key is swallowed while the transform runs.
    return true;
}

void ZVTransformOperationInteractive::_forceUpdateCursor()
{
    // During a drag the cursor chosen at the press stays, even when the pointer leaves the handle.
    if (transformType() == kHandScrollDrag || spaceHeld() || mouseIsDowned())
        return;
    const ZVViewInterfaceController* chain = interfaceController();
    QWidget* overlay = chain ? chain->interfaceOverlayContentView() : nullptr;
    if (!overlay)
        return;
    // Qt counts y down from the top of the widget, while local points count up from the bottom. In
    // an overlay 600 high, a widget y of 50 becomes 550.
    const QPoint local = overlay->mapFromGlobal(QCursor::pos());
    // When the subclass has no cursor for the point, the previous one stays in place.
    if (const std::optional<QCursor> cursor = _cursorForLocalPoint({double(local.x()), double(overlay->height() - local.y())}))
        setCurrentCursor(*cursor);
    if (zvView())
        zvView()->updateCursor();
}

// Geometry for the subclasses.

bool ZVTransformOperationInteractive::_isMousePoint(Point localPoint, int type) const
{
    const Points corners = overlayPointsOfType(type, true);
    const platform::Rect bounds = boundsOfCornerPoints(corners);
    // Both sides must be zero to stop here. A box flat in one direction goes on to the polygon
    // test.
    if (bounds.size.width == 0 && bounds.size.height == 0)
        return false;
    return polygonContains(corners, localPoint);
}

// Builds the strip as a quad from the edge A–B and two corners pushed 11 units outwards. C is the
// neighbour of B and D the neighbour of A, and the directions to them tell which way is inwards,
// so the strip follows a rotated or skewed box.
bool ZVTransformOperationInteractive::___confirmResize(int place, Point A, Point B, Point C, Point D, Point mouse) const
{
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    Point offset;
    double turn = 0;
    switch (place) {
    case 1:
        offset = {-11, 0}, turn = 90;
        break;
    case 3:
        offset = {0, 11}, turn = -180;
        break;
    case 5:
        offset = {11, 0}, turn = -90;
        break;
    default:
        offset = {0, -11}, turn = 0;
        break;
    }
    // Each case pairs an outward offset with the turn that cancels the bearing of an upright box,
    // bearings running clockwise from up. For place 1 the neighbour lies to the right at 90, so
    // the turn is 90 - 90 = 0 and the corner moves straight left. If the box is turned clockwise
    // by 30, the bearing is 120 and the offset turns by -30 with it.
    const auto moved = [&](Point from, Point away) {
        const double bearing = tools.degreeForZeroCenterPoint({away.x - from.x, away.y - from.y});
        return rotatedAbout({from.x + offset.x, from.y + offset.y}, from, turn - bearing);
    };
    Points quad{};
    quad[0] = A, quad[2] = B, quad[4] = moved(B, C), quad[6] = moved(A, D);
    return polygonContains(quad, mouse);
}

// Moves p onto the nearest horizontal, vertical or diagonal line through s by shortening one
// offset, not by rotating. A point equal to s comes back unchanged.
Point ZVTransformOperationInteractive::_snapBy45DegreesPoint(Point p, Point s)
{
    const double dx = p.x - s.x, dy = p.y - s.y;
    const double b = ZVTransformTools::sharedInstance().degreeForZeroCenterPoint({dx, dy});
    // The bearing is a computed floating-point value, so points on an axis are matched within a
    // small tolerance.
    const auto near = [b](double a) { return std::abs(b - a) < 0.0001; };
    if (near(0) || near(180) || near(360))
        return {s.x, p.y};
    if (near(90) || near(270))
        return {p.x, s.y};
    const bool verticalAxis = b < 45 || (b >= 135 && b < 225) || b >= 315;
    const double small = std::min(std::abs(dx), std::abs(dy)), large = std::max(std::abs(dx), std::abs(dy));
    const auto toAxis = [&] { return verticalAxis ? Point{s.x, p.y} : Point{p.x, s.y}; };
    const auto toDiagonal = [&] {
        // The larger offset is cut to the smaller one, keeping its sign.
        if (std::abs(dx) > std::abs(dy))
            return Point{s.x + std::copysign(small, dx), p.y};
        return Point{p.x, s.y + std::copysign(small, dy)};
    };
    // The change to the diagonal comes where the smaller offset is half the larger. From s = (0,
    // 0), the point (10, 3) has 3 < 7 and goes to (10, 0), while (10, 8) has 8 > 2 and goes to (8,
    // 8).
    if (small < large - small)
        return toAxis();
    if (small > large - small)
        return toDiagonal();
    // A tie goes to the line that comes next clockwise.
    const bool diagonalNext = b < 45 || (b >= 90 && b < 135) || (b >= 180 && b < 225) || (b >= 270 && b < 315);
    // Two ties: (5, 10) has a bearing of about 27, so the diagonal comes next and gives (5, 5).
    // (10, 5) has about 63, so the horizontal axis comes next and gives (10, 0).
    return diagonalNext ? toDiagonal() : toAxis();
}

// Works out where the box would be for a pointer position without changing the stored points. In
// movedCorners the edge middles keep their old places, and so does a centre that is not snapped.
platform::Rect ZVTransformOperationInteractive::_temporaryBoundingRectForMovePoint(Point movePoint, quint32 modifiers,
                                                                                   Points* movedCorners) const
{
    const Point down = mouseDownPoint();
    const Point target = (modifiers & platform::ShiftKeyMask) ? _snapBy45DegreesPoint(movePoint, down) : movePoint;
    const Point offset{target.x - down.x, target.y - down.y};
    Points moved = copyControliPointsOfType(1);
    for (int place : {0, 2, 4, 6, 8}) {
        if (place == 8 && !m_centerIsSnapped)
            continue;
        // The offset is measured in overlay units, so it is added there and the result converted
        // back. Rounding stays off in both directions, or the box would creep by fractions at some
        // zooms.
        const Point o = overlayPointOf(moved[place], false);
        moved[place] = basePointOf({o.x + offset.x, o.y + offset.y}, false);
    }
    if (movedCorners)
        *movedCorners = moved;
    return boundsOfCornerPoints(moved);
}

Point ZVTransformOperationInteractive::_snappedLocalDragPointForLocalPoint(Point p, quint32 modifiers, qint64 moveType)
{
    const Point offset = mouseToControlPointOffset();
    // Before a drag is recorded the canvas does not snap, so a plain press does not make the point
    // jump.
    if (!dragWasPerformed())
        return {p.x - offset.x, p.y - offset.y};
    ZVView* view = zvView();
    const double zoom = viewZoom();
    // The canvas snaps rectangles top-down.
    const auto snapped = [&](const platform::Rect& r) {
        return view ? flippedRect(view->snappedRectSnapToSelection(flippedRect(r), false)) : r;
    };
    if (transformType() == moveType) {
        Points moved;
        const platform::Rect R = _temporaryBoundingRectForMovePoint(p, modifiers, &moved);
        const platform::Rect S = snapped(R);
        // The whole box is tried first, then its corners and centre as zero-sized rectangles, and
        // the first that snaps decides. The correction is in base units and is scaled to the
        // overlay: a shift of 3 at zoom 2 moves the point by 6.
        if (S != R)
            return {p.x + zoom * (S.origin.x - R.origin.x), p.y + zoom * (S.origin.y - R.origin.y)};
        for (int place : {0, 2, 4, 6, 8}) {
            const platform::Rect point{moved[place], {0, 0}};
            const platform::Rect to = snapped(point);
            if (to.origin != point.origin)
                return {p.x + zoom * (to.origin.x - point.origin.x), p.y + zoom * (to.origin.y - point.origin.y)};
        }
        return p;
    }
    // For other drags the grab offset comes off before snapping, so it is the handle that lands on
    // the target and not the pointer.
    const Point dragged = basePointOf({p.x - offset.x, p.y - offset.y}, false);
    return overlayPointOf(snapped({dragged, {0, 0}}).origin, false);
}

// Drawing and autoscroll.

void ZVTransformOperationInteractive::_draw_interfaceInRect(QPainter& painter) const
{
    if (commitIsInProgress())
        return;
    // Set 2 is drawn while the button is down and set 1 otherwise.
    Points points = overlayPointsOfType(mouseIsDowned() ? 2 : 1, true);
    // The outline on the last row and column inside the box.
    for (int place : {2, 3, 4})
        points[place].y -= 1;
    for (int place : {4, 5, 6})
        points[place].x -= 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    _draw_linesWithControlPoints(painter, points, true);
    _draw_controlPoints(painter, points, true, needToDrawCenter());
    painter.restore();
}

void ZVTransformOperationInteractive::startAutoscroll(const ZVViewEvent& event)
{
    m_autoscrollLastEvent = event;
    m_autoscrollTimer.start();
}

void ZVTransformOperationInteractive::stopAutoscroll()
{
    m_autoscrollTimer.stop();
    // Dropping the event makes a later timer call return at its first check, and flagsChanged
    // falls back to the event it was given.
    m_autoscrollLastEvent.reset();
}

// Runs every 50 ms while the button is held, so scrolling goes on with the pointer at rest. The
// stored event is copied and stays as it was.
void ZVTransformOperationInteractive::_scrollTimerFireAction()
{
    ZVView* view = zvView();
    if (!m_autoscrollLastEvent || !view)
        return;
    const platform::Rect visible = view->visibleRect();
    ZVViewEvent drag = *m_autoscrollLastEvent;
    drag.type = ZVViewEvent::Type::LeftMouseDragged;
    drag.timestamp = 0;
    drag.eventNumber = 0;
    drag.clickCount = 0;
    drag.pressure = 1;
    if (ZVViewClipView* clip = view->clipView())
        clip->autoscroll(drag);
    // The box follows the scrolled canvas.
    if (view->visibleRect() != visible)
        mouseDragged(drag);
}

bool ZVTransformOperationInteractive::finiteControlPoints(const Points& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

std::optional<ZVTransformOperation::Points> ZVTransformOperationInteractive::_enlargedOutline(const Points& p,
                                                                                             bool roundCentres)
{
    const platform::Rect bounds = boundsOfCornerPoints(p);
    const double w = bounds.size.width, h = bounds.size.height;
    // Written as a negated test so that a NaN size is rejected along with zero.
    if (!(w > 0 && h > 0))
        return std::nullopt;
    // A box 100 wide gets a factor of 120 / 100 = 1.2, so an edge 50 from the centre moves to 60.
    const double sx = (w + 20) / w, sy = (h + 20) / h;
    Point c{platform::midX(bounds), platform::midY(bounds)};
    // A rounded centre makes the growth slightly uneven. For bounds from 0 to 101 the centre 50.5
    // becomes 51, and the sides grow by about 10.1 and 9.9.
    if (roundCentres)
        c = {std::round(float(c.x)), std::round(float(c.y))};
    Points grown = p;
    for (Point& q : grown)
        q = {c.x + (q.x - c.x) * sx, c.y + (q.y - c.y) * sy};
    // A tiny width can push the factor to infinity, and such an outline is refused.
    if (!finiteControlPoints(grown))
        return std::nullopt;
    return grown;
}

std::optional<bool> ZVTransformOperationInteractive::_beginPress(const ZVViewEvent& event)
{
    // The pressed flag stays unset for a hand press, which is how the drag and release helpers
    // tell it apart.
    if (transformType() == kNoDrag && spaceHeld()) {
        setTransformType(kHandScrollDrag);
        return false;
    }
    setMouseIsDowned(true);
    if (commitIsInProgress())
        return false;
    // The qualified name runs the double-click check of this class. A virtual call would go to the
    // subclass's mouseDown instead.
    if (ZVTransformOperationInteractive::mouseDown(event))
        return true;
    startAutoscroll(event);
    setMouseDownPoint(localPointOfEvent(event));
    setMouseToControlPointOffset({0, 0});
    setDragWasPerformed(false);
    // The type is cleared last. The subclass then sets the handle it finds, and if it finds none,
    // _beginDrag consumes the drags without effect.
    setTransformType(kNoDrag);
    return std::nullopt;
}

std::optional<bool> ZVTransformOperationInteractive::_beginDrag(const ZVViewEvent& event)
{
    if (!mouseIsDowned()) {
        setTransformType(kNoDrag);
        return false;
    }
    if (transformType() == kHandScrollDrag)
        return false;
    if (transformType() == kNoDrag)
        return true;
    // Keeps the replayed position up to date for the timer and for modifier changes.
    m_autoscrollLastEvent = event;
    setDragWasPerformed(true);
    setIsDirty(true);
    return std::nullopt;
}

std::optional<bool> ZVTransformOperationInteractive::_beginRelease()
{
    if (!mouseIsDowned()) {
        setTransformType(kNoDrag);
        return false;
    }
    if (ZVTransformController* c = _transformControllerIfExists())
        c->hideInfoLabel();
    setMouseIsDowned(false);
    if (transformType() == kHandScrollDrag) {
        setTransformType(kNoDrag);
        return false;
    }
    stopAutoscroll();
    if (isPendingToRemoveOnMouseUp()) {
        if (ZVViewInterfaceController* chain = interfaceController())
            chain->removeDelegateWithName(ZVTransformController::OperationName);
        setIsPendingToRemoveOnMouseUp(false);
        return true;
    }
    if (!dragWasPerformed()) {
        setDragWasPerformed(false);
        setTransformType(kNoDrag);
        return true;
    }
    // The drag flag and the transform type are still set at this point, so the subclass can read
    // which drag ended and has to reset them itself.
    return std::nullopt;
}
