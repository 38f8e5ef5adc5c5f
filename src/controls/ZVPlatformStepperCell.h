#pragma once

// The stepper cell: value, range, increment, wrapping and auto-repeat, the
// tracking hooks a press calls at its start and its end, and a plain drawing
// of two arrows.

#include "controls/ZVPlatformCell.h"

#include <QPointF>

class ZVPlatformStepperCell : public ZVPlatformCell {
public:
    ZVPlatformStepperCell();

    double doubleValue() const { return m_value; }
    // Clamped to the range.
    void setDoubleValue(double value);
    float floatValue() const { return static_cast<float>(m_value); }
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_valueWraps; }
    void setValueWraps(bool wraps) { m_valueWraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }

    // One step up or down, wrapping or stopping at the ends.
    void step(bool up);

    // Answers whether to track the press at all.
    virtual bool startTrackingAt(const QPointF& startPoint, QWidget* controlView);
    virtual void stopTracking(const QPointF& lastPoint, const QPointF& stopPoint, QWidget* controlView, bool mouseIsUp);

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

private:
    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 59;
    double m_increment = 1;
    bool m_valueWraps = true;
    bool m_autorepeat = true;
};
