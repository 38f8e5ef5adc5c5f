#pragma once

// ZVTransformOperationMoveTool: the move tool's transform controls. While
// the option is on and the move tool is the selected tool, the canvas overlay
// shows the box of the layers a transform would take, in the inactive look;
// the pointer over a handle, the centre or just outside the box gets the
// matching cursor, and a press there begins a free transform that takes the
// same press at once. Anywhere else the press is left to the move tool.
//
// Installed in each document view's interface chain at 2000 under
// "kOperationName_MoveToolTransformsControls" by the transform controller's
// class operations. Its box is point set 0, in overlay coordinates (y up).
//
// Main thread only.

#include "transform/ZVTransformOperation.h"

#include <optional>

class ZVTransformOperationMoveTool : public ZVTransformOperation {
public:
    static inline const QString OperationName = QStringLiteral("kOperationName_MoveToolTransformsControls");
    static constexpr int OperationPriority = 2000;

    ZVTransformOperationMoveTool();
    ~ZVTransformOperationMoveTool() override;

    QString operationID() const override { return QStringLiteral("ZVTransformOperationMoveTool"); }
    // A press begins a free transform.
    int typeTag() const override { return kTypeFree; }
    // Only kept: the controls follow no transform's state.
    void setZVView(ZVView* view) override { ZVViewInterfaceOperation::setZVView(view); }

    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    // The box follows zooming and scrolling.
    bool interfaceOverlayShouldRedisplayWithZVView() override { return true; }
    // Draws and answers false, so that lower delegates draw too.
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override;
    bool mouseMoved(const ZVViewEvent& event) override;
    bool getCurrentCursor(ZVViewCursor* cursor) override;
    bool mouseDown(const ZVViewEvent& event) override;

    bool _shouldDrawTransformControls() const;
    // The cursor for the pointer where it is now, none off the controls.
    void _checkCursorForEvent(const ZVViewEvent* event);
    void _forceUpdateCursor() override;
    void _toolHasChanged() { redisplayOverlay(); }
    void _layerSelectionHasChanged() { redisplayOverlay(); }
    const std::optional<QCursor>& controlsCursor() const { return m_cursor; }

    // The box changed under a pointer that stays: the next drawing checks
    // the cursor again.
    bool isMarkedForCursorCheckAfterRedraw() const { return m_isMarkedForCursorCheckAfterRedraw; }
    void setIsMarkedForCursorCheckAfterRedraw(bool marked) { m_isMarkedForCursorCheckAfterRedraw = marked; }

    // The cursor for a pointer (overlay coordinates) over the controls of
    // the set-0 box inside an overlay of the size; none off them.
    std::optional<QCursor> cursorForLocalPoint(platform::Point point, platform::Size overlaySize) const;

private:
    void redisplayOverlay();

    bool m_isMarkedForCursorCheckAfterRedraw = false;
    std::optional<QCursor> m_cursor;
    platform::NotificationCenter::Token m_toolObserver = 0;
    platform::NotificationCenter::Token m_selectionObserver = 0;
};
