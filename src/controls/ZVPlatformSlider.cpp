/*
 * Turns mouse and key input into values of the slider cell, which does the clamping and the
 * geometry. A press asks the cell whether to start tracking, moves ask whether to go on, and the
 * release tells it to stop; m_tracking links the three, so moves and releases outside a drag are
 * ignored. Setters forward to the cell and repaint.
 */
#include "controls/ZVPlatformSlider.h"

#include "platform/Log.h"

#include <QKeyEvent>
#include <QMouseEvent>

ZVPlatformSlider::ZVPlatformSlider(QWidget* parent)
    : ZVPlatformSlider(std::make_unique<ZVPlatformSliderCell>(), parent)
{
}

ZVPlatformSlider::ZVPlatformSlider(std::unique_ptr<ZVPlatformSliderCell> cell, QWidget* parent)
    : ZVPlatformControl(std::move(cell), parent)
{
    setFocusPolicy(Qt::NoFocus);
}

ZVPlatformSliderCell* ZVPlatformSlider::sliderCell() const
{
    // Valid because the constructors take a slider cell and setCell refuses other types.
    return static_cast<ZVPlatformSliderCell*>(cell());
}

void ZVPlatformSlider::setCell(std::unique_ptr<ZVPlatformCell> cell)
{
    ZV_ASSERT(dynamic_cast<ZVPlatformSliderCell*>(cell.get()), "A slider needs a slider cell");
    if (dynamic_cast<ZVPlatformSliderCell*>(cell.get()))
        ZVPlatformControl::setCell(std::move(cell));
}

void ZVPlatformSlider::setDoubleValue(double value)
{
    sliderCell()->setDoubleValue(value);
    update();
}

void ZVPlatformSlider::setMinValue(double value)
{
    sliderCell()->setMinValue(value);
    update();
}

void ZVPlatformSlider::setMaxValue(double value)
{
    sliderCell()->setMaxValue(value);
    update();
}

void ZVPlatformSlider::setNumberOfTickMarks(int count)
{
    sliderCell()->setNumberOfTickMarks(count);
    update();
}

void ZVPlatformSlider::setSliderType(int type)
{
    sliderCell()->setSliderType(type);
    update();
}

void ZVPlatformSlider::trackTo(const QPointF& point)
{
    const double before = doubleValue();
    setDoubleValue(sliderCell()->valueForPoint(point));
    // Compared after the cell has clamped or snapped the value: in a range of 0 to 1, dragging on
    // past the right end gives 1 again and sends nothing.
    if (isContinuous() && doubleValue() != before)
        sendAction();
}

void ZVPlatformSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // When the cell refuses, m_tracking stays false and the moves and release that follow are
    // ignored.
    if (!sliderCell()->startTrackingAt(point, this))
        return;
    m_tracking = true;
    m_lastPoint = point;
    sliderCell()->setHighlighted(true);
    trackTo(point);
}

void ZVPlatformSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    // The cell can end the drag early. It is told with mouseIsUp false, no action is sent from
    // here, and the value stays where the last tracked point put it.
    if (!sliderCell()->continueTracking(m_lastPoint, point, this)) {
        m_tracking = false;
        sliderCell()->setHighlighted(false);
        sliderCell()->stopTracking(m_lastPoint, point, this, false);
        return;
    }
    trackTo(point);
    // Updated last, so the next continueTracking call gets the previous point beside the new one.
    m_lastPoint = point;
}

void ZVPlatformSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the hook and the action run, so both see isTracking() as false.
    m_tracking = false;
    const QPointF point = event->position();
    sliderCell()->setHighlighted(false);
    sliderCell()->stopTracking(m_lastPoint, point, this, true);
    // A continuous slider has already sent its changes during the drag. Otherwise the action goes
    // out once here, even if the value ended where it began.
    if (!isContinuous())
        sendAction();
    update();
}

void ZVPlatformSlider::keyPressEvent(QKeyEvent* event)
{
    // The cell's default increment of -1 selects the fallback, a twentieth of the range: 0.05 for
    // 0 to 1.
    const double step = sliderCell()->altIncrementValue() > 0 ? sliderCell()->altIncrementValue()
                                                               : (maxValue() - minValue()) / 20;
    double direction = 0;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        direction = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        direction = -1;
        break;
    default:
        ZVPlatformControl::keyPressEvent(event);
        return;
    }
    const double before = doubleValue();
    setDoubleValue(before + direction * step);
    // Keys send at once whether or not the slider is continuous, but a step against the end of the
    // range changes nothing and sends nothing.
    if (doubleValue() != before)
        sendAction();
}
