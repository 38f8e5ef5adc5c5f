/*
 * Turns a press, its drag steps and the release into a new quadrilateral through two point sets:
 * set 1 holds the box at the press, set 2 the live box. The press picks a kind and seeds set 2, a
 * drag step lets the subclass reshape set 2 from the box at the press, and the release copies set
 * 2 back to set 1. The cursor code tests handles, inside and ring in the same order as the press,
 * without changing that state.
 */
#include "transform/ZVTransformOperationPerspectiveGroup.h"

#include "transform/ZVTransformController.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformTools.h"

#include "ci/Color.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVRendererFilters.h"
#include "window/ZVViewInterfaceController.h"

#include <cmath>

namespace {

using platform::Point;

constexpr double kFlat = 0.0001;

// The corners of each side band, with the band test's code: kinds 8 to 11.
constexpr struct {
    // a and b are the side's corners, c and d the opposite two. A row's kind is 8 plus its index
    // and must agree with sideOfKind: row 2 is kind 10, side 4–6.
    int a, b, c, d, code;
} kBands[] = {{0, 2, 4, 6, 1}, {2, 4, 6, 0, 3}, {4, 6, 0, 2, 5}, {6, 0, 2, 4, 7}};

} // namespace

QString ZVTransformOperationPerspectiveGroup::undoActionNameForPerspectiveGroupDragType(qint64) const
{
    return ZVLocalizedString("Transform");
}

// Kept from the press, this vector turns a later foot on the same line back into corner A. With A
// (0, 0), B (10, 0) and a press at (3, 5), the foot is (3, 0) and the answer (-3, 0); a drag to
// (7, 9) has its foot at (7, 0), so slideSide puts A at (4, 0).
Point ZVTransformOperationPerspectiveGroup::getPerspectiveGroupDistanceFromPoint(Point P, Point A, Point B)
{
    const Point F = perspective_geometry::footOnLine(P, A, B);
    return {A.x - F.x, A.y - F.y};
}

// The press.

bool ZVTransformOperationPerspectiveGroup::mouseDown(const ZVViewEvent& event)
{
    if (const std::optional<bool> answer = _beginPress(event))
        return *answer;
    _processMouseDownAtLocalPoint(localPointOfEvent(event), event.modifierFlags);
    // Set 2 must start equal to set 1: a release without a drag step copies it back, and a distort
    // corner drag reads it as its starting box.
    if (transformType() != kNoDrag)
        copyControlPointsFromType(1, 2);
    // Consumed even when nothing was grabbed.
    return true;
}

void ZVTransformOperationPerspectiveGroup::_processMouseDownAtLocalPoint(Point m, quint32)
{
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    const Points local = overlayPointsOfType(1, true);
    const platform::Rect bounds = boundsOfCornerPoints(local);
    if (bounds.size.width == 0 && bounds.size.height == 0)
        return;
    const Points T = copyControliPointsOfType(1);
    const auto recordSide = [&](int a, int b) {
        if (recordsSideDistance())
            m_perspectiveDistanceToA = getPerspectiveGroupDistanceFromPoint(basePointOf(m, false), T[a], T[b]);
    };
    // The higher place wins where squares overlap; side handles take presses
    // even where they are not drawn.
    for (int place = 7; place >= 0; --place) {
        if (!isMousePoint(m, local[place], true, true, false, true))
            continue;
        setTransformType(place);
        setMouseToControlPointOffset({m.x - local[place].x, m.y - local[place].y});
        if (place % 2 == 1) {
            const auto [a, b] = perspective_geometry::sideOfKind(place);
            recordSide(a, b);
        } else if (recordsSideDistance()) {
            // Both ends coincide here, so footOnLine takes its vertical case and the result is (0,
            // -y) of the base point. Corner drags do not read it; they find their side anew at
            // each step.
            m_perspectiveDistanceToA = getPerspectiveGroupDistanceFromPoint(basePointOf(m, false), {0, 0}, {0, 0});
        }
        return;
    }
    if (polygonContains(local, m)) {
        setTransformType(kWholeBoxDrag);
        return;
    }
    // A box without width or height has no ring: nothing is grabbed outside it.
    const std::optional<Points> ring = _enlargedOutline(local, false);
    if (!ring || !polygonContains(*ring, m))
        return;
    for (int i = 0; i < 4; ++i) {
        const auto& band = kBands[i];
        if (!___confirmResize(band.code, local[band.a], local[band.b], local[band.c], local[band.d], m))
            continue;
        setTransformType(8 + i);
        setMouseToControlPointOffset(tools.distanceOffsetFromPoint(m, local[band.a], local[band.b]));
        recordSide(band.a, band.b);
        return;
    }
}

// Drag steps.

bool ZVTransformOperationPerspectiveGroup::mouseDragged(const ZVViewEvent& event)
{
    if (const std::optional<bool> answer = _beginDrag(event))
        return *answer;
    const Point snapped =
        _snappedLocalDragPointForLocalPoint(localPointOfEvent(event), event.modifierFlags, kWholeBoxDrag);
    const bool changed = _processMouseDragAtLocalPoint(snapped, event.modifierFlags);
    // The box and the preview are repainted together.
    if (ZVTransformController* c = controller(); changed && c)
        c->updatePerspectiveTransformWithInfo({});
    if (ZVViewInterfaceController* chain = interfaceController())
        chain->displayInterfaceOverlay();
    return true;
}

bool ZVTransformOperationPerspectiveGroup::_processMouseDragAtLocalPoint(Point, quint32)
{
    ZV_ASSERT(false, "SUbclass is responsible for implementing this.");
    return false;
}

void ZVTransformOperationPerspectiveGroup::storeLiveBox(const Points& points)
{
    // A step with a NaN or infinite coordinate is dropped, and set 2 keeps the last finite box.
    if (finiteControlPoints(points))
        copyControlPoints(points, 2);
}

void ZVTransformOperationPerspectiveGroup::dragWholeBox(Point P, quint32 modifiers)
{
    const Point down = mouseDownPoint();
    const Point target = (modifiers & platform::ShiftKeyMask) ? _snapBy45DegreesPoint(P, down) : P;
    const double zoom = viewZoom();
    // Overlay distances become base distances through the zoom: at zoom 2, a drag from (100, 100)
    // to (130, 80) gives (15, -10), which the label shows as (15, 10). The move starts from set 1,
    // so steps do not add up.
    const Point delta{(target.x - down.x) / zoom, (target.y - down.y) / zoom};
    const Points box = perspective_geometry::moved(copyControliPointsOfType(1), delta);
    if (!finiteControlPoints(box))
        return;
    copyControlPoints(box, 2);
    // Down the screen is positive; a zero stays a positive zero.
    const double rx = std::round(float(delta.x)), ry = std::round(float(delta.y));
    // A delta of -0.3 rounds to -0.0, which adding 0.0 turns into 0.0; y is tested apart because
    // negating a plain zero would bring the minus sign back.
    m_infoLabelsDictionary = {{MoveOffsetPointKey, QPointF(rx + 0.0, ry != 0 ? -ry : 0.0)}};
    if (ZVTransformController* c = controller())
        c->updateInfoLabelWithInfo(m_infoLabelsDictionary);
}

// The release.

bool ZVTransformOperationPerspectiveGroup::mouseUp(const ZVViewEvent&)
{
    if (const std::optional<bool> answer = _beginRelease())
        return *answer;
    ZVTransformController* c = controller();
    const qint64 kind = transformType();
    setTransformType(kNoDrag);
    // Undo is registered while set 1 still holds the box at the press; copying set 2 over it first
    // would lose that box. The preview is refreshed last, from the committed points.
    if (c)
        c->registerUndoWithActionName(undoActionNameForPerspectiveGroupDragType(kind), false);
    copyControlPointsFromType(2, 1);
    if (c)
        c->updatePerspectiveTransformWithInfo({});
    return true;
}

// The cursor.

std::optional<QCursor> ZVTransformOperationPerspectiveGroup::_cursorForLocalPoint(Point m)
{
    // Nothing to say about a point off the overlay.
    if (const ZVViewInterfaceController* chain = interfaceController(); chain && chain->interfaceOverlayContentView()) {
        const QSize size = chain->_overlayWindowRect().size();
        if (m.x < 0 || m.y < 0 || m.x > size.width() || m.y > size.height())
            return std::nullopt;
    }
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    // During a drag set 1 still holds the old box, so the pointer is judged against set 2.
    const Points local = overlayPointsOfType(mouseIsDowned() ? 2 : 1, true);
    const platform::Rect bounds = boundsOfCornerPoints(local);
    if (bounds.size.width == 0 && bounds.size.height == 0)
        return std::nullopt;
    for (int place = 0; place < 8; ++place)
        if (platform::pointInRect(m, tools.rectForControlPoint(local[place], zvView(), false, true)))
            return TransformCursors::transformCursor_PerspectivePointer();
    Points raised = local;
    // In y-up coordinates this pulls the lower edge of an upright box in by one unit: with the
    // edge at y = 50, a pointer at 50.5 is no longer inside and falls through to the ring test.
    raised[0].y += 1, raised[6].y += 1;
    if (polygonContains(raised, m))
        return TransformCursors::transformCursor_Move();
    const std::optional<Points> ring = _enlargedOutline(local, true);
    if (!ring)
        return std::nullopt;
    if (polygonContains(*ring, m))
        return TransformCursors::transformCursor_PerspectivePointer();
    return QCursor(Qt::ArrowCursor);
}

// The transparent background.

ci::Image ZVTransformOperationPerspectiveGroup::generateTransparentCIImage(double width, double height)
{
    // The negated test also refuses NaN, which fails every comparison; infinity would pass it and
    // needs isfinite.
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return {};
    // A constant colour cropped to the size: the extent of a w × h bitmap
    // without its w × h × 4 bytes.
    const ci::Image clear = outputOfFilter("CIConstantColorGenerator", {{"inputColor", ci::Color::clear()}});
    return outputOfFilter("CICrop", {{"inputImage", clear}, {"inputRectangle", ci::Vector(0, 0, width, height)}});
}

void ZVTransformOperationPerspectiveGroup::initLayersTransformInfoWithLayers(const ZVLayerList& layers,
                                                                             platform::Rect box, bool rectIsFlipped,
                                                                             bool useCurrentSelection,
                                                                             const platform::Rect& rectForSelection)
{
    ZVTransformOperationInteractive::initLayersTransformInfoWithLayers(layers, box, rectIsFlipped,
                                                                       useCurrentSelection, rectForSelection);
    const double y = rectIsFlipped ? box.origin.y : flippedRect(box).origin.y;
    ci::Image image = generateTransparentCIImage(box.size.width, box.size.height);
    if (!image)
        return;
    const ci::Rect extent = image.extent();
    // The clear image starts at (0, 0), so a box at (40, 30) needs a shift by (40, 30) to lie
    // under its layers. An empty box returned earlier and adds no background to the information.
    if (extent.origin.x != box.origin.x || extent.origin.y != y)
        image = outputOfFilter("CIAffineTransform",
                               {{"inputImage", image},
                                {"inputTransform", ci::AffineTransform::translation(box.origin.x - extent.origin.x,
                                                                                    y - extent.origin.y)}});
    if (image)
        transformInfo().insert(TransparentBackgroundImageKey, QVariant::fromValue(image));
}
