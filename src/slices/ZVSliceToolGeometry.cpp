// The slice tool's drag geometry: which knob lies under the pointer, and what
// one drag step does in each mode: the rubber band of a new slice, the move
// of the selected slices and the resize of one slice by a knob, each with its
// live label. Every step starts again from the mouse-down state, so the same
// pointer sent twice gives the same result.

#include "slices/ZVSliceTool.h"

#include "platform/LocalizedString.h"
#include "render/ZVView.h"
#include "slices/ZVSliceOverlayView.h"
#include "slices/ZVSlicesController.h"
#include "tools/ZVCursors.h"
#include "transform/ZVCropTool.h"

#include <cmath>
#include <numbers>

namespace {

// Nearest whole number in single precision, halves away from zero.
double roundSingle(double v) { return std::round(float(v)); }

// The label of a rectangle's size in whole image pixels.
QString sizeLabel(const platform::Rect& rect)
{
    // At zoom 1 the edges are rounded, not the size, so x from 10.4 to 20.6 reads as 10 to 21 and
    // W: 11. A side that rounds to zero reads as 1 px.
    const platform::Rect pixels = ZVSliceTool::sliceRectFromProposedRect(rect, 1);
    return QString::asprintf(ZVLocalizedString("W: %d px, H: %d px").toUtf8().constData(),
                             int(std::lround(pixels.size.width)), int(std::lround(pixels.size.height)));
}

// The offset (dx, dy) turned to the nearest multiple of 45 degrees; `pointerY`
// and `startY` tell up from down.
void constrainTo45Degrees(double& dx, double& dy, double pointerY, double startY)
{
    // The offset must not be (0, 0), since 0 / 0 has no angle; dragMove tests for that first. A dy
    // of 0 alone is fine: the quotient is infinite and atan gives 90 degrees either way. The slope
    // is the same for opposite directions, so the half turn below tells them apart. For (10, 10)
    // upwards: -45 + 270 + 180 = 405, then 45.
    double a = std::atan(dx / dy) * (-180 / std::numbers::pi) + 270;
    if (pointerY >= startY)
        a += 180;
    for (int i = 0; i < 2 && a >= 360; ++i)
        a -= 360;
    // Half a sector is added so that cutting down to a multiple of 45 picks the nearest one: 45
    // becomes 67.5, rounds to 68, and 68 - 23 gives 45 again.
    a += 22.5;
    const long n = std::lround(a);
    // The last remainder folds the top of the circle back to 0: an angle of 354.3 becomes 377, is
    // cut to 360 and counts as sector 0, a level drag.
    const long sector = (n - n % 45) % 360;
    if (sector == 0 || sector == 180) {
        dy = 0;
    } else if (sector == 90 || sector == 270) {
        dx = 0;
    } else {
        // On a diagonal the longer side is cut to the whole part of the shorter one and keeps its
        // sign: (10, -7) becomes (7, -7).
        const double magnitudeX = std::trunc(std::abs(dx)), magnitudeY = std::trunc(std::abs(dy));
        if (magnitudeX > magnitudeY)
            dx = dx >= 0 ? magnitudeY : -magnitudeY;
        else
            dy = dy >= 0 ? magnitudeX : -magnitudeX;
    }
}

} // namespace

// Knobs.

bool ZVSliceTool::canResizeSlice(const Slice& slice, platform::Point viewPoint, const ZVView& view, QCursor* cursor,
                                 qint32* knob) const
{
    if (!slice)
        return false;
    const float z = view.zoom();
    const platform::Rect& r = slice->rect;
    const double xz = r.origin.x * z, yz = r.origin.y * z;
    const double X = roundSingle(xz), Y = roundSingle(yz);
    const double W = (r.origin.x + r.size.width) * z - xz, H = (r.origin.y + r.size.height) * z - yz;
    // Slice rectangles count y down from the top and view points count it up from the bottom, so
    // the pointer is flipped before it is compared.
    const platform::Point q{viewPoint.x, view.frame().size.height - viewPoint.y};
    // The first hit wins, so the order matters: the edge strips run the full length of their edge
    // and overlap the corner squares, and would hide part of them if they came first. On a slice
    // narrower than the squares the left corner wins over the right one.
    const struct {
        qint32 knob;
        platform::Rect area;
        const QCursor& cursor;
    } knobs[] = {
        {TopLeftKnob, {X - 3, Y - 3, 7, 7}, ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()},
        {TopRightKnob, {X + W - 3, Y - 3, 7, 7}, ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()},
        {BottomLeftKnob, {X - 3, Y + H - 3, 7, 7}, ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()},
        {BottomRightKnob, {X + W - 3, Y + H - 3, 7, 7}, ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()},
        {TopKnob, {X, Y - 3, W, 7}, ZVCursorExtensions::zanvoraResizeVerticalCursor()},
        {BottomKnob, {X, Y + H - 3, W, 7}, ZVCursorExtensions::zanvoraResizeVerticalCursor()},
        {LeftKnob, {X - 3, Y, 7, H}, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
        {RightKnob, {X + W - 3, Y, 7, H}, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
    };
    for (const auto& k : knobs) {
        const platform::Rect& a = k.area;
        // Areas include their low edge and leave out the high one: with X at 100, the left corner
        // squares take pointer positions from 97 up to, but not including, 104.
        if (a.origin.x <= q.x && q.x < platform::maxX(a) && a.origin.y <= q.y && q.y < platform::maxY(a)) {
            // Both outputs are optional, and on a miss neither is written.
            if (cursor)
                *cursor = k.cursor;
            if (knob)
                *knob = k.knob;
            return true;
        }
    }
    return false;
}

ZVSliceTool::Slice ZVSliceTool::canResizeSelectedSlicesAtViewPoint(platform::Point viewPoint, const ZVView& view,
                                                                   qint32* knob) const
{
    ZVSlicesController* controller = slicesControllerOf(view);
    if (!controller)
        return nullptr;
    const SliceList& selected = controller->selectedSlices();
    // Searched from the end of the selection, so where knobs of two selected slices overlap, the
    // one selected last is resized.
    for (auto slice = selected.rbegin(); slice != selected.rend(); ++slice)
        if (canResizeSlice(*slice, viewPoint, view, nullptr, knob))
            return *slice;
    return nullptr;
}

platform::Rect ZVSliceTool::sliceRectFromProposedRect(const platform::Rect& r, float zoom)
{
    // Rounded to whole image pixels first and to view pixels after scaling, so the band sits on
    // pixel edges: at zoom 1.5, 20.6 becomes 21, then 31.5, then 32.
    const auto toView = [zoom](double v) { return roundSingle(roundSingle(v) * zoom); };
    const double X0 = toView(r.origin.x), X1 = toView(platform::maxX(r));
    const double Y0 = toView(r.origin.y), Y1 = toView(platform::maxY(r));
    platform::Rect result = ZVCropTool::_rectBetweenPoint({X0, Y1}, {X1, Y0});
    // A side with no extent is still drawn as about one image pixel, and as at least one view
    // pixel at small zooms: 3 at zoom 3, 1 at zoom 0.1. The width grows to the right, while the
    // height grows towards smaller y.
    const double side = std::ceil(zoom);
    if (result.size.width == 0)
        result.size.width = side;
    if (result.size.height == 0) {
        result.size.height = side;
        result.origin.y -= side;
    }
    return result;
}

platform::Rect ZVSliceTool::constrainRect(const platform::Rect& r, const ZVView& view)
{
    const platform::Size image = view.baseSize();
    // A rectangle that merely touches an image edge counts as outside. Past this test the clipped
    // size can't be negative. In a 100 x 80 image, {90, -5, 30, 20} becomes {90, 0, 10, 15}.
    if (platform::maxX(r) <= 0 || image.width <= r.origin.x || platform::maxY(r) <= 0 || image.height <= r.origin.y)
        return platform::zeroRect;
    const double x0 = std::max(r.origin.x, 0.0), y0 = std::max(r.origin.y, 0.0);
    return {x0, y0, std::min(platform::maxX(r), image.width) - x0, std::min(platform::maxY(r), image.height) - y0};
}

// A drag step.

void ZVSliceTool::mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    ZVSlicesController* controller = slicesControllerOf(view);
    if (!controller)
        return;
    // These two modes write to the controller's slices at each step. A new slice is only a band on
    // the overlay until the drag ends, so the controller isn't told.
    if (m_mode == MoveMode || m_mode == ResizeMode)
        controller->previewWillBeginRealTimeOperation();
    switch (m_mode) {
    case NewSliceMode:
        dragNewSlice(point, modifiers, view);
        break;
    case MoveMode:
        dragMove(point, event.modifierFlags | modifiers, view, *controller);
        break;
    case ResizeMode:
        dragResize(point, modifiers, view, *controller);
        break;
    default:
        break;
    }
}

void ZVSliceTool::dragNewSlice(platform::Point point, quint32 modifiers, ZVView& view)
{
    // In this mode m_startPoint is in image coordinates, like c. dragMove and dragResize use the
    // same field in view coordinates and divide by the zoom.
    const platform::Point s = m_startPoint;
    const platform::Point c = view.unroundedBasePointFromPoint(snappedUnroundedPointFromPoint(point, view));
    const bool shift = modifiers & ZVModifiers::shift, option = modifiers & ZVModifiers::option;
    platform::Rect r = ZVCropTool::_rectBetweenPoint(s, c);
    if (!shift && !option) {
        r = constrainRect(r, view);
    } else {
        // With a modifier held the band is rounded but not clipped, so it may reach beyond the
        // image.
        r = {roundSingle(r.origin.x), roundSingle(r.origin.y), roundSingle(r.size.width), roundSingle(r.size.height)};
        if (shift) {
            const double side = std::min(float(r.size.width), float(r.size.height));
            if (option) {
                // Shift and Option together give a square centred on the start point.
                r = {s.x - side, s.y - side, 2 * side, 2 * side};
            } else {
                // The square keeps one corner on the start point and opens towards the pointer.
                // From (50, 50) to (80, 30) the shorter side is 20, which gives {50, 30, 20, 20}.
                r = {s.x > c.x ? s.x - side : s.x, c.y > s.y ? s.y : s.y - side, side, side};
            }
        } else {
            // Option alone makes the start point the centre: from (50, 50) to (80, 40) the 30 x 10
            // band becomes {20, 40, 60, 20}.
            r = {s.x - r.size.width, s.y - r.size.height, double(float(2 * r.size.width)),
                 double(float(2 * r.size.height))};
        }
    }
    if (m_overlayView)
        m_overlayView->setSliceRect(sliceRectFromProposedRect(r, view.zoom()));
    // Kept in image coordinates; just the overlay gets the scaled rectangle.
    m_lastSliceRect = r;
    showLabel(sizeLabel(r), point, view, {20, 20});
}

void ZVSliceTool::dragMove(platform::Point point, quint32 modifiers, ZVView& view, ZVSlicesController& controller)
{
    if (m_slicesOnMouseDownArray.empty() || !m_sliceOnMouseDown)
        return;
    const float z = view.zoom();
    const platform::Rect clickedOnMouseDown = m_slicesRectsOnMouseDownDictionary.value(m_sliceOnMouseDown->uniqueID);
    const platform::Point o = clickedOnMouseDown.origin;
    const platform::Point s = m_startPoint;
    double dx = point.x - s.x, dy = point.y - s.y;
    // A pointer still on the start point moves nothing: the constraint only
    // turns an offset.
    if ((modifiers & ZVModifiers::shift) && point != s)
        constrainTo45Degrees(dx, dy, point.y, s.y);
    // The vertical offset is subtracted because the two y axes run opposite ways: at zoom 2 a drag
    // of (30, 10) moves the slice by 15 and -5.
    const platform::Rect proposed{o.x + roundSingle(dx / z), o.y - roundSingle(dy / z), clickedOnMouseDown.size.width,
                                  clickedOnMouseDown.size.height};
    std::vector<qint32> ignored;
    // The slices being dragged are left out of snapping, or the group would catch on its own
    // members.
    for (const Slice& slice : m_slicesOnMouseDownArray)
        ignored.push_back(slice->uniqueID);
    const platform::Rect snapped = view.snappedRectIgnoreSlices(proposed, ignored);
    // The clicked slice alone is snapped, and the offset it ends up with is given to the whole
    // group, so the slices keep their distances.
    const platform::Point d{snapped.origin.x - o.x, snapped.origin.y - o.y};

    QString format = ZVLocalizedString("%CX: %d px, %CY: %d px");
    // The mark must be replaced before asprintf runs, which would read %C as a conversion of its
    // own. It becomes the Greek capital delta.
    format.replace(QStringLiteral("%C"), QString(QChar(0x0394)));
    showLabel(QString::asprintf(format.toUtf8().constData(), int(std::lround(d.x)), int(std::lround(d.y))), point, view,
              {10, 10});

    for (const Slice& slice : m_slicesOnMouseDownArray) {
        // moveSlice writes into the shared record, so adding the offset to slice->rect instead
        // would pile it up: 5 px sent twice would move the slice by 10.
        const platform::Point from = m_slicesRectsOnMouseDownDictionary.value(slice->uniqueID, slice->rect).origin;
        controller.moveSlice(slice, {from.x + d.x, from.y + d.y});
    }
}

void ZVSliceTool::dragResize(platform::Point point, quint32 modifiers, ZVView& view, ZVSlicesController& controller)
{
    if (!m_sliceOnMouseDown)
        return;
    const float z = view.zoom();
    const platform::Point s = m_startPoint;
    const platform::Rect r0 = m_sliceRectOnMouseDown;
    const double x = r0.origin.x, y = r0.origin.y, w = r0.size.width, h = r0.size.height;
    // Start minus pointer, so DX is subtracted and DY added below. At zoom 2, from (100, 100) to
    // (120, 90), DX is -10 and DY is 5: the edge goes 10 right and 5 down.
    const double DX = roundSingle((s.x - point.x) / z), DY = roundSingle((s.y - point.y) / z);
    const qint32 grabbedID = m_sliceOnMouseDown->uniqueID;
    // Onto guides, grid, layers and other slices, and the slice's own edges as they were.
    const auto snap = [&](platform::Point p) {
        return view.snappedRectIgnoreSlice({p, {0, 0}}, grabbedID, r0).origin;
    };
    // The origin stays put, so a side that is too small grows right or down.
    const auto atLeastOne = [](platform::Rect r, bool width, bool height) {
        if (width && r.size.width < 1)
            r.size.width = 1;
        if (height && r.size.height < 1)
            r.size.height = 1;
        return r;
    };
    platform::Rect result = r0;
    switch (m_resizeKnob) {
    case LeftKnob: {
        // Only x of the snapped corner counts, and the right edge holds still: with x 10 and w 40,
        // a left of 25 gives width 25. Dragged past the right edge, the width handed to fixedRect
        // is negative.
        const double left = snap({x - DX, y}).x;
        result = atLeastOne(ZVCropTool::fixedRect({left, y, x + w - left, h}), true, false);
        break;
    }
    case RightKnob: {
        const double width = double(float(snap({x + w - DX, y}).x)) - x;
        result = atLeastOne(ZVCropTool::fixedRect({x, y, width, h}), true, false);
        break;
    }
    case TopKnob: {
        const double top = snap({x, y + DY}).y;
        result = atLeastOne(ZVCropTool::fixedRect({x, top, w, y + h - top}), false, true);
        break;
    }
    case BottomKnob: {
        const double height = double(float(snap({x, y + h + DY}).y)) - y;
        result = atLeastOne(ZVCropTool::fixedRect({x, y, w, height}), false, true);
        break;
    }
    case TopLeftKnob:
    case TopRightKnob:
    case BottomLeftKnob:
    case BottomRightKnob: {
        const bool left = m_resizeKnob == TopLeftKnob || m_resizeKnob == BottomLeftKnob;
        const bool top = m_resizeKnob == TopLeftKnob || m_resizeKnob == TopRightKnob;
        // The dragged corner; A is the opposite one, which stays in place.
        const platform::Point moving{(left ? x : x + w) - DX, (top ? y : y + h) + DY};
        const platform::Point A{left ? x + w : x, top ? y + h : y};
        const platform::Point C = snap(moving);
        platform::Rect r;
        if (modifiers & ZVModifiers::shift) {
            const platform::Rect R = ZVCropTool::fitRect(ZVCropTool::_rectBetweenPoint(C, A), float(w / h));
            // Only the size of the fitted rectangle is used. The corner is laid out again from A
            // on the pointer's side, so A doesn't drift: with A (50, 50), C up and left of it and
            // a fitted size of 30 x 15, the corner is (20, 35).
            const platform::Point corner{C.x < A.x ? A.x - R.size.width : A.x + R.size.width,
                                         C.y < A.y ? A.y - R.size.height : A.y + R.size.height};
            r = ZVCropTool::_rectBetweenPoint(corner, A);
        } else {
            r = ZVCropTool::_rectBetweenPoint(C, A);
        }
        result = atLeastOne(ZVCropTool::fixedRect(r), true, true);
        break;
    }
    default:
        break;
    }
    showLabel(sizeLabel(result), point, view, {10, 10});
    // setRect rounds the rectangle and drops the cached grid, but registers no undo step.
    controller.setRect(result, m_sliceOnMouseDown);
}
