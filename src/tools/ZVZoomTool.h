#pragma once

// ZVZoomTool: the palette tool that magnifies and reduces the canvas (tag 18,
// key "z", options "zoom"). A click steps one zoom level in or out about the
// clicked point; a zoom-in press dragged out of its click square shows a
// marching rubber band and zooms to the dragged rectangle at the release.
// The option key inverts the mode for the whole press. Its options hold the
// mode buttons, the zoom slider with the percentage field and one-percent
// steps; it keeps the hand tool's slider and field in step with them.
//
// The levels, the slider table and applying a stepped zoom are ZVZoomLevels';
// this tool posts "ZVViewDidZoom" with itself after every applied step.
//
// Main thread only.

#include "platform/Geometry.h"
#include "render/ZVView.h"
#include "tools/ZVTool.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QButtonGroup;
class QLabel;
class QSlider;

class ZVZoomTool : public ZVTool {
    ZV_TOOL_CLASS(ZVZoomTool, ZVTool)

public:
    static inline const QString shouldUpdateCursorNotificationName = QStringLiteral("ZVShouldUpdateCursor");
    static inline const QString handZoomSliderMinMaxChangedNotificationName =
        QStringLiteral("ZVHandZoomSliderMinMaxChanged");
    // Half the side of the square within which a release counts as a click.
    static constexpr double kClickSquareHalfSide = 6;
    // The cursor states.
    enum CursorState { ZoomInCursor = 0, ZoomOutCursor = 1, ZoomEndCursor = 2 };

    ZVZoomTool();
    ~ZVZoomTool() override;

    // Applies a stepped zoom, posting "ZVViewDidZoom" with this tool.
    void _actuallyZoomView(ZVView& view, float value, platform::Point clickPoint, platform::Point fullscreenPoint);

    void mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseDraggedTo(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void mouseUpAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view) override;
    void performZoomWithPoint(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view);
    bool _isZoomOutModeWithModifierFlags(quint32 flags) const;

    // The options' mode: 0 zoom in, 1 zoom out.
    int zoomMode() const { return m_zoomMode; }
    void setZoomMode(int mode);
    // The mode buttons' action.
    void changeZoomMode(int mode);

    QCursor cursorForView(ZVView& view) override;
    QCursor cursorForState(int state) override;
    QMenu* contextualMenuForView(ZVView& view) override;
    // A new menu with "Fit in Window" and "Actual Pixels" aimed at the view.
    static QMenu* fitAndActualPixelsMenu(ZVView& view);
    void performDoubleClickAction() override;
    void documentChanged() override;
    bool hasSettingsView() override { return true; }
    QString settingsIdentifier() override { return QStringLiteral("zoom"); }
    QImage iconForAnimation() override;
    bool wantsAutoscrollHandling() override { return true; }
    bool wantsToHandleOutsideEvents() override { return true; }
    bool wantsMouseMovedTracking() override { return true; }
    bool wantsCustomViewDrawing() override { return m_drawRect != platform::zeroRect; }
    void performCustomViewDrawingWithView(ZVView& view, const ZVViewDrawContext& context) override;

    // The rubber band now and its dash phase (0 to 8).
    platform::Rect drawRect() const { return m_drawRect; }
    int animationPhase() const { return m_animationPhase; }
    bool isRubberBandMarching() const { return m_marchTimer.isActive(); }
    // One step of the marching, at a progress of 0 to 1.
    void zoomAnimationProgressChanged(double progress);
    // The 16-bit dash pattern of a phase.
    static quint16 dashPatternForPhase(int phase);

    // Options: the slider in tick marks (0 to 120), its field's text.
    QWidget* makeOptionsView() override;
    int zoomSliderTick() const { return m_sliderTick; }
    void setZoomSliderTick(int tick) { m_sliderTick = tick; }
    QString stringZoomValue() const { return m_stringZoomValue; }
    // The slider moved: zooms the tools controller's current canvas.
    void zoomChanged();
    void optionsZoomIn();
    void optionsZoomOut();
    // Puts both sliders and both fields on the view's zoom.
    void updateZoomSliderWithView(ZVView& view);
    // The hand tool's slider and field, kept in step; not owned.
    void setHandZoomControls(QSlider* slider, QLabel* field);

private:
    bool isInClickSquare(platform::Point point) const;
    // The rectangle between the press and the point, on whole points.
    platform::Rect rectangleToPoint(platform::Point point) const;
    void stopMarching();
    // The middle of the visible area on the point, on the axes where the
    // canvas is larger than its clip view.
    static void scrollPointToMiddle(ZVView& view, platform::Point point);
    void applyToCurrentView(float value);

    int m_zoomOp = -1;
    int m_zoomMode = 0;
    platform::Point m_startPoint;
    platform::Rect m_drawRect = platform::zeroRect;
    platform::Rect m_previousDrawRect = platform::zeroRect;
    int m_animationPhase = 0;
    QTimer m_marchTimer;
    QElapsedTimer m_marchClock;
    QPointer<ZVView> m_marchingView;
    QCursor m_zoomInCursor;
    QCursor m_zoomOutCursor;
    QCursor m_zoomEndCursor;

    int m_sliderTick = 0;
    QString m_stringZoomValue;
    QPointer<QSlider> m_zoomSlider;
    QPointer<QLabel> m_zoomValueField;
    QPointer<QButtonGroup> m_modeButtons;
    QPointer<QSlider> m_handZoomSlider;
    QPointer<QLabel> m_handZoomValueField;
};
