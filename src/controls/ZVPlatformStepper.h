#pragma once

// The stepper control: a press in the upper half steps up, in the lower
// half down, at once and then repeatedly while held (auto-repeat), sending
// the action on every change.

#include "controls/ZVPlatformControl.h"
#include "controls/ZVPlatformStepperCell.h"

#include <QTimer>

class ZVPlatformStepper : public ZVPlatformControl {
    Q_OBJECT

public:
    explicit ZVPlatformStepper(QWidget* parent = nullptr);

    ZVPlatformStepperCell* stepperCell() const;
    void setCell(std::unique_ptr<ZVPlatformCell> cell) override;

    double doubleValue() const { return stepperCell()->doubleValue(); }
    void setDoubleValue(double value);
    float floatValue() const { return stepperCell()->floatValue(); }
    void setMinValue(double value) { stepperCell()->setMinValue(value); }
    void setMaxValue(double value) { stepperCell()->setMaxValue(value); }
    void setIncrement(double increment) { stepperCell()->setIncrement(increment); }
    void setValueWraps(bool wraps) { stepperCell()->setValueWraps(wraps); }
    void setAutorepeat(bool autorepeat) { stepperCell()->setAutorepeat(autorepeat); }

    bool isTracking() const { return m_tracking; }

    // The delay before auto-repeat starts and the interval of its steps, in
    // milliseconds; tests shorten them.
    static void setAutorepeatIntervals(int initialDelay, int interval);

    QSize sizeHint() const override { return {13, 22}; }

protected:
    ZVPlatformStepper(std::unique_ptr<ZVPlatformStepperCell> cell, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void stepOnce();

    QTimer m_repeatTimer;
    bool m_tracking = false;
    bool m_steppingUp = true;
    bool m_inside = false;
    QPointF m_lastPoint;
};
