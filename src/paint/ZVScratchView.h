#pragma once

// ZVScratchView: the Scratch palette's fixed picture of colours. Pressing or
// dragging on it makes the pixel under the pointer the opaque foreground
// colour; points outside the picture pick its nearest edge pixel.
//
// The view's own coordinates are y up from its bottom edge, as picking
// counts them: changeColorToTheOneAtPoint takes such a point.

#include <QImage>
#include <QPointF>
#include <QWidget>

class ZVScratchView : public QWidget {
    Q_OBJECT

public:
    static constexpr int pictureWidth = 194;
    static constexpr int pictureHeight = 110;

    explicit ZVScratchView(QWidget* parent = nullptr);

    // The picture: a hue band over a brightness ramp, and a grey strip.
    static QImage drawScratchPicture(int width, int height);
    const QImage& picture() const { return m_picture; }
    // Tests: another picture in its place.
    void setPicture(const QImage& picture);

    // y up, 0 at the bottom of the view.
    void changeColorToTheOneAtPoint(QPointF point);
    // From a widget position (y down).
    QPointF viewPointFromWidget(QPointF position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void zvMouseMoved(QPointF position);
    bool boundsContain(QPointF viewPoint) const;

    QImage m_picture;
    QPointF m_lastPoint;
    bool m_lastWasInside = false;
    bool m_mouseDown = false;
};
