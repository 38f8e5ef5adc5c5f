#pragma once

// _ZVSliceOverlayView: the rubber band of a new slice, a transparent child
// widget laid over the canvas's clip view that takes neither the mouse nor
// the focus. It draws a grey frame and a black line dashed 5 on, 3 off; the
// canvas is not redrawn while the band changes.

#include "platform/Geometry.h"

#include <QPointer>
#include <QWidget>

class ZVView;

class _ZVSliceOverlayView : public QWidget {
public:
    // Over the clip view around the canvas.
    _ZVSliceOverlayView(QWidget* clipWidget, ZVView* view);

    void setZVView(ZVView* view) { m_zvView = view; }
    // A rectangle in the canvas view's coordinates (y up); only the union of
    // the previous and the new rectangle, grown by 2, is repainted.
    void setSliceRect(const platform::Rect& viewRect);
    // In the overlay's own pixels, y down.
    QRect sliceRect() const { return m_sliceRect; }

    static constexpr int frameGrey = 142;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZVView> m_zvView;
    QRect m_sliceRect;
};
