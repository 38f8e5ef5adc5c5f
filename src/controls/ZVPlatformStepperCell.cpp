/*
 * Holds the stepper's value and does its arithmetic, knowing nothing of timers or mouse buttons.
 * Setting the value or a bound clamps the value into the range, while a step past an end wraps to
 * the other end or stops.
 */
#include "controls/ZVPlatformStepperCell.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZVPlatformStepperCell::ZVPlatformStepperCell()
{
    setContinuous(true);
}

void ZVPlatformStepperCell::setDoubleValue(double value)
{
    // NaN compares false with everything and would pass through std::clamp, so it becomes the
    // minimum.
    if (std::isnan(value))
        value = m_minValue;
    // std::clamp needs its bounds in order, and they can be crossed while a caller sets the
    // minimum and the maximum one after the other.
    m_value = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
}

void ZVPlatformStepperCell::setMinValue(double value)
{
    m_minValue = value;
    setDoubleValue(m_value);
}

void ZVPlatformStepperCell::setMaxValue(double value)
{
    m_maxValue = value;
    setDoubleValue(m_value);
}

void ZVPlatformStepperCell::step(bool up)
{
    double next = m_value + (up ? m_increment : -m_increment);
    // Wrapping lands on the opposite end and drops the overshoot: in 0 to 59 with an increment of
    // 10, a step up from 55 gives 0, not 5.
    if (next > m_maxValue)
        next = m_valueWraps ? m_minValue : m_maxValue;
    else if (next < m_minValue)
        next = m_valueWraps ? m_maxValue : m_minValue;
    m_value = next;
}

bool ZVPlatformStepperCell::startTrackingAt(const QPointF&, QWidget*)
{
    return isEnabled();
}

void ZVPlatformStepperCell::stopTracking(const QPointF&, const QPointF&, QWidget*, bool) {}

void ZVPlatformStepperCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(140, 140, 140));
    painter.setBrush(QColor(236, 236, 236));
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setBrush(QColor(60, 60, 60));
    painter.setPen(Qt::NoPen);
    const double cx = frame.center().x();
    const double q = frame.height() / 4;
    painter.drawPolygon(QPolygonF({QPointF(cx - 3, frame.y() + q + 2), QPointF(cx + 3, frame.y() + q + 2),
                                   QPointF(cx, frame.y() + q - 2)}));
    painter.drawPolygon(QPolygonF({QPointF(cx - 3, frame.bottom() - q - 2), QPointF(cx + 3, frame.bottom() - q - 2),
                                   QPointF(cx, frame.bottom() - q + 2)}));
    painter.restore();
}
