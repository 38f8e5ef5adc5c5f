#pragma once

// The canvas of the main document window as the centre controls see it:
// its zoom, the part of the zoomed canvas in view (y down) and the mapping
// of canvas-view points to the screen. Installed as the centre controls'
// main canvas:
//
//   ZVCanvasRopeTarget::install();
//
// Where the screen cannot show the see-through rope window (no compositing
// manager), the canvas shows each rope in an overlay of its own, and a
// small handle over each crosshair takes its drags, also while the
// palette runs modally.

#include "controls/ZVRopeTargetView.h"
#include "render/ZVView.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class ZVCanvasRopeTarget : public ZVRopeTargetView {
public:
    static void install();

    // Not owned: the target follows the canvas it is given.
    void setView(ZVView* view) { m_view = view; }

    float zoom() const override;
    QRectF visibleRect() const override;
    QSizeF sizeWithZoom(float zoom) const override;
    QPointF mapToGlobal(const QPointF& canvasViewPoint) const override;
    QPointF mapFromGlobal(const QPointF& globalPoint) const override;
    QWidget* canvasWindow() const override;

    // Each rope's drawing joins the overlay until its content view goes
    // (the rope is torn down then): nullptr, which names no rope, ends nothing.
    void setRopeOverlay(RopeWindowContentView* overlay) override;
    void ropeOverlayNeedsDisplay(const QRectF& ropeWindowRect) override;

    // For tests: the overlay over the canvas and the handles of the ropes.
    QWidget* overlayWidget() const { return m_overlay; }
    std::vector<QWidget*> handles() const;

private:
    // The widget's top-left corner in canvas-view coordinates (y down).
    QPointF widgetOrigin() const;
    void placeHandles();

    QPointer<ZVView> m_view;
    QPointer<QWidget> m_overlay;
};
