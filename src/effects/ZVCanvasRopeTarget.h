#pragma once

// The canvas of the main document window as the centre controls see it:
// its zoom, the part of the zoomed canvas in view (y down) and the mapping
// of canvas-view points to the screen. Installed as the centre controls'
// main canvas:
//
//   ZVCanvasRopeTarget::install();
//
// The canvas draws no rope overlay of its own; where the screen cannot show
// the rope window the centre still starts in the middle of the view.

#include "controls/ZVRopeTargetView.h"
#include "render/ZVView.h"

#include <QPointer>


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

private:
    // The widget's top-left corner in canvas-view coordinates (y down).
    QPointF widgetOrigin() const;

    QPointer<ZVView> m_view;
};
