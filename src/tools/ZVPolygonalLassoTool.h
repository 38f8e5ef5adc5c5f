#pragma once

// ZVPolygonalLassoTool: the lasso's polygonal mode, driven by ZVLassoTool.
// Every click adds a corner and a rubber band follows the pointer; a click
// on (or near) the first corner, a double click, Return or a Command-click
// closes the polygon into the selection; Delete takes back the last corner;
// Escape or Command-D drops the polygon. Shift turns the rubber band to the
// nearest 45°; Option held while dragging adds a corner at every drag event.
// While a polygon is open a ZVPolygonalLassoToolInterfaceOperation sits in
// the canvas's chain: it draws the polygon, follows zoom changes and turns
// the editing menus, canvas and layer dragging and layer management off.
// Switching tools or documents commits the polygon.
//
// Main thread only.

#include "tools/ZVLassoToolsFather.h"
#include "window/ZVViewInterfaceOperation.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class ZVPolygonalLassoToolInterfaceOperation;

class ZVPolygonalLassoTool : public ZVLassoToolsFather {
    ZV_TOOL_CLASS(ZVPolygonalLassoTool, ZVLassoToolsFather)

public:
    static inline const QString interfaceDelegateName = QStringLiteral("ZVPolygonalLassoToolInterfaceDelegateName");
    // The rest of the press is ignored.
    static constexpr int kActionIgnorePress = 101;

    struct ZVPolygonalSelectionInfo {
        platform::Point mousePoint;
        bool snapToAngle = false;
        bool endOnNextEvent = false;
    };

    ZVPolygonalLassoTool();
    ~ZVPolygonalLassoTool() override;

    // The palette lasso's options.
    QString settingsIdentifier() override { return QStringLiteral("lasso"); }

    bool shouldCloseSelectionWithPoint(platform::Point point, bool* isCloseToFirstPoint = nullptr) const;
    void commitSelection();
    void cancelSelection();
    void _updateMousePointWithNewPoint(platform::Point point);
    void _updateMousePointWithCurrentMouseLocation();
    void _updateCloseLabel();
    void _viewZoomChanged();
    void _startAutoscroll();
    void _stopAutoscroll();
    void _scrollTimer();
    bool isAutoscrolling() const { return m_autoscrollTimer.isActive(); }

    void optionKeyChangedIsPressedNow(bool isDown) override;
    void shiftKeyChangedIsPressedNow(bool isDown) override;
    void commandKeyChangedIsPressedNow(bool isDown) override;
    bool wantsToHandleDeleteEvent(const ZVViewEvent&) override { return m_info.isInAction; }
    bool wantsToHandleCommandKey() override { return m_info.isInAction; }
    void deactivate() override;
    void documentWillChange() override;

    QCursor newSelectionCursor() override;
    QCursor addSelectionCursor() override;
    QCursor minusSelectionCursor() override;
    QCursor intersectionSelectionCursor() override;
    QCursor cursorForView(ZVView& view) override;
    static const QCursor& finishCursor();

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseMovedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    bool drawInOverlayWindowPointerRect(QPainter& painter);
    void _selectionAnimationDidAdjustAnimationState();

    const ZVPolygonalSelectionInfo& polygonalSelectionInfo() const { return m_polygonalInfo; }
    ZVView* polygonView() const { return m_view; }

private:
    class AntsDelegate;
    void redisplay();
    int actionType() const { return m_ignorePress ? kActionIgnorePress : selectionActionType(); }

    ZVPolygonalSelectionInfo m_polygonalInfo;
    bool m_ignorePress = false;
    QPointer<ZVView> m_view;
    std::optional<ZVViewEvent> m_lastAutoscrollEvent;
    QTimer m_autoscrollTimer;
    std::shared_ptr<AntsDelegate> m_antsDelegate;
};

class ZVPolygonalLassoToolInterfaceOperation final : public ZVViewInterfaceOperation,
                                                     public ZVViewOverlayDrawProtocol {
public:
    void setPolygonalTool(ZVPolygonalLassoTool* tool) { m_tool = tool; }
    ZVPolygonalLassoTool* polygonalTool() const { return m_tool; }

    bool viewZoomChanged() override;
    bool drawInOverlayWindowPointerRect(const ZVViewOverlayDrawContext& context) override;
    bool interfaceOverlayShouldRedisplayWithZVView() override { return false; }
    bool wantsDrawingToOverlayWindowSupport() override { return true; }
    bool showEndOperationAlertWhenClosingDocument() override { return false; }
    void commitCurrentViewInterfaceOperation() override;
    void cancelCurrentViewInterfaceOperation() override;
    bool shouldDisableSlicesPreview() override { return true; }
    bool shouldDisableSwitchingToQuickMask() override { return true; }

private:
    // Not owned: the tool lives for the process and clears this when it goes.
    ZVPolygonalLassoTool* m_tool = nullptr;
};
