/*
 * Converts between a value in a range and a place on the control, in both directions. The value
 * becomes a fraction of the range and then a knob rectangle; a pointer position becomes a fraction
 * and then a value, which the caller stores with setDoubleValue. That setter keeps the value
 * within the range, and the range setters run it again. Geometry uses the control view's
 * rectangle, and the knob's thickness shortens its travel.
 */
#include "controls/ZVPlatformSliderCell.h"

#include <QPainter>
#include <QWidget>

#include <cmath>
#include <numbers>

ZVPlatformSliderCell::ZVPlatformSliderCell()
{
    setContinuous(true);
}

ZVPlatformSliderCell::ZVPlatformSliderCell(const QString& title) : ZVPlatformCell(title)
{
    setContinuous(true);
}

void ZVPlatformSliderCell::setMinValue(double value)
{
    m_minValue = value;
    // Stores the value again so that it fits the new range.
    setDoubleValue(m_value);
}

void ZVPlatformSliderCell::setMaxValue(double value)
{
    m_maxValue = value;
    setDoubleValue(m_value);
}

void ZVPlatformSliderCell::setDoubleValue(double value)
{
    // NaN would pass through the clamp, since its comparisons are false, and then spread into the
    // knob geometry.
    if (std::isnan(value))
        value = m_minValue;
    // std::clamp needs low <= high, but the limits may cross while they are set one by one. From 0
    // to 1 with value 0, a minimum of 5 clamps between 1 and 5 and gives 1; a maximum of 10 then
    // gives 5.
    const double low = std::min(m_minValue, m_maxValue);
    const double high = std::max(m_minValue, m_maxValue);
    value = std::clamp(value, low, high);
    if (m_allowsTickMarkValuesOnly && m_numberOfTickMarks > 0)
        value = closestTickMarkValueToValue(value);
    m_value = value;
}

QRectF ZVPlatformSliderCell::bounds() const
{
    // Without a control view the rectangle is empty, so a linear knob sits at 0 with no height.
    return controlView() ? QRectF(controlView()->rect()) : QRectF();
}

double ZVPlatformSliderCell::fractionOfValue() const
{
    const double span = m_maxValue - m_minValue;
    // An empty or reversed range gives 0, which also avoids dividing by zero.
    return span > 0 ? (m_value - m_minValue) / span : 0.0;
}

QRectF ZVPlatformSliderCell::knobRectFlipped(bool) const
{
    const QRectF b = bounds();
    const double thickness = knobThickness();
    if (m_sliderType == ZVCircularSlider) {
        // Half the knob and one more unit are taken off so the knob stays inside: a 40 by 40 view
        // with thickness 14 gives 20 - 7 - 1 = 12.
        const double radius = std::max(0.0, std::min(b.width(), b.height()) / 2 - thickness / 2 - 1);
        const double angle = fractionOfValue() * 2 * std::numbers::pi;
        // y grows downwards, hence the minus: fraction 0 is at the top, and 0.25 gives sin 1 and
        // cos 0, to the right of the centre.
        const QPointF centre = b.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
        return {centre.x() - thickness / 2, centre.y() - thickness / 2, thickness, thickness};
    }
    // A width of 120 and thickness 14 leave 106 of travel, so fraction 0.5 puts the left edge at
    // 53.
    const double x = b.x() + std::max(0.0, b.width() - thickness) * fractionOfValue();
    return {x, b.y(), thickness, b.height()};
}

double ZVPlatformSliderCell::tickMarkValueAtIndex(int index) const
{
    // A single mark stands at the middle of the range, and the division by count - 1 below is
    // avoided.
    if (m_numberOfTickMarks <= 1)
        return (m_minValue + m_maxValue) / 2;
    return m_minValue + (m_maxValue - m_minValue) * index / (m_numberOfTickMarks - 1);
}

QRectF ZVPlatformSliderCell::rectOfTickMarkAtIndex(int index) const
{
    const QRectF b = bounds();
    const double thickness = knobThickness();
    const double span = std::max(0.0, b.width() - thickness);
    // Marks line up with the knob's centre, not its left edge. For five marks, width 120 and
    // thickness 14, index 1 is at 7 + 106 / 4 = 33.5, floored to 33.
    const double centre = m_numberOfTickMarks <= 1
        ? b.x() + b.width() / 2
        : b.x() + thickness / 2 + span * index / (m_numberOfTickMarks - 1);
    const double y = m_tickMarkPosition == ZVTickMarkAbove ? b.y() : b.y() + 20;
    return {std::floor(centre), y, 1, 4};
}

double ZVPlatformSliderCell::closestTickMarkValueToValue(double value) const
{
    if (m_numberOfTickMarks <= 0)
        return value;
    double best = tickMarkValueAtIndex(0);
    for (int i = 1; i < m_numberOfTickMarks; ++i) {
        const double candidate = tickMarkValueAtIndex(i);
        // The strict comparison gives a tie to the lower index: 0.5 between marks at 0 and 1
        // becomes 0.
        if (std::abs(candidate - value) < std::abs(best - value))
            best = candidate;
    }
    return best;
}

double ZVPlatformSliderCell::valueForPoint(const QPointF& point) const
{
    const QRectF b = bounds();
    double fraction = 0;
    if (m_sliderType == ZVCircularSlider) {
        const QPointF d = point - b.center();
        // The exact centre has no direction, so the present value is kept.
        if (d.x() == 0 && d.y() == 0)
            return m_value;
        // The swapped arguments measure clockwise from the top. A point straight right gives 90
        // degrees, fraction 0.25; one straight left gives -90, which becomes 270 and 0.75.
        double degrees = std::atan2(d.x(), -d.y()) * 180 / std::numbers::pi;
        if (degrees < 0)
            degrees += 360;
        fraction = degrees / 360;
    } else {
        const double thickness = knobThickness();
        const double span = b.width() - thickness;
        // Reverses knobRectFlipped by putting the knob's centre under the pointer: with width 120
        // and thickness 14, x = 60 gives (60 - 7) / 106 = 0.5.
        fraction = span > 0 ? (point.x() - b.x() - thickness / 2) / span : 0.0;
    }
    return m_minValue + std::clamp(fraction, 0.0, 1.0) * (m_maxValue - m_minValue);
}

void ZVPlatformSliderCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    drawBarInside(painter, frame, true);
    // Drawn after the bar so that it lies on top.
    drawKnob(painter);
}

void ZVPlatformSliderCell::drawBarInside(QPainter& painter, const QRectF& rect, bool)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_sliderType == ZVCircularSlider) {
        const double d = std::min(rect.width(), rect.height()) - 2;
        painter.setPen(QColor(120, 120, 120));
        painter.setBrush(QColor(235, 235, 235));
        painter.drawEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(160, 160, 160));
        painter.drawRoundedRect(QRectF(rect.x() + 2, rect.center().y() - 2, rect.width() - 4, 4), 2, 2);
    }
    painter.restore();
}

void ZVPlatformSliderCell::drawKnob(QPainter& painter)
{
    // Goes through both virtual methods, so a subclass can change the knob's place or its look
    // alone.
    drawKnob(painter, knobRectFlipped(true));
}

void ZVPlatformSliderCell::drawKnob(QPainter& painter, const QRectF& knobRect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(110, 110, 110));
    painter.setBrush(Qt::white);
    // The smaller side sets the circle: a knob rectangle of 14 by 22 gives a diameter of 13,
    // centred in it.
    const double d = std::min(knobRect.width(), knobRect.height()) - 1;
    painter.drawEllipse(QRectF(knobRect.center().x() - d / 2, knobRect.center().y() - d / 2, d, d));
    painter.restore();
}

bool ZVPlatformSliderCell::startTrackingAt(const QPointF&, QWidget*)
{
    return isEnabled();
}

bool ZVPlatformSliderCell::continueTracking(const QPointF&, const QPointF&, QWidget*)
{
    // By default a drag goes on until the button is released.
    return true;
}

void ZVPlatformSliderCell::stopTracking(const QPointF&, const QPointF&, QWidget*, bool) {}
