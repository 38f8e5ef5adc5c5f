/*
 * Draws a gradient in a centred square with handles for its angle or its radii, and turns mouse
 * drags into edits of that gradient. gradientRect supplies the geometry for painting, for the
 * handle positions and for dragging, so what is drawn and what is hit agree. A press chooses the
 * handle kept in m_dragged, dragHandle writes the new value into the gradient and calls
 * syncGradientToControlSettings, and the release clears the choice. Without a gradient, only the
 * checkerboard is painted and the mouse changes nothing.
 */
#include "paint/ZVGradientWell.h"

#include "paint/TesselGradientControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInset = 4;
constexpr double kHandleRadius = 4;

} // namespace

ZVGradientWell::ZVGradientWell(QWidget* parent) : TesselGradientWell(parent) { setCanBecomeActiveWell(false); }

void ZVGradientWell::setGradientType(int type)
{
    m_gradientType = type;
    update();
}

void ZVGradientWell::setControlMode(int mode)
{
    m_controlMode = mode;
    update();
}

QRectF ZVGradientWell::gradientRect() const
{
    // A well of 100 by 80 gives a side of 72 at (14, 4). Below 8 pixels the side stops at zero and
    // does not turn negative.
    const double side = std::max(0.0, std::min(width(), height()) - 2 * kInset);
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

QPointF ZVGradientWell::angleHandle() const
{
    const QRectF square = gradientRect();
    // The handle's own radius is taken off so that the knob stays inside the square: with a side
    // of 72 the reach is 32, and an angle of pi/2 puts the knob 32 above the centre.
    const double reach = square.width() / 2 - kHandleRadius;
    const double angle = gradient() ? gradient()->angle() : 0;
    // The angle turns counter-clockwise on screen, y down.
    return square.center() + QPointF(std::cos(angle) * reach, -std::sin(angle) * reach);
}

QPointF ZVGradientWell::radiusHandle(bool start) const
{
    const QRectF square = gradientRect();
    const double radius = !gradient() ? 0 : start ? gradient()->radialStartingRadius() : gradient()->radialEndingRadius();
    return square.center() + QPointF(radius * square.width() / 2, 0);
}

void ZVGradientWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = gradientRect();
    // The checkerboard goes first, so that it shows through the translucent parts of the gradient.
    painter.fillRect(square, QBrush(TesselGradientControl::chequeredImage()));
    if (!gradient())
        return;
    QPainterPath path;
    path.addRect(square);
    painter.save();
    painter.setClipPath(path);
    gradient()->fillPath(painter, path);
    painter.restore();
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));

    const auto knob = [&painter](QPointF centre) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, kHandleRadius, kHandleRadius);
    };
    const QPointF centre = square.center();
    switch (m_controlMode) {
    case AngleControls:
    case AngularStartControls:
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(centre, angleHandle());
        knob(angleHandle());
        break;
    case RadialControls:
        painter.setBrush(Qt::NoBrush);
        // The end circle is drawn second, so its knob lies on top where both radii meet. A press
        // there picks the end radius too.
        for (const bool start : {true, false}) {
            const double radius = radiusHandle(start).x() - centre.x();
            painter.setPen(QPen(start ? Qt::white : Qt::black, 1, Qt::DashLine));
            painter.drawEllipse(centre, radius, radius);
            knob(radiusHandle(start));
        }
        break;
    default:
        break;
    }
}

void ZVGradientWell::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the early return, so a press with another button cannot leave an old handle
    // active.
    m_dragged = Handle::None;
    if (!gradient() || event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    // A handle can be caught up to 7 pixels from its centre, a little outside the knob.
    const auto near = [point](QPointF handle) { return QLineF(point, handle).length() <= kHandleRadius + 3; };
    // In the angle modes a press anywhere takes the handle. In the radial mode the start radius is
    // taken only by a press near its knob and not near the end knob; every other press takes the
    // end radius.
    if (m_controlMode == AngleControls || m_controlMode == AngularStartControls)
        m_dragged = Handle::Angle;
    else if (m_controlMode == RadialControls)
        m_dragged = near(radiusHandle(false)) || !near(radiusHandle(true)) ? Handle::EndRadius : Handle::StartRadius;
    // The press already edits: the handle jumps to the pointer before any movement.
    dragHandle(point);
}

void ZVGradientWell::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the set of held buttons is tested.
    if (event->buttons().testFlag(Qt::LeftButton))
        dragHandle(event->position());
}

void ZVGradientWell::mouseReleaseEvent(QMouseEvent*) { m_dragged = Handle::None; }

void ZVGradientWell::dragHandle(QPointF point)
{
    if (!gradient() || m_dragged == Handle::None)
        return;
    const QRectF square = gradientRect();
    const QPointF offset = point - square.center();
    if (m_dragged == Handle::Angle) {
        // The exact centre has no direction, so the angle stays as it was.
        if (offset.isNull())
            return;
        // y is negated because it runs down on screen: a point straight above the centre gives
        // pi/2.
        gradient()->setAngle(float(std::atan2(-offset.y(), offset.x())));
    } else {
        // Only the horizontal distance counts. In a square of 72, a point 18 right of the centre
        // gives 0.5; left of the centre gives 0 and beyond the edge gives 1.
        const float radius = float(std::clamp(offset.x() / (square.width() / 2), 0.0, 1.0));
        if (m_dragged == Handle::StartRadius)
            gradient()->setRadialStartingRadius(radius);
        else
            gradient()->setRadialEndingRadius(radius);
    }
    syncGradientToControlSettings();
}
