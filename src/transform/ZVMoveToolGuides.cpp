// ZVMoveTool: guides under the pointer, their drag, turn and removal, and
// the undo of both.

#include "transform/ZVMoveTool.h"

#include "app/ZVPreferencesController.h"
#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVInfoLabelsController.h"
#include "document/ZVDocument.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "window/ZVRulerView.h"

#include <cmath>

namespace {

// A guide without an orientation entry reads as 0 here, so it counts as horizontal.
bool isVertical(const QVariantMap& guide) { return guide.value(ZVMoveTool::guideOrientationKey).toLongLong() != 0; }

// Null when the view has no window controller or its document is not a ZVDocument; callers must
// test the result.
ZVDocument* documentOfView(const ZVView& view)
{
    ZVViewWindowController* controller = view.windowController();
    return controller ? dynamic_cast<ZVDocument*>(controller->document()) : nullptr;
}

// The view point in the clip view's coordinates, and whether the clip view
// shows it; without a clip view the canvas's own bounds stand for it.
bool isInsideVisibleCanvasArea(const ZVView& view, platform::Point viewPoint)
{
    // The clip view's bounds are in its own coordinates, so the point is first shifted by the
    // canvas's frame origin: with the frame at (-100, 40), view point (120, 10) is tested as (20,
    // 50).
    if (const ZVViewClipView* clip = view.clipView()) {
        const platform::Rect frame = view.frame();
        return platform::pointInRect({viewPoint.x + frame.origin.x, viewPoint.y + frame.origin.y}, clip->bounds());
    }
    return platform::pointInRect(viewPoint, view.bounds());
}

void redisplayGuidesOfView(ZVView& view)
{
    if (ZVViewClipView* clip = view.clipView())
        clip->setNeedsDisplay();
    // The canvas draws the guides over the image too.
    view.setNeedsDisplay();
}

void redisplayGuidesOfDocument(ZVDocument* document)
{
    // An undo runs without a view at hand, so the canvas is reached through the document's main
    // window; if either is gone nothing is redrawn.
    ZVDocumentWindowController* controller = document->mainWindowController();
    if (ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr) {
        view->setClipViewNeedsDisplay();
        view->setNeedsDisplay();
    }
}

// The flag names the ruler's own direction, not the guide's: the horizontal ruler measures x and
// so serves vertical guides. Null without a clip view or when the ruler is of another type.
ZVRulerView* rulerOfView(const ZVView& view, bool horizontal)
{
    ZVViewClipView* clip = view.clipView();
    ZVViewRuler* ruler = clip ? (horizontal ? clip->horizontalRuler() : clip->verticalRuler()) : nullptr;
    return dynamic_cast<ZVRulerView*>(ruler);
}

} // namespace

// Guides are tried in list order and the first one in reach wins. Locked or hidden guides are
// never hit, which also switches off their cursor, menu and first-mouse handling, since those all
// ask here. The output is written only on a hit.
bool ZVMoveTool::isGuideUnderPoint(platform::Point point, const ZVView& view, QVariantMap* guide) const
{
    const ZVViewDocument* document = view.viewDocument();
    if (!document || document->rulersDictionaryValueForKey(QStringLiteral("ZVGuidesLockedKey")).toBool()
        || document->rulersDictionaryValueForKey(QStringLiteral("ZVGuidesHiddenKey")).toBool())
        return false;
    const float zoom = view.zoom();
    for (const QVariant& entry : document->guides()) {
        const QVariantMap candidate = entry.toMap();
        // Positions are stored in unzoomed pixels while the pointer is in zoomed view pixels, so
        // the guide is scaled before they are compared.
        const float p = candidate.value(guidePositionKey).toFloat() * zoom;
        const bool vertical = isVertical(candidate);
        // A vertical line is drawn on the rounded column, a horizontal one
        // on the row above its floor, counted from the top.
        const float c = vertical ? std::round(p) : std::floor(p);
        const double at = vertical ? point.x : point.y;
        // The band is five view pixels wide at any zoom: a vertical guide at 100 with zoom 1.5 has
        // c = 150 and is hit from 148 up to, but not including, 153.
        if (c - 2 <= at && at < c + 3) {
            if (guide)
                *guide = candidate;
            return true;
        }
    }
    return false;
}

bool ZVMoveTool::isGuideUnderEvent(const ZVViewEvent& event, QVariantMap* guide) const
{
    const ZVView* view = currentMainView();
    if (!view)
        return false;
    const platform::Point point = event.locationInView;
    // The event's y grows upward, the hit test's downward: in a view 600 high, y 450 becomes 150.
    return isGuideUnderPoint({point.x, view->frame().size.height - point.y}, *view, guide);
}

bool ZVMoveTool::acceptsFirstMouse(const ZVViewEvent& event) { return isGuideUnderEvent(event); }

bool ZVMoveTool::wantsCanvasContextualMenuForEvent(const ZVViewEvent& event) { return isGuideUnderEvent(event); }

// Guides are plain values, so a change replaces the record in a copy of the list and writes the
// whole list back; other keys of the record are kept. Callers must go on with the returned map,
// because the one passed in may no longer match an entry. If the guide is not in the list, nothing
// is written.
QVariantMap ZVMoveTool::setGuideValues(ZVDocument& document, const QVariantMap& guide, const QVariant& orientation,
                                       const QVariant& position)
{
    QVariantMap changed = guide;
    changed.insert(guideOrientationKey, orientation);
    changed.insert(guidePositionKey, position);
    const qsizetype index = document.indexOfGuide(guide);
    if (index < 0)
        return changed;
    QVariantList list = document.guides();
    list[index] = changed;
    document.setRulersValue(list, QStringLiteral("ZVGuidesArrayKey"));
    return changed;
}

// The drag.

void ZVMoveTool::guidesMouseDownAt(platform::Point, quint32, const ZVViewEvent& event, ZVView&,
                                   const QVariantMap& guide)
{
    // This type turns autoscroll off and lets cursorForState show the guide cursors during the
    // press.
    m_actionType = MoveGuide;
    GuidesActionContext& context = g_guidesActionContext;
    context.shouldRemoveGuide = false;
    context.guideToBeMoved = guide;
    context.guideToBeMovedCopy = {{guideOrientationKey, guide.value(guideOrientationKey)},
                                  {guidePositionKey, guide.value(guidePositionKey)}};
    // The preferences open on a double click; the drag goes on.
    if (event.clickCount >= 2)
        ZVPreferencesController::sharedInstance().showRulersPreferences();
}

void ZVMoveTool::guidesMouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    GuidesActionContext& context = g_guidesActionContext;
    ZVDocument* document = documentOfView(view);
    if (!document || context.guideToBeMoved.isEmpty())
        return;
    const float zoom = view.zoom();
    const float x = float(point.x);
    const float y = float(point.y);
    // Back to whole unzoomed pixels: x 151 at zoom 2 gives 75.5, which rounds to 76.
    const float bx = std::round(x / zoom);
    const float by = std::round(y / zoom);

    // Option turns the guide while it is held.
    const bool wasVertical = isVertical(context.guideToBeMovedCopy);
    // The turn is relative to the orientation at the press. Taken from the current one, it would
    // flip the guide again at each drag step while Option is down; this way letting go of Option
    // also turns it back.
    const QVariant orientation = (modifiers & ZVModifiers::option)
                                     ? QVariant(qint64(wasVertical ? 0 : 1))
                                     : context.guideToBeMovedCopy.value(guideOrientationKey);
    context.guideToBeMoved = setGuideValues(*document, context.guideToBeMoved, orientation,
                                            context.guideToBeMoved.value(guidePositionKey));
    const platform::Rect old = view.guideRectFromGuideDict(context.guideToBeMoved);

    const platform::Size size = view.baseSize();
    const platform::Point offset = document->rulersOffset();
    const bool shift = modifiers & ZVModifiers::shift;
    // Read after the turn is stored, so a guide that has just turned follows the pointer's other
    // axis in the same step.
    const bool vertical = isVertical(context.guideToBeMoved);
    float position = 0;
    if (vertical) {
        if (shift) {
            const ZVRulerView* ruler = rulerOfView(view, true);
            const float s = ruler ? ruler->markSpace() : 1.0f;
            const float q = float(offset.x) * zoom;
            // The pointer is moved to the ruler's origin, rounded to the nearest mark and moved
            // back. With zoom 2, offset 10 (q = 20), marks 50 apart and x = 133: 113 / 50 rounds
            // to 2, 2 * 50 + 20 = 120, and 120 / 2 puts the guide at 60.
            position = std::round((std::round((x - q) / s) * s + q) / zoom);
        } else {
            // The guide goes to the snapping as a rectangle of no width and full canvas height;
            // the origin that comes back is its new position.
            position = float(view.snappedRect({double(bx), 0, 0, size.height}, nullptr, false, true).origin.x);
        }
    } else {
        if (shift) {
            const ZVRulerView* ruler = rulerOfView(view, false);
            const float s = ruler ? ruler->markSpace() : 1.0f;
            const float q = float(offset.y) * zoom;
            // Horizontal guides count from the top, the pointer from the bottom, hence the flip.
            // The vertical offset also enters with the opposite sign to the horizontal one: added
            // before rounding, taken off after it. With height 600, y = 437, zoom 1, offset 0 and
            // marks 50 apart, t = 163 rounds to mark 150 and the position is 149.
            const float t = float(view.frame().size.height) - y;
            position = std::round((std::round((t + q) / s) * s - q - 1) / zoom);
        } else {
            const platform::Rect line{0, size.height - double(by), size.width, 0};
            position = float(view.snappedRect(line, nullptr, false, true).origin.y);
        }
    }
    context.guideToBeMoved = setGuideValues(*document, context.guideToBeMoved, orientation, position);

    // The label reads in the rulers' own origin.
    const int rounded = int(std::round(position));
    // The signs match the Shift steps above: with an offset of 20 on both axes, position 120 reads
    // 100 for a vertical guide and 140 for a horizontal one.
    const int shown = vertical ? rounded - int(offset.x) : rounded + int(offset.y);
    const QString label = QString::asprintf(qPrintable(ZVLocalizedString("%d px")), shown);
    const QPointF screen = view.mapToGlobal(view.widgetPointFromViewPoint(point));
    ZVInfoLabelsController::sharedInstance()->showLabelAtScreenPoint(screen, label, {10, 10}, false, 0, false);

    // Covers the line both before and after this step's move, one pixel larger on each side, so
    // the former place is repainted too.
    const platform::Rect changed =
        platform::insetRect(platform::unionRect(old, view.guideRectFromGuideDict(context.guideToBeMoved)), -1, -1);
    if (ZVViewClipView* clip = view.clipView())
        clip->setNeedsDisplay();
    const platform::Rect frame = view.frame();
    view.setNeedsDisplayInRect({changed.origin.x - frame.origin.x, changed.origin.y - frame.origin.y,
                                changed.size.width, changed.size.height});

    const bool wasRemoving = context.shouldRemoveGuide;
    // Checked at each step, so dragging the guide back onto the canvas cancels the removal. The
    // cursor depends on this flag and is refreshed only when it changes.
    context.shouldRemoveGuide = !isInsideVisibleCanvasArea(view, event.locationInView);
    if (context.shouldRemoveGuide != wasRemoving)
        view.updateCursor();
}

void ZVMoveTool::guidesMouseUpAt(platform::Point, quint32, const ZVViewEvent& event, ZVView& view)
{
    GuidesActionContext& context = g_guidesActionContext;
    ZVDocument* document = documentOfView(view);
    platform::UndoManager* undo = document ? document->undoManager() : nullptr;
    if (document && !context.guideToBeMoved.isEmpty()) {
        // The release point decides, not the flag left by the last drag step, which serves the
        // cursor.
        if (!isInsideVisibleCanvasArea(view, event.locationInView)) {
            ZVDisappearingItemAnimation::showAtScreenPoint(event.screenLocation.toPoint());
            // An undo brings it back where the press took it.
            const QVariantMap restored =
                setGuideValues(*document, context.guideToBeMoved, context.guideToBeMovedCopy.value(guideOrientationKey),
                               context.guideToBeMovedCopy.value(guidePositionKey));
            if (undo) {
                undo->registerUndoWithTarget(this, [this, document, restored] {
                    _undoGuidesRemove(document, restored, false);
                });
                undo->setActionName(ZVLocalizedString("Remove Guide"));
            }
            QVariantList list = document->guides();
            // The record was rewritten to its press values just above, so the lookup must use that
            // record and not guideToBeMoved.
            const qsizetype index = document->indexOfGuide(restored);
            if (index >= 0)
                list.removeAt(index);
            document->setRulersValue(list, QStringLiteral("ZVGuidesArrayKey"));
            redisplayGuidesOfView(view);
        } else if (undo) {
            // Captured by value, since the context is cleared below long before the undo runs.
            const QVariantMap guide = context.guideToBeMoved;
            const QVariantMap copy = context.guideToBeMovedCopy;
            undo->registerUndoWithTarget(this, [this, document, guide, copy] { _undoGuidesDrag(document, guide, copy); });
            undo->setActionName(ZVLocalizedString("Drag Guide"));
        }
    }
    // An empty guideToBeMoved is what ends the drag for hasGuideBeingDragged and the drag step, so
    // it is cleared even when there was no document.
    context.guideToBeMoved.clear();
    context.guideToBeMovedCopy.clear();
    context.shouldRemoveGuide = false;
}

// Undo.

void ZVMoveTool::_undoGuidesDrag(ZVDocument* document, const QVariantMap& originalGuide, const QVariantMap& guideCopy)
{
    // The values being left become the target of the opposite step. After a drag from 100 to 140
    // the first call gets 140 and 100; it writes 100 and registers itself with 100 and 140, so
    // undo and redo alternate.
    const QVariantMap current{{guideOrientationKey, originalGuide.value(guideOrientationKey)},
                              {guidePositionKey, originalGuide.value(guidePositionKey)}};
    // The next step has to be registered with this returned record, as it is the one the list now
    // holds.
    const QVariantMap guide = setGuideValues(*document, originalGuide, guideCopy.value(guideOrientationKey),
                                             guideCopy.value(guidePositionKey));
    if (platform::UndoManager* undo = document->undoManager()) {
        undo->registerUndoWithTarget(this, [this, document, guide, current] { _undoGuidesDrag(document, guide, current); });
        undo->setActionName(ZVLocalizedString("Drag Guide"));
    }
    redisplayGuidesOfDocument(document);
}

// Works both ways: it puts the guide back or takes it out, then registers itself with the flag
// flipped. The mouse release and the menu both register it first with false, since both remove the
// guide.
void ZVMoveTool::_undoGuidesRemove(ZVDocument* document, const QVariantMap& guide, bool shouldRemove)
{
    QVariantList list = document->guides();
    if (shouldRemove) {
        const qsizetype index = document->indexOfGuide(guide);
        if (index >= 0)
            list.removeAt(index);
    } else {
        // Back at the end of the list, not at its former place.
        list.append(guide);
    }
    document->setRulersValue(list, QStringLiteral("ZVGuidesArrayKey"));
    if (platform::UndoManager* undo = document->undoManager()) {
        undo->registerUndoWithTarget(this, [this, document, guide, shouldRemove] {
            _undoGuidesRemove(document, guide, !shouldRemove);
        });
        undo->setActionName(ZVLocalizedString("Remove Guide"));
    }
    redisplayGuidesOfDocument(document);
}

void ZVMoveTool::_menuRemoveGuide(ZVDocument* document, const QVariantMap& guide)
{
    if (!document)
        return;
    // The menu holds a copy of the record from when it opened; if that guide is no longer in the
    // list, nothing is removed and no undo step is made.
    const qsizetype index = document->indexOfGuide(guide);
    if (index < 0)
        return;
    QVariantList list = document->guides();
    // Taken from the list and not from the menu's copy, so that an undo brings back the record as
    // it was stored.
    const QVariantMap removed = list[index].toMap();
    if (platform::UndoManager* undo = document->undoManager()) {
        undo->registerUndoWithTarget(this, [this, document, removed] { _undoGuidesRemove(document, removed, false); });
        undo->setActionName(ZVLocalizedString("Remove Guide"));
    }
    // That one record: a guide at the same place stays.
    list.removeAt(index);
    document->setRulersValue(list, QStringLiteral("ZVGuidesArrayKey"));
    redisplayGuidesOfDocument(document);
}
