/*
 * Shows a transform box round the selected layers while the move tool is idle, and starts a free
 * transform when one of its handles is pressed. Drawing stores the box's overlay points as set 0,
 * pointer moves test against that set and keep the resulting cursor, and a press counts as a hit
 * when a cursor is kept. So a press depends on an earlier cursor check, and that check on an
 * earlier draw.
 */
#include "transform/ZVTransformOperationMoveTool.h"

#include "layers_palette/ZVLayersController.h"
#include "platform/KeyCodes.h"
#include "render/ZVView.h"
#include "tools/ZVKeyboardState.h"
#include "tools/ZVToolsController.h"
#include "transform/ZVMoveTool.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformTools.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QCursor>
#include <QWidget>

#include <cmath>

namespace {

using platform::Point;

bool spaceHeld() { return ZVKeyboardState::isKeyDown(platform::MacKey::Space); }

// The handle's hit square: its left and bottom edges in, its right and top edges out.
bool onHandle(Point p, Point handle)
{
    return platform::pointInRect(p, ZVTransformTools::sharedInstance().rectForControlPoint(handle, nullptr, false, false));
}

} // namespace

ZVTransformOperationMoveTool::ZVTransformOperationMoveTool()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Both callbacks hold a bare this, so the tokens are kept for the destructor to remove.
    // Otherwise a later notification would call into a destroyed object.
    m_toolObserver = center.addObserver(ZVToolsController::toolChangedNotificationName, nullptr,
                                        [this](const platform::Notification&) { _toolHasChanged(); });
    m_selectionObserver = center.addObserver(ZVLayersController::layerSelectionChangedNotification, nullptr,
                                             [this](const platform::Notification&) { _layerSelectionHasChanged(); });
}

ZVTransformOperationMoveTool::~ZVTransformOperationMoveTool()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_toolObserver);
    center.removeObserver(m_selectionObserver);
}

// QWidget::update() only schedules a repaint, so several calls in a row cost a single draw.
void ZVTransformOperationMoveTool::redisplayOverlay()
{
    if (const ZVViewInterfaceController* chain = interfaceController())
        if (QWidget* overlay = chain->interfaceOverlayContentView())
            overlay->update();
}

// Drawing and both cursor updates ask this same question, so a hidden box offers no handles.
bool ZVTransformOperationMoveTool::_shouldDrawTransformControls() const
{
    ZVView* view = zvView();
    if (!view || !view->window() || !view->window()->isActiveWindow())
        return false;
    // exists() is asked before sharedInstance() is used below.
    if (!ZVMoveTool::needToShowTransformControls() || !ZVToolsController::exists())
        return false;
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    ZVTool* selected = tools.selectedTool();
    if (!selected || selected->settingsIdentifier() != QLatin1String("move") || tools.isMoveToolActivatedWithShortcut())
        return false;
    // Dragging layers hides the box; dragging a guide does not.
    const auto* move = dynamic_cast<const ZVMoveTool*>(selected);
    if (selected->isToolBusy() && !(move && move->isMovingGuide()))
        return false;
    const ZVTransformController* controller = _transformControllerIfExists();
    // An active free transform shows its own box, so this one steps aside.
    return !(controller && controller->transformIsActive());
}

// Drawing.

bool ZVTransformOperationMoveTool::drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context)
{
    // Set 0 keeps its old points on this path. They do no harm, because the cursor updates check
    // the same condition before they read them.
    if (!context.painter || !_shouldDrawTransformControls())
        return false;
    const ZVViewInterfaceController* chain = interfaceController();
    QPainter& painter = *context.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const platform::Rect box = ZVLayersController::exists()
                                   ? ZVTransformController::boundingRectForLayers(nullptr, true, false)
                                   : platform::zeroRect;
    if (box == platform::zeroRect || !chain) {
        // No box, no handles to find under the pointer.
        copyControlPoints({}, 0);
    } else {
        // The view is known to be non-null here, since _shouldDrawTransformControls has checked
        // it.
        const double H = zvView()->baseSize().height;
        const double x = box.origin.x, w = box.size.width, h = box.size.height;
        // The layer bounds count y from the top and base coordinates from the bottom. With a
        // canvas 100 high, a box at y 10 and 30 high starts at 100 - 10 - 30 = 60 and ends at 90.
        const double y = H - box.origin.y - h;
        Points p{};
        p[0] = chain->getOverlayViewPointFromBaseZVViewPoint({x, y}, true);
        p[2] = chain->getOverlayViewPointFromBaseZVViewPoint({x, y + h}, true);
        p[4] = chain->getOverlayViewPointFromBaseZVViewPoint({x + w, y + h}, true);
        p[6] = chain->getOverlayViewPointFromBaseZVViewPoint({x + w, y}, true);
        const auto whole = [](double v) { return double(std::round(float(v))); };
        // Middles come from the corners already rounded and are rounded again to stay on whole
        // units: corner heights of 10 and 35 give 22.5, which becomes 23.
        const double middleY = whole((p[0].y + p[2].y) / 2);
        const double middleX = whole((p[2].x + p[4].x) / 2);
        p[1] = {whole(p[0].x), middleY};
        p[3] = {middleX, whole(p[2].y)};
        p[5] = {whole(p[4].x), middleY};
        p[7] = {middleX, whole(p[0].y)};
        p[8] = {middleX, middleY};
        // The outline on the last row and column inside the box.
        for (int place : {2, 3, 4})
            p[place].y -= 1;
        for (int place : {4, 5, 6})
            p[place].x -= 1;
        // Stored after the one-unit shift, so the handles are hit where they are drawn.
        copyControlPoints(p, 0);
        setNeedToDrawCenter(true);
        _draw_linesWithControlPoints(painter, p, false);
        _draw_controlPoints(painter, p, false, true);
    }
    painter.restore();
    if (m_isMarkedForCursorCheckAfterRedraw) {
        // Runs after the new points are stored. Done earlier, it would test the pointer against
        // the previous box.
        _forceUpdateCursor();
        m_isMarkedForCursorCheckAfterRedraw = false;
    }
    return false;
}

// The cursor.

std::optional<QCursor> ZVTransformOperationMoveTool::cursorForLocalPoint(Point P, platform::Size overlaySize) const
{
    const Points C = copyControliPointsOfType(0);
    // Four corners at the origin are the mark that drawing leaves when there is no box.
    if (C[0] == Point() && C[2] == Point() && C[4] == Point() && C[6] == Point())
        return std::nullopt;
    if (!platform::pointInRect(P, {{0, 0}, overlaySize}))
        return std::nullopt;
    const platform::Rect B{C[0].x, C[0].y, C[6].x - C[0].x, C[2].y - C[0].y};
    if (!platform::pointInRect(P, platform::insetRect(B, -22, -22)))
        return std::nullopt;
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    // The rotation ring lies from 11 to 22 units outside the box. With a left edge at x = 100, a
    // pointer level with the box at 85 rotates, and one at 92 resizes.
    if (!platform::pointInRect(P, platform::insetRect(B, -11, -11)))
        return tools._cursor_rotate_forZeroedPoint({P.x - C[8].x, P.y - C[8].y});
    // The centre is tested before the corners, so on a small box where they overlap it wins.
    if (tools.centerPointShouldBeDrawnAccordingToTheControlPoints(C) && isMousePoint(P, C[8], true, true, true, false))
        return TransformCursors::transformCursor_Move_Center();
    if (onHandle(P, C[0]))
        return TransformCursors::transformCursor_Resize_LB();
    if (onHandle(P, C[2]))
        return TransformCursors::transformCursor_Resize_LT();
    if (onHandle(P, C[6]))
        return TransformCursors::transformCursor_Resize_RB();
    if (onHandle(P, C[4]))
        return TransformCursors::transformCursor_Resize_RT();
    // The middle handles are hit from 15 units on, though drawn from 30.
    if (tools.distanceFromPoint(C[0], C[2]) >= 15) {
        // Below that length these tests are skipped, but the edge can still be grabbed through the
        // strip outside it.
        if (onHandle(P, C[1]))
            return TransformCursors::transformCursor_Resize_LM();
        if (onHandle(P, C[5]))
            return TransformCursors::transformCursor_Resize_RM();
    }
    if (tools.distanceFromPoint(C[0], C[6]) >= 15) {
        if (onHandle(P, C[7]))
            return TransformCursors::transformCursor_Resize_MB();
        if (onHandle(P, C[3]))
            return TransformCursors::transformCursor_Resize_MT();
    }
    // Inside the box and off the handles there is no cursor, so mouseDown declines and the press
    // is left for the move tool.
    if (platform::pointInRect(P, B))
        return std::nullopt;
    // Left and right are tested before bottom and top, so a point beyond a corner but off its
    // handle resizes sideways.
    if (P.x <= C[0].x)
        return TransformCursors::transformCursor_Resize_LM();
    if (P.x >= C[0].x + B.size.width)
        return TransformCursors::transformCursor_Resize_RM();
    if (P.y <= C[0].y)
        return TransformCursors::transformCursor_Resize_MB();
    if (P.y >= C[0].y + B.size.height)
        return TransformCursors::transformCursor_Resize_MT();
    return std::nullopt;
}

void ZVTransformOperationMoveTool::_checkCursorForEvent(const ZVViewEvent*)
{
    // The pointer where it is now, whatever the event says.
    const ZVViewInterfaceController* chain = interfaceController();
    const QWidget* overlay = chain ? chain->interfaceOverlayContentView() : nullptr;
    if (!overlay) {
        // Without an overlay an old cursor must not stay, because mouseDown would take it for a
        // hit.
        m_cursor.reset();
        return;
    }
    const QPoint local = overlay->mapFromGlobal(QCursor::pos());
    m_cursor = cursorForLocalPoint({double(local.x()), double(overlay->height() - local.y())},
                                   {double(overlay->width()), double(overlay->height())});
}

bool ZVTransformOperationMoveTool::mouseMoved(const ZVViewEvent& event)
{
    // The kept cursor is not cleared here. getCurrentCursor and mouseDown test the space bar
    // themselves.
    if (spaceHeld())
        return false;
    if (_shouldDrawTransformControls())
        _checkCursorForEvent(&event);
    else
        m_cursor.reset();
    if (ZVView* view = zvView())
        view->updateCursor();
    return false;
}

void ZVTransformOperationMoveTool::_forceUpdateCursor()
{
    if (spaceHeld())
        return;
    if (_shouldDrawTransformControls())
        _checkCursorForEvent(nullptr);
    else
        m_cursor.reset();
    if (ZVView* view = zvView())
        view->updateCursor();
}

bool ZVTransformOperationMoveTool::getCurrentCursor(ZVViewCursor* cursor)
{
    if (spaceHeld() || !cursor || !m_cursor)
        return false;
    *cursor = *m_cursor;
    return true;
}

// The press.

bool ZVTransformOperationMoveTool::mouseDown(const ZVViewEvent& event)
{
    // The kept cursor stands in for a hit test at the press position.
    if (spaceHeld() || !m_cursor)
        return false;
    // Each step may yield null, and the press is then declined before any transform has begun.
    auto* window = zvView() ? dynamic_cast<ZVDrawWindowController*>(zvView()->zvWindowController()) : nullptr;
    auto* controller = window ? dynamic_cast<ZVTransformController*>(window->transformController()) : nullptr;
    if (!controller)
        return false;
    controller->transform_begin(*this, false);
    // From here on the free transform answers for the pointer, and a cursor left over would claim
    // the next press.
    m_cursor.reset();
    // The free transform's handles lie where ours were: it takes the same press.
    const std::shared_ptr<ZVTransformOperation> active = controller->activeOperation();
    // The shared pointer keeps the operation alive through its mouseDown, even if the controller
    // lets go of it meanwhile. If no operation became active, the press is reported as not
    // handled.
    return active && active->mouseDown(event);
}
