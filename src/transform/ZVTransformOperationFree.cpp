/*
 * Turns a press, its drag steps and the release into changes of a nine-place box: eight places
 * around the edge and the centre at 8. The press picks the kind of drag, the steps write set 2,
 * and the release copies set 2 back to set 1. Numeric changes bypass set 2 and write set 1
 * directly. The angle is stored beside the points, not derived from them, so code that turns the
 * points must update the angle too; width and height are measured after turning the box back by
 * it.
 */
#include "transform/ZVTransformOperationFree.h"

#include "transform/ZVTransformController.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformTools.h"

#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

using platform::Point;

// Coordinates closer than this count as equal, so a line is taken as vertical or horizontal, or a
// side as lying on the centre, before anything is divided by the difference.
constexpr double kFlat = 0.0001;

// The remainder of a negative number is negative in C++, hence the second step: for corner 0,
// placeMod(0 - 2) gives -2 + 8 = 6.
int placeMod(int place) { return ((place % 8) + 8) % 8; }

// With y pointing up, (1, 0) turned by 90 about the origin gives (0, 1). Callers pass the negated
// angle to turn the box clockwise.
Point rotatedAbout(Point p, Point centre, double degreesCounterClockwise)
{
    // Returning the point itself keeps an unturned box free of rounding from the subtraction and
    // addition of the centre.
    if (degreesCounterClockwise == 0)
        return p;
    const double r = degreesCounterClockwise * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {centre.x + x * c - y * s, centre.y + x * s + y * c};
}

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The foot of the perpendicular from P on the line through A and B, by
// coordinates when the line is vertical or horizontal.
Point projected(Point p, Point a, Point b)
{
    // This also catches A and B coinciding, which would otherwise divide by zero below; the result
    // then keeps the height of P.
    if (std::abs(a.x - b.x) < kFlat)
        return {a.x, p.y};
    if (std::abs(a.y - b.y) < kFlat)
        return {p.x, a.y};
    // t is the position of the foot along the line, 0 at A and 1 at B. For A (0, 0), B (4, 4) and
    // P (4, 0) it is 16 / 32 = 0.5, so the foot is (2, 2).
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {a.x + t * dx, a.y + t * dy};
}

// Where the line through P with direction d meets the line through A and B.
Point meeting(Point p, Point d, Point a, Point b)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    // The cross product is zero when the lines are parallel or either has no length; P is then the
    // answer. With P (0, 0), d (1, 0) and the line from (3, -1) to (3, 1), it is 2 and t is 6 / 2
    // = 3, giving (3, 0).
    const double denominator = d.x * ey - d.y * ex;
    if (denominator == 0)
        return p;
    const double t = ((a.x - p.x) * ey - (a.y - p.y) * ex) / denominator;
    return {p.x + t * d.x, p.y + t * d.y};
}

// Reads the corners only and leaves place 8 alone, so it has to run after the last change of a
// corner.
void setSideMiddles(ZVTransformOperation::Points& p)
{
    p[1] = midpoint(p[0], p[2]);
    p[3] = midpoint(p[2], p[4]);
    p[5] = midpoint(p[4], p[6]);
    p[7] = midpoint(p[6], p[0]);
}

// One flat edge is enough. An edge shrunk to a point counts as well, so a squeezed box is also
// handled by coordinates in scaleSide.
bool axisParallel(const ZVTransformOperation::Points& p)
{
    const auto flat = [](Point a, Point b) { return std::abs(a.x - b.x) < kFlat || std::abs(a.y - b.y) < kFlat; };
    return flat(p[0], p[2]) || flat(p[2], p[4]) || flat(p[4], p[6]) || flat(p[6], p[0]);
}

} // namespace

ZVTransformController* ZVTransformOperationFree::controller() const { return _transformControllerIfExists(); }

QString ZVTransformOperationFree::undoActionNameForType(qint64 type) const
{
    // Tested ahead of the range below, because kind 8 also lies between 0 and 12 and would be
    // named a scale.
    if (type == kCentreDrag)
        return ZVLocalizedString("Move Center");
    if (type == kMoveDrag)
        return ZVLocalizedString("Move");
    if (type == kRotateDrag)
        return ZVLocalizedString("Rotate");
    if (type >= 0 && type <= 12)
        return ZVLocalizedString("Scale");
    return {};
}

// The press.

bool ZVTransformOperationFree::mouseDown(const ZVViewEvent& event)
{
    if (const std::optional<bool> answer = _beginPress(event))
        return *answer;
    // Both the latched scaling direction and the running angle belong to a single drag, so they
    // start afresh with each press that gets this far.
    m_scaleDirection = 0;
    m_rotateMouseDownAngle = m_rotateCurrentAngle = 0;
    _processMouseDownAtLocalPoint(localPointOfEvent(event), event.modifierFlags);
    // The drag starts from the settled points; the centre read from set 2 while rotating relies on
    // this copy.
    if (transformType() != kNoDrag)
        copyControlPointsFromType(1, 2);
    return true;
}

// The areas overlap, so the order of the tests decides: handles lie on the edge of the box, and
// the enlarged outline contains the box itself. What none of them claims becomes a rotation.
void ZVTransformOperationFree::_processMouseDownAtLocalPoint(Point P, quint32)
{
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const Points local = overlayPointsOfType(1, true);
    const platform::Rect bounds = boundsOfCornerPoints(local);
    // Only a box without extent both ways is refused, and no kind is set for it here. One that is
    // flat in a single direction can still be grabbed.
    if (bounds.size.width == 0 && bounds.size.height == 0) {
        setTransformSizeIsZero(true);
        return;
    }
    // The centre first, then the highest place.
    const bool centreShown = needToDrawCenter() && tools.centerPointShouldBeDrawnAccordingToTheControlPoints(local);
    for (int place = 8; place >= 0; --place) {
        if (place == 8 && !centreShown)
            continue;
        if (isMousePoint(P, local[place], true, true, place == 8, true)) {
            setTransformType(place);
            setMouseToControlPointOffset({P.x - local[place].x, P.y - local[place].y});
            // Kept in the points' own coordinates, not the overlay's: scaleCorner uses it with the
            // opposite corner as the fixed diagonal when the ratio is kept.
            m_resizeStartControlPoint = controlPointOfType(1, place);
            return;
        }
    }
    if (polygonContains(local, P)) {
        setTransformType(kMoveDrag);
        return;
    }
    const std::optional<Points> grown = _enlargedOutline(local, false);
    if (grown && polygonContains(*grown, P)) {
        const int sides[] = {1, 3, 5, 7};
        // Runs parallel to sides: entry i holds the two corners that end side sides[i], so both
        // lists must keep the same order.
        const std::pair<int, int> lines[] = {{0, 2}, {2, 4}, {4, 6}, {0, 6}};
        for (int i = 0; i < 4; ++i) {
            const int s = sides[i];
            if (___confirmResize(s, local[placeMod(s - 1)], local[placeMod(s + 1)], local[placeMod(s + 3)],
                                 local[placeMod(s + 5)], P)) {
                // Side 5 has i = 2 and becomes kind 11; the drag step turns it back with 2 * (11 -
                // 9) + 1 = 5.
                setTransformType(9 + i);
                setMouseToControlPointOffset(
                    tools.distanceOffsetFromPoint(P, local[lines[i].first], local[lines[i].second]));
                if (ZVTransformController* c = controller())
                    c->setFreeTransform_keepAspectRatio(false, true);
                return;
            }
        }
    }
    setTransformType(kRotateDrag);
    // Drag steps subtract this angle, so the box turns by how far the mouse has gone round the
    // centre and doesn't jump on the first step.
    m_rotateMouseDownAngle = tools.degreeForZeroCenterPoint({P.x - local[8].x, P.y - local[8].y});
}

// Drag steps.

bool ZVTransformOperationFree::mouseDragged(const ZVViewEvent& event)
{
    if (const std::optional<bool> answer = _beginDrag(event))
        return *answer;
    const Point corrected = _snappedLocalDragPointForLocalPoint(localPointOfEvent(event), event.modifierFlags, kMoveDrag);
    const bool changed = _processMouseDragAtLocalPoint(corrected, event.modifierFlags);
    ZVTransformController* c = controller();
    if (c) {
        // Refreshed even when the step reports no change, as a centre drag does. While a kind is
        // set, width and height are read from set 2, so the values are those of the box being
        // dragged.
        c->_free_recalculateDisplayValues(currentWidth(), currentHeight(), currentAngle(), true, true, true);
        c->updateInfoLabelWithInfo(m_infoLabelsDictionary);
    }
    // The box, the preview and the label are repainted together.
    if (changed && c)
        c->updateAffineTransformWithInfo({{ZVTransformController::RecalculateAffineValuesKey, false}});
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->displayInterfaceOverlay();
    return true;
}

bool ZVTransformOperationFree::_processMouseDragAtLocalPoint(Point P, quint32 modifiers)
{
    const bool option = modifiers & platform::AlternateKeyMask;
    const bool shift = modifiers & platform::ShiftKeyMask;
    // The flag outlives the Option key by one step: the first scaling step without the key still
    // sees it and starts again from set 1, dropping what was scaled about the centre. It is
    // cleared at the end of that step.
    if (option)
        setLastDraggWasWithAlt(true);
    const qint64 kind = transformType();
    bool changed = true;
    if (kind == kMoveDrag) {
        const Point target = shift ? _snapBy45DegreesPoint(P, mouseDownPoint()) : P;
        const Point down = mouseDownPoint();
        const double zoom = viewZoom();
        // The mouse moves in overlay coordinates and the box in its own, so at zoom 2 a drag of 10
        // moves the box by 5. The offset is applied to set 1, which keeps steps from adding up.
        const Point d{(target.x - down.x) / zoom, (target.y - down.y) / zoom};
        transformControlPointsOfType(1, 2, ci::AffineTransform::translation(d.x, d.y), centerIsSnapped());
        // A centre that isn't snapped to the box stays where it was before the drag.
        if (!centerIsSnapped())
            setControlPoint(controlPointOfType(1, 8), 2, 8);
        // Down the screen is positive; a zero stays a positive zero.
        const double x = std::round(d.x), y = -std::round(d.y);
        m_infoLabelsDictionary = {{MoveOffsetPointKey, QPointF(x + 0.0, y + 0.0)}};
    } else if (kind == kRotateDrag) {
        const Point C = controlPointOfType(2, 8);
        ZVTransformTools& tools = ZVTransformTools::sharedInstance();
        const Point Cl = overlayPointOf(C, false);
        // Measured from the press, not from the previous step, and applied to the settled points
        // below, so rounding doesn't build up over a long drag.
        double a = tools.degreeForZeroCenterPoint({P.x - Cl.x, P.y - Cl.y}) - m_rotateMouseDownAngle;
        if (shift)
            a = snappedRotation(a);
        Points points = copyControliPointsOfType(1);
        // The angle a counts clockwise while rotatedAbout turns counterclockwise, hence the minus
        // sign. currentWidth relies on the same convention when it turns the box back.
        for (int place = 0; place < 8; ++place)
            points[place] = rotatedAbout(points[place], C, -a);
        points[8] = C;
        copyControlPoints(points, 2);
        // Has to be stored before the label is built, since currentAngle adds it to the settled
        // angle.
        m_rotateCurrentAngle = a;
        m_infoLabelsDictionary = {{RotateAngleKey, float(ZVTransformController::displayAngle(currentAngle()))}};
    } else if (kind == kCentreDrag) {
        Point target = P;
        if (shift) {
            target = _snapBy45DegreesPoint(P, mouseDownPoint());
            // Shift ties the centre to a direction from the press, so it no longer belongs to a
            // place of the box and won't follow one.
            setCenterIsSnapped(false);
        } else {
            bool snapped = false;
            int location = 8;
            target = localSnappedCenterPoint(P, &snapped, &location);
            setCenterIsSnapped(snapped);
            setCenterSnapLocation(location);
        }
        // Only the centre moves, so the step reports no change and the preview isn't recalculated.
        setControlPoint(basePointOf(target, false), 2, 8);
        changed = false;
    } else if (kind == 0 || kind == 2 || kind == 4 || kind == 6) {
        changed = scaleCorner(basePointOf(P, false), modifiers);
    } else if ((kind >= 1 && kind <= 7) || (kind >= 9 && kind <= 12)) {
        // Bands map onto the odd places: 9 gives 1, 10 gives 3, 11 gives 5 and 12 gives 7.
        const int side = kind >= 9 ? int(2 * (kind - 9) + 1) : int(kind);
        changed = scaleSide(side, basePointOf(P, false), modifiers);
    }
    if (!option)
        setLastDraggWasWithAlt(false);
    return changed;
}

double ZVTransformOperationFree::snappedRotation(double degrees)
{
    // The fraction goes first, so the switch comes at a whole degree: 22.9 becomes 22 with
    // remainder 7 and gives 15, while 23 has remainder 8 and gives 30. Negative angles mirror
    // this, -23 giving -30.
    const double whole = std::trunc(degrees);
    const double remainder = std::fmod(whole, 15.0);
    double base = whole - remainder;
    if (std::abs(remainder) >= 8)
        base += std::copysign(15.0, remainder);
    return base;
}

bool ZVTransformOperationFree::scaleCorner(Point M, quint32 modifiers)
{
    const bool option = modifiers & platform::AlternateKeyMask;
    const bool shift = modifiers & platform::ShiftKeyMask;
    const int c = int(transformType());
    // True when the centre is snapped to the dragged corner or to one of the two sides meeting
    // there, for corner 4 places 2 to 6. Its distance to such a side is zero, which leaves no
    // factor to scale by, so Option is ignored and the opposite corner stays fixed.
    const bool centreOnCornerSides = centerIsSnapped()
        && (centerSnapLocation() == placeMod(c - 2) || centerSnapLocation() == placeMod(c - 1)
            || centerSnapLocation() == c || centerSnapLocation() == placeMod(c + 1)
            || centerSnapLocation() == placeMod(c + 2));
    const bool aboutCentre = option && !centreOnCornerSides;
    // With Option the factors are relative to the settled box, so they must be applied to set 1;
    // applied to set 2 they would multiply from step to step.
    Points p = copyControliPointsOfType(option || lastDraggWasWithAlt() ? 1 : 2);
    ZVTransformController* controllerNow = controller();
    const bool keep = (controllerNow && controllerNow->freeTransform_keepAspectRatio()) || shift;
    // For corner 4 the opposite corner is 0 and the neighbours are 2 and 6.
    const int o = placeMod(c + 4), n1 = placeMod(c - 2), n2 = placeMod(c + 2);
    if (!aboutCentre) {
        // The opposite corner stays put and the neighbours slide along their sides to the feet of
        // T. With corner 0 at (0, 0), an upright box and corner 4 dragged to (20, 8), place 2
        // becomes (0, 8) and place 6 becomes (20, 0).
        const Point T = keep ? projected(M, p[o], m_resizeStartControlPoint) : M;
        p[c] = T;
        p[n1] = projected(T, p[o], p[n1]);
        p[n2] = projected(T, p[o], p[n2]);
    } else {
        const Point C = controlPointOfType(1, 8);
        p[8] = C;
        const Point T = keep ? projected(M, C, p[c]) : M;
        // Along the box's own side directions.
        const Point u{p[n2].x - p[o].x, p[n2].y - p[o].y}; // the side direction through c and n1
        const Point v{p[n1].x - p[o].x, p[n1].y - p[o].y};
        // Compares, along one side direction, how far from C the target lies with how far the old
        // side lies. With C at x 5, the side at 10 and the target at 20 the factor is 15 / 5 = 3;
        // a target at 0 gives -1, which turns the box over.
        const auto factor = [&](Point direction, Point sideA, Point sideB, Point sideDirection) {
            const Point onSide = meeting(C, direction, sideA, sideB);
            const Point onTarget = meeting(C, direction, T, {T.x + sideDirection.x, T.y + sideDirection.y});
            const double length = std::hypot(direction.x, direction.y);
            if (length == 0)
                return 0.0;
            const double first = ((onSide.x - C.x) * direction.x + (onSide.y - C.y) * direction.y) / length;
            const double second = ((onTarget.x - C.x) * direction.x + (onTarget.y - C.y) * direction.y) / length;
            return std::abs(first) < kFlat ? 0.0 : second / first;
        };
        // The line through C along u crosses the side c–n2, which runs along v, and the other way round.
        const double fu = factor(u, p[c], p[n2], v);
        const double fv = factor(v, p[c], p[n1], u);
        const auto scaled = [&](Point q) {
            // q − C in the (u, v) frame, each part scaled.
            const double det = u.x * v.y - u.y * v.x;
            if (det == 0)
                return q;
            const double x = q.x - C.x, y = q.y - C.y;
            const double a = (x * v.y - y * v.x) / det, b = (u.x * y - u.y * x) / det;
            return Point{C.x + fu * a * u.x + fv * b * v.x, C.y + fu * a * u.y + fv * b * v.y};
        };
        for (int place : {0, 2, 4, 6})
            p[place] = scaled(p[place]);
    }
    setSideMiddles(p);
    return storeScaledPoints(p, aboutCentre);
}

bool ZVTransformOperationFree::storeScaledPoints(Points& p, bool aboutCentre)
{
    // The centre may be snapped to a side middle, so callers set the middles first. It is moved
    // before the check so that its coordinates are tested too.
    if (!aboutCentre)
        centreFollowsBox(p);
    // A step whose result is not finite leaves the working points as they were.
    if (!finiteControlPoints(p))
        return false;
    copyControlPoints(p, 2);
    // These points were scaled from a fixed side or corner, so the next step may continue from set
    // 2.
    if (!aboutCentre)
        setLastDraggWasWithAlt(false);
    return true;
}

bool ZVTransformOperationFree::scaleSide(int s, Point M, quint32 modifiers)
{
    const bool option = modifiers & platform::AlternateKeyMask;
    // A centre snapped to the dragged side or its ends has no distance to scale by, so Option is
    // ignored there.
    const bool aboutCentre = option
        && !(centerIsSnapped()
             && (centerSnapLocation() == placeMod(s - 1) || centerSnapLocation() == s
                 || centerSnapLocation() == placeMod(s + 1)));
    Points p = copyControliPointsOfType(option || lastDraggWasWithAlt() ? 1 : 2);
    // a and b end the dragged side, fa and fb are the far corners joined to them. For side 1 these
    // are 0, 2, 6 and 4.
    const int a = placeMod(s - 1), b = placeMod(s + 1), fb = placeMod(s + 3), fa = placeMod(s + 5);
    const Point C = controlPointOfType(1, 8);
    if (!axisParallel(p)) {
        const Point along{p[b].x - p[a].x, p[b].y - p[a].y};
        // The old corner is needed below to find the side's former line, and the next statement
        // overwrites it.
        const Point oldA = p[a];
        // The side moves parallel to itself through M while its corners slide along the adjoining
        // edges, so the box keeps its angle.
        p[a] = meeting(M, along, p[a], p[fa]);
        p[b] = meeting(M, along, p[b], p[fb]);
        if (aboutCentre) {
            const Point normal{-along.y, along.x};
            // The three feet give the distances from C to the old, the new and the far side. If
            // the side goes from 4 to 6 away, f is 1.5 and a far side 10 away goes to 15.
            const Point footOld = meeting(C, normal, oldA, {oldA.x + along.x, oldA.y + along.y});
            const Point footNew = meeting(C, normal, p[a], p[b]);
            const Point footFar = meeting(C, normal, p[fa], p[fb]);
            const double before = std::hypot(footOld.x - C.x, footOld.y - C.y);
            // Negative once the dragged side has passed C, so the far side crosses over as well.
            const double sign = ((footOld.x - C.x) * (footNew.x - C.x) + (footOld.y - C.y) * (footNew.y - C.y)) < 0 ? -1 : 1;
            const double after = std::hypot(footNew.x - C.x, footNew.y - C.y);
            const float difference = float(before);
            const double f = std::abs(difference) < 0.000001 ? 0 : sign * after / before;
            const Point target{C.x + (footFar.x - C.x) * f, C.y + (footFar.y - C.y) * f};
            p[fa] = meeting(target, along, p[a], p[fa]);
            p[fb] = meeting(target, along, p[b], p[fb]);
        }
    } else {
        const bool abVertical = std::abs(p[a].x - p[b].x) < kFlat && std::abs(p[a].y - p[b].y) >= kFlat;
        const bool abHorizontal = std::abs(p[a].y - p[b].y) < kFlat && std::abs(p[a].x - p[b].x) >= kFlat;
        bool horizontal;
        if (abVertical || abHorizontal) {
            // A vertical side moves in x, a horizontal one in y. The first direction of the drag
            // is remembered as 1 or 2 for later steps where the side has shrunk to a point and
            // shows no direction itself.
            horizontal = abVertical;
            if (m_scaleDirection == 0)
                m_scaleDirection = horizontal ? 1 : 2;
        } else {
            // A squeezed box keeps scaling the way it went first.
            horizontal = m_scaleDirection == 1 || (m_scaleDirection == 0 && s % 4 == 1);
        }
        // Returns a reference, so the assignments below write into p.
        const auto coordinate = [horizontal](Point& q) -> double& { return horizontal ? q.x : q.y; };
        const double c = horizontal ? C.x : C.y;
        const double oldValue = coordinate(p[a]);
        const double m = horizontal ? M.x : M.y;
        coordinate(p[a]) = m;
        coordinate(p[b]) = m;
        if (aboutCentre) {
            // With the centre at 5, the side going from 10 to 15 gives f = 2, and a far side at 0
            // goes to 5 - 10 = -5. This needs oldValue, read before the side was moved.
            const double f = std::abs(oldValue - c) < kFlat ? 0 : (m - c) / (oldValue - c);
            coordinate(p[fa]) = c + f * (coordinate(p[fa]) - c);
            coordinate(p[fb]) = c + f * (coordinate(p[fb]) - c);
        }
    }
    p[s] = midpoint(p[a], p[b]);
    p[placeMod(s - 2)] = midpoint(p[a], p[fa]);
    p[placeMod(s + 2)] = midpoint(p[b], p[fb]);
    // The far side moves only when scaling about the centre; otherwise its middle is still right.
    if (aboutCentre)
        p[placeMod(s + 4)] = midpoint(p[fa], p[fb]);
    return storeScaledPoints(p, aboutCentre);
}

void ZVTransformOperationFree::centreFollowsBox(Points& p) const
{
    if (!centerIsSnapped())
        return;
    // Location 8 stands for the middle of the box, taken from two opposite corners because place 8
    // is the value being replaced.
    p[8] = centerSnapLocation() == 8 ? midpoint(p[0], p[4]) : p[centerSnapLocation()];
}

// Offers the places of set 2 in rising order and then the middle, so in a small box the lowest
// place within reach wins. The reach of 8 is in overlay coordinates. Either output pointer may be
// null.
Point ZVTransformOperationFree::localSnappedCenterPoint(Point P, bool* snapped, int* snapLocation) const
{
    if (snapped)
        *snapped = false;
    if (snapLocation)
        *snapLocation = 8;
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const Points local = overlayPointsOfType(2, false);
    for (int place = 0; place < 8; ++place) {
        if (tools.distanceFromPoint(P, local[place]) <= 8) {
            if (snapped)
                *snapped = true;
            if (snapLocation)
                *snapLocation = place;
            return local[place];
        }
    }
    const Point a = midpoint(local[1], local[5]), b = midpoint(local[7], local[3]);
    const Point centre = midpoint(a, b);
    // The location remains 8 here as it does for a free centre; only the snapped flag tells the
    // two apart.
    if (tools.distanceFromPoint(P, centre) <= 8) {
        if (snapped)
            *snapped = true;
        return centre;
    }
    return P;
}

// The release.

bool ZVTransformOperationFree::mouseUp(const ZVViewEvent&)
{
    if (const std::optional<bool> answer = _beginRelease())
        return *answer;
    ZVTransformController* c = controller();
    // The undo step has to carry the angle from before the drag. After turning a box from 30 by
    // 15, this holds 30 while m_rotateAngle becomes 45.
    m_rotationAngleForUndo = m_rotateAngle;
    m_rotateAngle += m_rotateCurrentAngle;
    m_rotateCurrentAngle = 0;
    const qint64 kind = transformType();
    setTransformType(kNoDrag);
    if (c)
        c->registerUndoWithActionName(undoActionNameForType(kind), false);
    // Steps registered later without a drag (keys, a type change) record the angle as it is.
    m_rotationAngleForUndo = m_rotateAngle;
    // Comes after the undo registration, so set 1 still holds the points from before the drag at
    // that moment, and before the update that follows.
    copyControlPointsFromType(2, 1);
    if (c)
        c->updateActiveOperationTransformWithInfo({});
    return true;
}

// Width, height and angle.

double ZVTransformOperationFree::currentWidth() const
{
    // Set 2 is used during a drag, matching currentAngle, which includes the running rotation.
    // Turning the box back by that angle makes its width a plain difference in x, negative when
    // place 6 lies left of place 0.
    const Points p = copyControliPointsOfType(transformType() != kNoDrag ? 2 : 1);
    const double a = currentAngle();
    return rotatedAbout(p[6], p[8], a).x - rotatedAbout(p[0], p[8], a).x;
}

double ZVTransformOperationFree::currentHeight() const
{
    const Points p = copyControliPointsOfType(transformType() != kNoDrag ? 2 : 1);
    const double a = currentAngle();
    return rotatedAbout(p[2], p[8], a).y - rotatedAbout(p[0], p[8], a).y;
}

// Turns the box upright, scales its edges about the centre and turns it back. The centre is the
// fixed point wherever it lies: edges at 0 and 10 with fx 2 go to -5 and 15 around 5, but to 0 and
// 20 around 0.
void ZVTransformOperationFree::resizeBy(double fx, double fy)
{
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return;
    Points p = copyControliPointsOfType(1);
    const Point C = p[8];
    const double a = currentAngle();
    for (int place = 0; place < 8; ++place)
        p[place] = rotatedAbout(p[place], C, a);
    const auto sx = [&](double x) { return C.x + (x - C.x) * fx; };
    const auto sy = [&](double y) { return C.y + (y - C.y) * fy; };
    // Places 0, 2 and 6 define the rectangle; place 4 is rebuilt from them.
    const double left = sx(p[0].x), right = sx(p[6].x), bottom = sy(p[0].y), top = sy(p[2].y);
    p[0] = {left, bottom}, p[2] = {left, top}, p[4] = {right, top}, p[6] = {right, bottom};
    setSideMiddles(p);
    for (int place = 0; place < 8; ++place)
        p[place] = rotatedAbout(p[place], C, -a);
    if (!finiteControlPoints(p))
        return;
    copyControlPoints(p, 1);
    if (ZVTransformController* c = controller())
        c->updateAffineTransformWithInfo({});
}

// Keeping the aspect ratio means the original box's, so the other side is
// set from the original rectangle rather than scaled with this one.
void ZVTransformOperationFree::resizeToWidth(double width, bool keepAspectRatio)
{
    const double present = currentWidth();
    // A box of no width has no factor to scale by.
    if (present == 0)
        return;
    // The present width is signed, so asking for 100 on a mirrored box of -50 gives -2 and the box
    // ends up unmirrored.
    const double f = width / present;
    resizeBy(f, keepAspectRatio ? keptFactor(width, true, f) : 1);
}

void ZVTransformOperationFree::resizeToHeight(double height, bool keepAspectRatio)
{
    const double present = currentHeight();
    if (present == 0)
        return;
    const double f = height / present;
    resizeBy(keepAspectRatio ? keptFactor(height, false, f) : 1, f);
}

double ZVTransformOperationFree::keptFactor(double size, bool fromWidth, double fallback) const
{
    const QRectF R = transformInfo().value(OriginalBoundingRectKey).toRectF();
    const double other = fromWidth ? currentHeight() : currentWidth();
    const double from = fromWidth ? R.width() : R.height();
    if (from == 0 || other == 0)
        return fallback;
    // The wanted other side divided by the present one. For an original of 200 by 100, a new width
    // of 50 wants a height of 25; with a present height of 50 the factor is 0.5.
    return size * (fromWidth ? R.height() : R.width()) / from / other;
}

void ZVTransformOperationFree::rotateToAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    Points p = copyControliPointsOfType(1);
    const Point C = p[8];
    // The angle is absolute: the old one is undone before the new one is applied, so going from 30
    // to 45 turns the points by 15. m_rotateAngle must not change before the loop ends, as
    // currentAngle reads it.
    for (int place = 0; place < 8; ++place)
        p[place] = rotatedAbout(rotatedAbout(p[place], C, currentAngle()), C, -degrees);
    copyControlPoints(p, 1);
    m_rotateAngle = degrees;
    if (ZVTransformController* c = controller())
        c->updateAffineTransformWithInfo({});
}

// The cursor.

std::optional<QCursor> ZVTransformOperationFree::_cursorForLocalPoint(Point P)
{
    setTransformSizeIsZero(false);
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const Points local = overlayPointsOfType(mouseIsDowned() ? 2 : 1, true);
    if (needToDrawCenter() && tools.centerPointShouldBeDrawnAccordingToTheControlPoints(local)
        && isMousePoint(P, local[8], true, true, true, true))
        return TransformCursors::transformCursor_Move_Center();
    // Without an outline there is no cursor to offer. Passing this check is also what allows the
    // outline to be dereferenced further down.
    if (!_enlargedOutline(local, true)) {
        setTransformSizeIsZero(true);
        return std::nullopt;
    }
    const Points image = copyControliPointsOfType(mouseIsDowned() ? 2 : 1);
    const auto resizeCursor = [&](int place) -> QCursor {
        const Point centre{(image[0].x + image[4].x) / 2, (image[2].y + image[6].y) / 2};
        double b = 0;
        if (place % 2 == 0) {
            b = tools.degreeForZeroCenterPoint({image[place].x - centre.x, image[place].y - centre.y});
        } else {
            // Tells a box standing upright from one on its side by whether edge 0–2 or edge 0–6 is
            // the vertical one. Both can hold for a squeezed box, and upright is then chosen.
            const bool upright = std::abs(image[0].x - image[2].x) < kFlat || std::abs(image[6].x - image[4].x) < kFlat
                || std::abs(image[0].y - image[6].y) < kFlat || std::abs(image[2].y - image[4].y) < kFlat;
            const bool quarter = std::abs(image[6].x - image[0].x) < kFlat || std::abs(image[4].x - image[2].x) < kFlat
                || std::abs(image[6].y - image[4].y) < kFlat || std::abs(image[0].y - image[2].y) < kFlat;
            const bool leftRight = place == 1 || place == 5;
            const Point a = image[0], other = leftRight ? image[2] : image[6];
            if (upright)
                b = leftRight ? 90 : 0;
            else if (quarter)
                b = leftRight ? 0 : 90;
            else
                b = 180 - std::atan((other.y - a.y) / (other.x - a.x)) * 180 / std::numbers::pi;
        }
        return tools._cursor_resize_forDegreeAngle(b);
    };
    for (int place = 0; place < 8; ++place)
        if (platform::pointInRect(P, tools.rectForControlPoint(local[place], zvView(), false, true)))
            return resizeCursor(place);
    Points raised = local;
    // Shifts the edge between places 0 and 6 by one overlay unit for this test alone; the band
    // tests below use the unshifted points.
    raised[0].y += 1, raised[6].y += 1;
    if (polygonContains(raised, P))
        return TransformCursors::transformCursor_Move();
    const std::optional<Points> grown = _enlargedOutline(local, true);
    if (!polygonContains(*grown, P))
        return tools._cursor_rotate_forZeroedPoint({P.x - local[8].x, P.y - local[8].y});
    for (int s : {1, 3, 5, 7})
        if (___confirmResize(s, local[placeMod(s - 1)], local[placeMod(s + 1)], local[placeMod(s + 3)],
                             local[placeMod(s + 5)], P))
            return resizeCursor(s);
    return TransformCursors::transformCursor_Resize_LM();
}
