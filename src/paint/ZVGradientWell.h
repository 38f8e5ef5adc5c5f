#pragma once

// ZVGradientWell: the gradient editor's large square. It draws its gradient
// in the well's type over a checkerboard and shows the handles of its control
// mode: 1 the direction of a linear gradient, 2 the two circles of a radial
// one, 3 where an angular one starts. Dragging a handle edits the gradient
// and sends the action. It never becomes the active well.
//
//   well->setGradient(edited);
//   well->setGradientType(edited->gradientType());
//   well->setControlMode(2);

#include "paint/TesselGradientWell.h"

#include <QMenu>

class ZVGradientWell : public TesselGradientWell {
    Q_OBJECT

public:
    enum ControlMode { NoControls = 0, AngleControls = 1, RadialControls = 2, AngularStartControls = 3 };

    explicit ZVGradientWell(QWidget* parent = nullptr);

    int gradientType() const { return m_gradientType; }
    void setGradientType(int type);
    int controlMode() const { return m_controlMode; }
    void setControlMode(int mode);

    // The square the gradient fills, and where the handles stand in it.
    QRectF gradientRect() const;
    QPointF angleHandle() const;
    // The radius handles lie right of the centre: a radius of 1 reaches the edge.
    QPointF radiusHandle(bool start) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Handle { None, Angle, StartRadius, EndRadius };
    void dragHandle(QPointF point);

    int m_gradientType = 0;
    int m_controlMode = NoControls;
    Handle m_dragged = Handle::None;
};
