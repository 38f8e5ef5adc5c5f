#pragma once

// What the centre control needs of the document canvas it points into.
// Canvas-view coordinates are those of the zoomed canvas: a layer pixel
// (x, y) stands at (x × zoom, y × zoom), y growing downward.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;
class RopeWindowContentView;

class ZVRopeTargetView {
public:
    virtual ~ZVRopeTargetView() = default;

    virtual float zoom() const = 0;
    // The part of the zoomed canvas in view.
    virtual QRectF visibleRect() const = 0;
    // The canvas size at a zoom, each axis rounded down.
    virtual QSizeF sizeWithZoom(float zoom) const = 0;
    // Conversions between canvas-view coordinates and the screen.
    virtual QPointF mapToGlobal(const QPointF& canvasViewPoint) const = 0;
    virtual QPointF mapFromGlobal(const QPointF& globalPoint) const = 0;
    // The window that holds the canvas; the rope follows its moves.
    virtual QWidget* canvasWindow() const = 0;

    // Where the screen cannot show a see-through window over everything, the
    // canvas draws the rope in its own overlay: it paints `overlay` (in rope
    // window coordinates, see RopeWindowContentView::drawRope) and hands it
    // the presses and drags that fall on its crosshair. nullptr ends that.
    virtual void setRopeOverlay(RopeWindowContentView* overlay) {}
    // The overlay changed within this rectangle of the rope window.
    virtual void ropeOverlayNeedsDisplay(const QRectF& ropeWindowRect) {}
};
