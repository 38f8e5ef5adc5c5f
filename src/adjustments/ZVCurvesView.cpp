/*
 * Lets the user edit four curves with the mouse and the delete keys, one active channel at a time.
 * Hovering chooses in advance what a press will do: updateCursorStateForInsidePoint stores an
 * action and a promised index, mousePressEvent carries them out and mouseMoveEvent drags the
 * selected point. Points are in levels, a view position less kMargin. Code that changes a point
 * list must call recalculateCurveValues afterwards and leave at least two points. Cursors are
 * pushed on the application's override stack and have to be popped again.
 */
#include "adjustments/ZVCurvesView.h"

#include "adjustments/ZVCurvesImages.h"

#include "controls/UmbraImages.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "tools/ZVCursors.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A dragged inner point keeps this many levels from its neighbours.
constexpr float kNeighbourGap = 4.0f;
// How near a hover must be to a point, or to the curve, to take or add it.
constexpr float kReach = 15.0f;
constexpr int kCurveSearch = 5;

float clampLevel(double value) { return std::clamp(float(value), 0.0f, 255.0f); }

QCursor cursorNamed(const char* name)
{
    // The hot spot is given because Qt would otherwise use the pixmap's centre, while the arrow's
    // tip is at the top-left corner.
    return QCursor(QPixmap::fromImage(UmbraImages::imageNamed(QLatin1String(name))), 0, 0);
}

} // namespace

ZVCurvesView::ZVCurvesView(QWidget* parent) : QWidget(parent)
{
    ZVCurvesImages::registerImages();
    m_cursors = {cursorNamed("CurvesCursor"), cursorNamed("CurvesAdd"), cursorNamed("CurvesMove")};
    m_normalPointImage = UmbraImages::imageNamed(QStringLiteral("CurvesBoxNormal"));
    m_selectedPointImage = UmbraImages::imageNamed(QStringLiteral("CuvesBoxSelected"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and no hover would set the
    // action for the next press.
    setMouseTracking(true);
    for (int channel = 0; channel < kCurveChannelCount; ++channel)
        recalculateCurveValues(channel);
}

// The override stack belongs to the application, so a cursor left on it would outlive the view.
ZVCurvesView::~ZVCurvesView() { popOwnCursors(false); }

// The palette's calls.

void ZVCurvesView::resetCurves()
{
    for (Channel& channel : m_channels) {
        channel.curve.points = {{0.0f, 0.0f}, {255.0f, 255.0f}};
        channel.selected = -1;
    }
    for (int channel = 0; channel < kCurveChannelCount; ++channel)
        recalculateCurveValues(channel);
    m_mousePressed_ = false;
    update();
    postValuesChanged();
}

void ZVCurvesView::setActiveChannel(int channel)
{
    if (channel == m_activeChannel || channel < 0 || channel >= kCurveChannelCount)
        return;
    m_activeChannel = channel;
    update();
}

float ZVCurvesView::checksumForChannel(int channel) const
{
    const bool component = channel >= ZVCurveRed && channel <= ZVCurveBlue;
    return m_channels[std::size_t(component ? channel : ZVCurveComposite)].checksum;
}

ZVCurveChannels ZVCurvesView::curves() const
{
    ZVCurveChannels made;
    for (std::size_t k = 0; k < made.size(); ++k)
        made[k] = m_channels[k].curve;
    return made;
}

ci::Image ZVCurvesView::curvesValuesImageForColorSpace(const ci::ColorSpace&, bool) const
{
    return byteValuesImage(curves());
}

void ZVCurvesView::setPoints(const std::vector<ZVCurvePoint>& points, int channel)
{
    // The order is not tested here: the points must already go by increasing x. Unlike
    // resetCurves, this posts no notification.
    if (channel < 0 || channel >= kCurveChannelCount || points.size() < 2)
        return;
    Channel& made = m_channels[std::size_t(channel)];
    made.curve.points = points;
    made.selected = -1;
    recalculateCurveValues(channel);
    update();
}

// Renews all that is derived from a channel's points: table, curvePoints, checksum and Bézier
// pieces. The straight line from (0, 0) to (255, 255) has checksum 510. The :: below picks the
// free function, which this member would otherwise hide.
void ZVCurvesView::recalculateCurveValues(int number)
{
    Channel& channel = m_channels[std::size_t(number)];
    ::recalculateCurveValues(channel.curve);
    for (std::size_t x = 0; x < 256; ++x)
        channel.curvePoints[x] = QPointF(double(x) + kMargin, double(channel.curve.table[x]) + kMargin);
    float sum = 0.0f;
    for (const ZVCurvePoint& point : channel.curve.points)
        sum += point.x + point.y;
    channel.checksum = sum;
    fillBezierControlPointsForChannel(number);
}

void ZVCurvesView::fillBezierControlPointsForChannel(int number)
{
    Channel& channel = m_channels[std::size_t(number)];
    const ZVCurveChannel& curve = channel.curve;
    const int n = int(curve.points.size());
    // Neither rounded nor clamped, so the drawn curve is smooth and may run past 0 or 255 where
    // the table stops.
    const auto value = [&](double x) {
        return double(getRealCurveValueAtX(float(x), curve.points.data(), n, curve.A.data(), curve.B.data(),
                                           curve.C.data(), curve.D.data()));
    };
    channel.bezierPoints.clear();
    channel.bezierPoints.reserve(std::size_t(std::max(0, n - 1)) * 4);
    const QPointF shift(kMargin, kMargin);
    for (int k = 0; k + 1 < n; ++k) {
        // Each segment becomes four pieces. A piece of a cubic is itself a cubic, so the Bézier
        // curve through its four samples follows the spline but for rounding. From x = 0 to 64, s
        // is 16 and the first piece samples 0, 5.33, 10.67 and 16; its inner control points lie at
        // x = 5.33 and 10.67.
        const double s = (double(curve.points[std::size_t(k + 1)].x) - curve.points[std::size_t(k)].x) / 4.0;
        for (int j = 0; j < 4; ++j) {
            // The cubic through four samples a third of the piece apart.
            const double X0 = curve.points[std::size_t(k)].x + j * s, X1 = X0 + s / 3.0, X2 = X0 + 2.0 * s / 3.0,
                         X3 = X0 + s;
            const double p0 = value(X0), p1 = value(X1), p2 = value(X2), p3 = value(X3);
            channel.bezierPoints.push_back(
                {QPointF(X0, p0) + shift,
                 QPointF((-5 * X0 + 18 * X1 - 9 * X2 + 2 * X3) / 6, (-5 * p0 + 18 * p1 - 9 * p2 + 2 * p3) / 6) + shift,
                 QPointF((2 * X0 - 9 * X1 + 18 * X2 - 5 * X3) / 6, (2 * p0 - 9 * p1 + 18 * p2 - 5 * p3) / 6) + shift,
                 QPointF(X3, p3) + shift});
        }
    }
}

// Editing the active channel.

void ZVCurvesView::addPointToCurveAt(QPointF at)
{
    const float x = float(at.x()), y = float(at.y());
    if (x < 0.0f || x > 255.0f || y < 0.0f || y > 255.0f)
        return;
    std::vector<ZVCurvePoint>& points = active().curve.points;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Strict on both sides: an x already taken, or one beyond the end points, adds nothing,
        // which keeps x strictly increasing.
        if (points[i].x < x && x < points[i + 1].x) {
            points.insert(points.begin() + std::ptrdiff_t(i + 1), ZVCurvePoint{x, y});
            recalculateCurveValues(m_activeChannel);
            // From here the press counts as a move of the new point, so the drag that follows
            // carries it along.
            m_mouseDownAction = MovePoint;
            m_promisedIndexToSelect = int(i + 1);
            active().selected = int(i + 1);
            showCursor(movePointCursor());
            return;
        }
    }
}

void ZVCurvesView::selectPromisedPointInActiveChannelAndMooveToPoint(QPointF to)
{
    const float x = clampLevel(to.x()), y = clampLevel(to.y());
    std::vector<ZVCurvePoint>& points = active().curve.points;
    const int n = int(points.size()), p = m_promisedIndexToSelect;
    if (p < 0 || p >= n)
        return;
    active().selected = p;
    ZVCurvePoint& point = points[std::size_t(p)];
    // It jumps to the pointer only as far as the order of x allows.
    if ((point.x == x && point.y == y) || (p > 0 && points[std::size_t(p - 1)].x >= x)
        || (p < n - 1 && x >= points[std::size_t(p + 1)].x))
        return;
    point = {x, y};
    recalculateCurveValues(m_activeChannel);
}

void ZVCurvesView::selectPromisedPointInActiveChannelAndDelete()
{
    const int n = int(active().curve.points.size()), p = m_promisedIndexToSelect;
    // The end points cannot be deleted, so the curve keeps at least two; p <= 0 also catches −1,
    // no promise.
    if (p <= 0 || p >= n - 1)
        return;
    active().selected = p;
    removeSelectedPoint();
}

void ZVCurvesView::moveSelectedPointInActiveChannelToPosition(QPointF to)
{
    float X = clampLevel(to.x());
    const float Y = clampLevel(to.y());
    std::vector<ZVCurvePoint>& points = active().curve.points;
    const int n = int(points.size()), s = active().selected;
    if (s >= 0 && s < n) {
        // With neighbours at x = 60 and 100 an inner point may lie from 64 to 96; beyond that it
        // is taken out, while an end point is held at its limit.
        const float lo = s > 0 ? points[std::size_t(s - 1)].x + kNeighbourGap : 0.0f;
        const float hi = s < n - 1 ? points[std::size_t(s + 1)].x - kNeighbourGap : 255.0f;
        if (s == 0 || s == n - 1) {
            if (lo > X)
                X = lo;
            else if (X > hi)
                X = hi;
        } else if (X < lo || X > hi) {
            temporalyRemovePointFromActiveChannelAtIndex(s);
            return;
        }
        ZVCurvePoint& point = points[std::size_t(s)];
        if (point.x == X && point.y == Y)
            return;
        point = {X, Y};
        recalculateCurveValues(m_activeChannel);
        return;
    }
    // Without a selection this may be the rest of a drag whose point was taken out. With it gone,
    // t − 1 and t are its former neighbours, so between 60 and 100 it returns once X is back in 64
    // to 96.
    const int t = m_temporalyRemovedIndex;
    if (!m_isTemporalyRemoved || t < 1 || t > n - 1)
        return;
    // The unclamped y: a pointer above or below the box puts nothing back.
    if (to.y() < 0.0 || to.y() > 255.0)
        return;
    if (points[std::size_t(t - 1)].x + kNeighbourGap <= X && X <= points[std::size_t(t)].x - kNeighbourGap)
        putBackTemporalyRemovedPoint(QPointF(X, Y));
}

void ZVCurvesView::temporalyRemovePointFromActiveChannelAtIndex(int index)
{
    std::vector<ZVCurvePoint>& points = active().curve.points;
    if (index < 0 || index >= int(points.size()))
        return;
    // Flag and index let the same drag put the point back. Clearing the selection below is what
    // sends later moves to the put-back part of moveSelectedPointInActiveChannelToPosition.
    m_isTemporalyRemoved = true;
    m_temporalyRemovedIndex = index;
    points.erase(points.begin() + index);
    active().selected = -1;
    recalculateCurveValues(m_activeChannel);
    showCursor(mainViewCursor());
    update();
}

void ZVCurvesView::putBackTemporalyRemovedPoint(QPointF at)
{
    std::vector<ZVCurvePoint>& points = active().curve.points;
    const int index = std::clamp(m_temporalyRemovedIndex, 0, int(points.size()));
    points.insert(points.begin() + index, ZVCurvePoint{float(at.x()), float(at.y())});
    active().selected = index;
    m_mouseDownAction = MovePoint;
    recalculateCurveValues(m_activeChannel);
    showCursor(movePointCursor());
    update();
}

void ZVCurvesView::removeSelectedPoint()
{
    std::vector<ZVCurvePoint>& points = active().curve.points;
    const int s = active().selected;
    if (s <= 0 || s >= int(points.size()) - 1)
        return;
    points.erase(points.begin() + s);
    active().selected = -1;
    // Ends a drag in progress: further moves with the button down then change nothing.
    m_mouseDownAction = NoAction;
    recalculateCurveValues(m_activeChannel);
    showCursor(mainViewCursor());
    update();
}

void ZVCurvesView::updateCursorStateForInsidePoint(QPointF at, bool isPseudoOutside)
{
    if (m_mousePressed)
        return;
    const double x = at.x(), y = at.y();
    const std::vector<ZVCurvePoint>& points = active().curve.points;
    const auto take = [&](int index) {
        showCursor(movePointCursor());
        m_mouseDownAction = MovePoint;
        m_promisedIndexToSelect = index;
    };
    // Beyond the ends no nearness is asked for: any height takes the end point. front() and back()
    // need a point to exist, which holds because edits remove inner points only.
    if (x < points.front().x)
        return take(0);
    if (x > points.back().x)
        return take(int(points.size()) - 1);
    // In the margin the last action and cursor stay as they were.
    if (isPseudoOutside)
        return;
    // Points are tried before the curve, since the curve runs through them and would otherwise
    // offer to add one there. The reach is a square, and the first match in the list wins.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(points[i].x - x) <= kReach && std::fabs(points[i].y - y) <= kReach)
            return take(int(i));
    // Searching to both sides lets a steep stretch be hit from beside it. At x = 100 the entries
    // 95 to 105 are compared with y; the clamp keeps the indices inside the table.
    const int from = std::clamp(int(std::trunc(x - kCurveSearch)), 0, 255);
    const int to = std::clamp(int(std::trunc(x + kCurveSearch)), 0, 255);
    for (int j = from; j <= to; ++j)
        if (std::fabs(active().curve.table[std::size_t(j)] - y) <= kReach) {
            showCursor(addPointCursor());
            m_mouseDownAction = AddPoint;
            return;
        }
    // Goes down to a main cursor already on the stack, so that hovering back and forth does not
    // pile them up; showCursor then pushes one only if it is not on top.
    popOwnCursors(true);
    showCursor(mainViewCursor());
    m_mouseDownAction = NoAction;
    m_promisedIndexToSelect = -1;
}

void ZVCurvesView::postValuesChanged()
{
    platform::NotificationCenter::defaultCenter().postNotification(ValuesChangedNotification, this);
}

// Events.

void ZVCurvesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_mousePressed_)
        return;
    m_mousePressed_ = true;
    // A press on empty ground only drops the selection. m_mousePressed_ is set for any left press,
    // m_mousePressed only for one with an action.
    if (m_mouseDownAction == NoAction) {
        active().selected = -1;
        update();
        return;
    }
    m_mousePressed = true;
    m_controlPoint = viewPoint(event->position());
    const QPointF q = m_controlPoint - QPointF(kMargin, kMargin);
    if (m_mouseDownAction == AddPoint)
        addPointToCurveAt(q);
    // Not an else: addPointToCurveAt turns AddPoint into MovePoint, and the same press goes on
    // here with the new point.
    if (m_mouseDownAction == MovePoint) {
        if (event->modifiers() & Qt::ControlModifier)
            selectPromisedPointInActiveChannelAndDelete();
        else
            selectPromisedPointInActiveChannelAndMooveToPoint(q);
    }
    update();
    postValuesChanged();
}

void ZVCurvesView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = viewPoint(event->position());
    if (m_mousePressed_) {
        if (m_mouseDownAction == NoAction)
            return;
        m_controlPoint = p;
        if (m_mouseDownAction == MovePoint)
            moveSelectedPointInActiveChannelToPosition(p - QPointF(kMargin, kMargin));
        update();
        postValuesChanged();
        return;
    }
    const double W = width(), H = height();
    if (p.x() < 0 || p.y() < 0 || p.x() > W - 1 || p.y() > H - 1)
        return;
    const bool pseudoOutside = p.x() < kMargin || p.y() < kMargin || p.x() > W - 4 || p.y() > H - 4;
    updateCursorStateForInsidePoint(p - QPointF(kMargin, kMargin), pseudoOutside);
}

void ZVCurvesView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_mousePressed_ = false;
    m_mousePressed = false;
    // A point still out of the curve at this moment stays out.
    m_isTemporalyRemoved = false;
    m_temporalyRemovedIndex = -1;
    // A press that left the view kept its cursors; leaving is done now.
    if (!rect().contains(event->position().toPoint()))
        popOwnCursors(false);
    update();
}

void ZVCurvesView::enterEvent(QEnterEvent*)
{
    // Qt's stack brings the current cursor back when ours are popped, so it
    // is not pushed again.
    if (!m_mousePressed_)
        showCursor(mainViewCursor());
}

void ZVCurvesView::leaveEvent(QEvent*)
{
    if (!m_mousePressed_)
        popOwnCursors(false);
}

void ZVCurvesView::hideEvent(QHideEvent* event)
{
    // A palette closed under the pointer sends no leave.
    popOwnCursors(false);
    QWidget::hideEvent(event);
}

void ZVCurvesView::keyPressEvent(QKeyEvent* event)
{
    const std::optional<quint16> key = platform::KeyCodes::macKeyCodeForEvent(*event);
    if (key && (*key == platform::MacKey::Delete || *key == platform::MacKey::ForwardDelete)) {
        removeSelectedPoint();
        // Posted whether or not a point was removed.
        postValuesChanged();
        return;
    }
    // The window has every other key.
    event->ignore();
}

// The cursor stack.

bool ZVCurvesView::isOwnCursor(const QCursor* cursor) const
{
    return cursor && std::any_of(m_cursors.begin(), m_cursors.end(), [cursor](const QCursor& own) {
               return ZVCursorExtensions::isSameCursor(*cursor, own);
           });
}

void ZVCurvesView::showCursor(const QCursor& cursor)
{
    // setOverrideCursor pushes rather than replaces; without this test repeated mouse moves would
    // stack copies to be popped later.
    const QCursor* current = QGuiApplication::overrideCursor();
    if (current && ZVCursorExtensions::isSameCursor(*current, cursor))
        return;
    QGuiApplication::setOverrideCursor(cursor);
}

void ZVCurvesView::popOwnCursors(bool keepMain)
{
    // The top is read anew after each restore, which discards the cursor just looked at. The loop
    // stops at the first cursor that is not ours, or at an empty stack. With main, add and move
    // stacked, keepMain pops move and add and leaves main.
    for (const QCursor* current = QGuiApplication::overrideCursor(); isOwnCursor(current);
         current = QGuiApplication::overrideCursor()) {
        if (keepMain && ZVCursorExtensions::isSameCursor(*current, mainViewCursor()))
            return;
        QGuiApplication::restoreOverrideCursor();
    }
}
