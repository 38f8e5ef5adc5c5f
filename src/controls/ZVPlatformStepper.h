#pragma once

// The stepper control: a press in the upper half steps up, in the lower
// half down, at once and then repeatedly while held (auto-repeat), sending
// the action on every change. A press whose release can no longer arrive
// (the stepper hidden or disabled, its window losing the focus, another
// widget or popup taking the pointer, a modal run beginning) ends there:
// the repeat stops at once, and the cell hears the end of tracking once
// the event loop is back at its default level.

#include "controls/ZVPlatformControl.h"
#include "controls/ZVPlatformStepperCell.h"
#include "platform/NotificationCenter.h"

#include <QTimer>

class ZVPlatformStepper : public ZVPlatformControl {
    Q_OBJECT

public:
    explicit ZVPlatformStepper(QWidget* parent = nullptr);
    ~ZVPlatformStepper() override;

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
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void stepOnce();
    // The press ends without its release.
    void cancelTracking();
    // Another widget or a popup has the pointer now.
    bool hasLostPointer() const;

    platform::NotificationCenter::Token m_modalRunObserver = 0;

    QTimer m_repeatTimer;
    bool m_tracking = false;
    bool m_steppingUp = true;
    bool m_inside = false;
    QPointF m_lastPoint;
};
