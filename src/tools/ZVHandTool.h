#pragma once

// ZVHandTool: scrolls the canvas by dragging it (tag 17, key "h", options
// "hand"); space switches to it for as long as it is held. While command
// (zoom in) or option (zoom out) is held alone it lends itself to the zoom
// tool, so that a click zooms without leaving the hand. The mode is frozen
// at the mouse-down for the whole press. Its options hold a zoom slider and
// field that mirror the zoom tool's.
//
// Main thread only.

#include "platform/Geometry.h"
#include "tools/ZVTool.h"

#include <QCursor>

class ZVZoomTool;

class ZVHandTool : public ZVTool {
    ZV_TOOL_CLASS(ZVHandTool, ZVTool)

public:
    enum HandMode { ZoomInMode = 0, ZoomOutMode = 1, ScrollMode = 2 };

    // Not owned: the palette's zoom tool, which outlives the hand.
    explicit ZVHandTool(ZVZoomTool& zoomTool);

    int handMode() const { return m_handMode; }
    int cachedHandMode() const { return m_cachedHandMode; }

    void activate() override;
    using ZVTool::modifierChanged;
    void modifierChanged(const ZVViewEvent& event, ZVView& view) override;
    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    QCursor cursorForView(ZVView& view) override;
    bool wantsCustomViewDrawing() override { return m_cachedHandMode != ScrollMode; }
    void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) override;
    QMenu* contextualMenuForView(ZVView& view) override;
    void performDoubleClickAction() override;
    bool hasSettingsView() override { return true; }
    QString settingsIdentifier() override { return QStringLiteral("hand"); }
    QImage iconForAnimation() override;
    bool wantsToHandleCommandKey() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    QWidget* makeOptionsView() override;

    // Moves the visible part of the canvas by the delta (view coordinates).
    void scrollByDelta(platform::Point delta, ZVView& view);
    // The hand's slider moved to a tick mark.
    void handZoomSliderChanged(int tick);
    // Recomputes the mode from the event, or from the keyboard and mouse
    // state when there is none (activation).
    void _checkHandModeWithEvent(const ZVViewEvent* event, ZVView* view);

private:
    static bool isApplicationFullScreen();
    // The mouse on the screen, y up as frame origins are.
    static platform::Point mouseLocationOnScreen();

    ZVZoomTool& m_zoomTool;
    int m_handMode = ScrollMode;
    int m_cachedHandMode = ScrollMode;
    platform::Point m_lastPoint;
    platform::Point m_mouseDownViewOrigin;
    bool m_fullScreenHandMode = false;
    QCursor m_cursor;
};
