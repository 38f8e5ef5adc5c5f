/*
 * Supplies the handle images, geometry and cursors of the transform boxes. Images are loaded at
 * first request and kept in the shared instance, which sharedInstance() creates and exists()
 * merely looks for. A cursor is chosen in one chain: a vector becomes a bearing, the bearing is
 * folded into one turn and reduced to one of eight sectors, and the sector indexes a table of
 * cursor functions. The geometry methods are const and leave the cached images alone.
 */
#include "transform/ZVTransformTools.h"

#include "transform/ZVTransformCursors.h"

#include "controls/UmbraImages.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "window/ZVViewInterfaceController.h"

#include <cmath>
#include <numbers>

namespace {

ZVTransformTools* instance = nullptr;

// A private copy of a named image.
QImage copyOf(const char* name)
{
    registerTransformImages();
    return UmbraImages::imageNamed(QString::fromLatin1(name)).copy();
}

// Into [0, 360) by whole turns.
double normalizedDegrees(double degrees)
{
    // fmod of an infinity is NaN, which would fail every comparison in sectorOf(), so such input
    // counts as straight up.
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign of its input: -390 gives -30, which the next step lifts to 330.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which must wrap to 0.
    return a >= 360 ? 0 : a;
}

// 0 straight up (0–15 and 345 and above), 1 the up-right diagonal, … 7 up-left.
int sectorOf(double degrees)
{
    const double a = normalizedDegrees(degrees);
    static const double straightCentres[] = {90, 180, 270};
    if (a <= 15 || a >= 345)
        return 0;
    // The centres ascend, so the first match decides: 100 lies within 15 of 90 and gives 2; 120
    // misses 90 but is below 165 and gives 3; 300 passes all three and falls through to 7.
    for (int i = 0; i < 3; ++i) {
        const double c = straightCentres[i];
        if (a >= c - 15 && a <= c + 15)
            return 2 * (i + 1);
        if (a < c - 15)
            return 2 * i + 1;
    }
    return 7;
}

// Crossing-number test, with points on the edges counting as inside.
bool insideClosedQuad(platform::Point p, const platform::Point q[4])
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const platform::Point a = q[i], b = q[j];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
            p.y <= std::max(a.y, b.y))
            return true;
        // The first condition holds only when the edge's ends lie on different sides of p.y, so
        // the division never meets a zero height.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

} // namespace

ZVTransformTools& ZVTransformTools::sharedInstance()
{
    if (!instance)
        instance = new ZVTransformTools; // never released
    return *instance;
}

bool ZVTransformTools::exists() { return instance != nullptr; }

QImage ZVTransformTools::draw_image_controlPoint_inactive()
{
    // A null image means not loaded yet, so a lookup that yields null is tried again at the next
    // call.
    if (_inactiveControlPoint.isNull())
        _inactiveControlPoint = copyOf("transbox");
    return _inactiveControlPoint;
}

QImage ZVTransformTools::draw_image_controlPoint_active()
{
    if (_activeControlPoint.isNull())
        _activeControlPoint = copyOf("transbox");
    return _activeControlPoint;
}

QImage ZVTransformTools::draw_image_controlPoint_center()
{
    if (_centerControlPoint.isNull())
        _centerControlPoint = copyOf("CenterPoint");
    return _centerControlPoint;
}

platform::Rect ZVTransformTools::rectForControlPoint(platform::Point point, const ZVView* view, bool pointInZVView,
                                                     bool) const
{
    if (pointInZVView) {
        const auto* controller =
            view ? dynamic_cast<const ZVViewInterfaceController*>(view->viewInterfaceController()) : nullptr;
        // Without such a controller the point is logged and used unconverted.
        if (controller)
            point = controller->getOverlayViewPointFromBaseZVViewPoint(point, true);
        else
            ZV_LOG(QStringLiteral("A handle in image coordinates without a view interface controller"));
    }
    return {point.x - 11, point.y - 11, 22, 22};
}

bool ZVTransformTools::centerPointShouldBeDrawnAccordingToTheControlPoints(
    const std::array<platform::Point, 9>& points) const
{
    // When both sides meeting at corner 0 are at least 50 long, the mark shows wherever the centre
    // lies.
    if (distanceFromPoint(points[0], points[2]) >= 50 && distanceFromPoint(points[0], points[6]) >= 50)
        return true;
    const platform::Point corners[4] = {points[0], points[2], points[4], points[6]};
    // On a smaller box, two coinciding corners hide the mark; otherwise it shows only when the
    // centre is strictly outside the quad.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (corners[i] == corners[j])
                return false;
    return !insideClosedQuad(points[8], corners);
}

double ZVTransformTools::distanceFromPoint(platform::Point a, platform::Point b) const
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double ZVTransformTools::degreeForZeroCenterPoint(platform::Point v) const
{
    // Passing x before y measures clockwise from up: (1, 0) gives 90 and (-1, 0) gives -90, then
    // 270.
    double degrees = std::atan2(v.x, v.y) * 180 / std::numbers::pi;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

platform::Point ZVTransformTools::distanceOffsetFromPoint(platform::Point p, platform::Point a, platform::Point b) const
{
    if (p == a || p == b)
        return {0, 0};
    platform::Point foot;
    // Near-vertical and near-horizontal lines are handled apart because m or 1 / m would blow up.
    if (std::abs(a.x - b.x) < 0.0001) {
        foot = {a.x, p.y};
    } else if (std::abs(a.y - b.y) < 0.0001) {
        foot = {p.x, a.y};
    } else {
        const double m = (b.y - a.y) / (b.x - a.x);
        const double c = a.y - m * a.x;
        // With a (0, 0), b (2, 2) and p (2, 0), m is 1 and c is 0, so the foot is (1, 1) and the
        // offset (1, -1).
        foot.x = (p.y + p.x / m - c) / (m + 1 / m);
        foot.y = c + m * foot.x;
    }
    return {p.x - foot.x, p.y - foot.y};
}

const QCursor& ZVTransformTools::_cursor_rotate_forDegreeAngle(double degrees) const
{
    using C = TransformCursors;
    // The order must follow sectorOf(), whose result is the index.
    static const QCursor& (*const cursors[8])() = {
        C::transformCursor_Rotate_000, C::transformCursor_Rotate_045, C::transformCursor_Rotate_090,
        C::transformCursor_Rotate_135, C::transformCursor_Rotate_180, C::transformCursor_Rotate_225,
        C::transformCursor_Rotate_270, C::transformCursor_Rotate_315};
    return cursors[sectorOf(degrees)]();
}

const QCursor& ZVTransformTools::_cursor_resize_forDegreeAngle(double degrees) const
{
    using C = TransformCursors;
    static const QCursor& (*const cursors[8])() = {
        C::transformCursor_Resize_MT, C::transformCursor_Resize_RT, C::transformCursor_Resize_RM,
        C::transformCursor_Resize_RB, C::transformCursor_Resize_MB, C::transformCursor_Resize_LB,
        C::transformCursor_Resize_LM, C::transformCursor_Resize_LT};
    return cursors[sectorOf(degrees)]();
}

const QCursor& ZVTransformTools::_cursor_rotate_forZeroedPoint(platform::Point vector) const
{
    return _cursor_rotate_forDegreeAngle(degreeForZeroCenterPoint(vector));
}
