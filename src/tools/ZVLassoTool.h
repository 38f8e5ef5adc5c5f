#pragma once

// ZVLassoTool: the lasso of the palette (tag 3, key "l", options "lasso").
// In freehand mode a drag draws the path as marching ants over the canvas,
// and the release combines the closed path with the selection by the mode,
// anti-aliased when the check box says so. Option turns the last segment
// into a straight line from the point before it; Space scrolls the canvas
// without adding points. In polygonal mode every event goes to the
// ZVPolygonalLassoTool it holds; a drag and its release go where their press
// went. The mode buttons (and the tool's key while it is selected) switch
// the modes; the choice is the option "isPolygonal".
//
//   lasso.mouseDownAt(viewPoint(10, 10), 0, down, view);
//   lasso.mouseDraggedTo(viewPoint(40, 10), 0, drag, view);
//   lasso.mouseDraggedTo(viewPoint(40, 40), 0, drag, view);
//   lasso.mouseUpAt(viewPoint(40, 40), 0, up, view);       // "Selection"
//
// Main thread only.

#include "controls/ZVPlatformMatrix.h"
#include "tools/ZVLassoToolsFather.h"

#include <QPointer>

#include <memory>

class ZVPolygonalLassoTool;

class ZVLassoTool : public ZVLassoToolsFather {
    ZV_TOOL_CLASS(ZVLassoTool, ZVLassoToolsFather)

public:
    static inline const QString interfaceDelegateName = QStringLiteral("ZVLassoSelectionToolInterfaceDelegateName");
    static inline const QString isPolygonalOptionName = QStringLiteral("isPolygonal");

    ZVLassoTool();
    ~ZVLassoTool() override;

    // Puts the settings in place, as loading the options does.
    void awakeFromNib();

    QString settingsIdentifier() override { return QStringLiteral("lasso"); }
    bool hasSettingsView() override { return true; }
    QWidget* makeOptionsView() override;
    void loadSettingsFromPreferences() override;
    void saveSettingsToPreferences() override;
    QImage iconForAnimation() override;
    void toggleKeyMode() override { togglePolyLassoMode(); }

    bool isPolygonalSelected() const { return m_polygonal; }
    void setPolygonal(bool polygonal);
    void togglePolyLassoMode() { setPolygonal(!m_polygonal); }
    void toolModeChanged();
    ZVPolygonalLassoTool& polygonalLassoTool() const { return *m_polygonalTool; }
    ZVPlatformMatrix* toolModeMatrix() const { return m_toolModeMatrix; }

    // Routed to the polygonal tool in polygonal mode.
    std::int32_t selectionInfoSelectionMode() override;
    void setSelectionInfoSelectionMode(std::int32_t mode) override;
    bool isSelectionInfoInAction() override;
    void shiftKeyChangedIsPressedNow(bool isDown) override;
    void optionKeyChangedIsPressedNow(bool isDown) override;
    void commandKeyChangedIsPressedNow(bool isDown) override;
    void mouseMovedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyDownAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void keyUpAtPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QCursor cursorForView(ZVView& view) override;
    bool wantsToHandleCommandKey() override;
    bool wantsToHandleDeleteEvent(const ZVViewEvent& event) override;
    bool wantsToHandleKeyEventsDuringMouseLoop() override;
    bool isToolBusy() override;
    void activate() override;
    void deactivate() override;
    void documentWillChange() override;
    void documentChanged() override;

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;

    QCursor newSelectionCursor() override;
    QCursor addSelectionCursor() override;
    QCursor minusSelectionCursor() override;
    QCursor intersectionSelectionCursor() override;

    void _selectionAnimationDidAdjustAnimationState();
    bool drawInOverlayWindowPointerRect(QPainter& painter);

private:
    class Delegate;
    bool routesToPolygonal() const { return m_polygonalAtPress || m_polygonal; }
    void setCursorNow(ZVView& view);

    std::unique_ptr<ZVPolygonalLassoTool> m_polygonalTool;
    bool m_polygonal = false;
    bool m_polygonalAtPress = false;
    QPointer<ZVPlatformMatrix> m_toolModeMatrix;
    std::shared_ptr<Delegate> m_delegate;
    QPointer<ZVView> m_dragView;
};
