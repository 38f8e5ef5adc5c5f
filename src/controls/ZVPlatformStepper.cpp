/*
 * Turns mouse presses into steps of the cell's value: a press steps once at once and starts a
 * single timer, whose timeouts take the further steps until a release or a cancel. The handlers
 * share m_tracking, which says that a press is under way, and m_inside, which lets the timer step
 * only while the pointer is over the control. Every other way for a press to end leads to
 * cancelTracking, which stops the repeat at once and puts off the cell's stopTracking.
 */
#include "controls/ZVPlatformStepper.h"

#include "platform/Log.h"
#include "platform/RunLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Shared by all steppers. A running repeat picks up a new interval at its next timeout.
int g_initialDelay = 500;
int g_interval = 100;

} // namespace

void ZVPlatformStepper::setAutorepeatIntervals(int initialDelay, int interval)
{
    // At least 1 ms, since a QTimer of 0 fires on every pass of the event loop.
    g_initialDelay = std::max(1, initialDelay);
    g_interval = std::max(1, interval);
}

ZVPlatformStepper::ZVPlatformStepper(QWidget* parent)
    : ZVPlatformStepper(std::make_unique<ZVPlatformStepperCell>(), parent)
{
}

ZVPlatformStepper::ZVPlatformStepper(std::unique_ptr<ZVPlatformStepperCell> cell, QWidget* parent)
    : ZVPlatformControl(std::move(cell), parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        if (hasLostPointer()) {
            cancelTracking();
            return;
        }
        // The timer was started with the initial delay and changes to the repeat interval here:
        // with the defaults, steps come at 0, 500, 600 and 700 ms.
        m_repeatTimer.setInterval(g_interval);
        if (m_inside)
            stepOnce();
    });
    m_modalRunObserver = platform::NotificationCenter::defaultCenter().addObserver(
        platform::RunLoop::ModalRunWillBeginNotification, nullptr, [this](const platform::Notification&) {
            if (m_tracking)
                cancelTracking();
        });
}

ZVPlatformStepper::~ZVPlatformStepper()
{
    // The observer's lambda captures this, so it must not outlive the stepper.
    platform::NotificationCenter::defaultCenter().removeObserver(m_modalRunObserver);
}

ZVPlatformStepperCell* ZVPlatformStepper::stepperCell() const
{
    // The cast holds because the constructors take a stepper cell and setCell installs no other
    // kind.
    return static_cast<ZVPlatformStepperCell*>(cell());
}

void ZVPlatformStepper::setCell(std::unique_ptr<ZVPlatformCell> cell)
{
    ZV_ASSERT(dynamic_cast<ZVPlatformStepperCell*>(cell.get()), "A stepper needs a stepper cell");
    // If execution goes on after a failed assertion, a null or foreign cell is dropped and the
    // present one stays.
    if (dynamic_cast<ZVPlatformStepperCell*>(cell.get()))
        ZVPlatformControl::setCell(std::move(cell));
}

void ZVPlatformStepper::setDoubleValue(double value)
{
    stepperCell()->setDoubleValue(value);
    update();
}

void ZVPlatformStepper::stepOnce()
{
    // A step that leaves the value alone sends nothing, as at 59 in a range of 0 to 59 with
    // wrapping off.
    const double before = doubleValue();
    stepperCell()->step(m_steppingUp);
    update();
    if (doubleValue() != before)
        sendAction();
}

void ZVPlatformStepper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    if (!stepperCell()->startTrackingAt(point, this))
        return;
    m_tracking = true;
    m_inside = true;
    m_lastPoint = point;
    // The direction holds for the whole press. At a height of 22, a press at y = 10 steps up and
    // one at y = 11 steps down.
    m_steppingUp = point.y() < height() / 2.0;
    stepperCell()->setHighlighted(true);
    stepOnce();
    // The action sent by stepOnce may itself have ended the press, for instance by disabling the
    // stepper, so m_tracking is read again.
    if (stepperCell()->autorepeat() && m_tracking)
        m_repeatTimer.start(g_initialDelay);
}

void ZVPlatformStepper::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    m_lastPoint = event->position();
    // Leaving the control only pauses the steps; the timer runs on, and they resume when the
    // pointer comes back.
    m_inside = rect().contains(event->position().toPoint());
    stepperCell()->setHighlighted(m_inside);
    update();
}

void ZVPlatformStepper::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = false;
    m_repeatTimer.stop();
    stepperCell()->setHighlighted(false);
    update();
    stepperCell()->stopTracking(m_lastPoint, event->position(), this, true);
}

bool ZVPlatformStepper::hasLostPointer() const
{
    const QWidget* grabber = QWidget::mouseGrabber();
    const QWidget* popup = QApplication::activePopupWidget();
    // A stepper that sits in the popup itself keeps the pointer, as that popup is its window().
    return (grabber && grabber != this) || (popup && popup != window());
}

void ZVPlatformStepper::cancelTracking()
{
    // Several events can end the same press, such as disabling and then hiding; only the first one
    // counts.
    if (!m_tracking)
        return;
    m_tracking = false;
    m_inside = false;
    m_repeatTimer.stop();
    stepperCell()->setHighlighted(false);
    update();
    // The cell's end of tracking may send the action, which must not run
    // inside the modal run (or the hide) that ended the press.
    const QPointF lastPoint = m_lastPoint;
    // The stepper may be deleted before the turn ends, hence the QPointer. If a new press has
    // begun by then, the old one must not end it.
    platform::RunLoop::performAtEndOfTurn(0, [self = QPointer<ZVPlatformStepper>(this), lastPoint] {
        if (self && !self->m_tracking)
            self->stepperCell()->stopTracking(lastPoint, lastPoint, self, true);
    });
}

void ZVPlatformStepper::hideEvent(QHideEvent* event)
{
    cancelTracking();
    ZVPlatformControl::hideEvent(event);
}

void ZVPlatformStepper::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelTracking();
    ZVPlatformControl::changeEvent(event);
}

void ZVPlatformStepper::focusOutEvent(QFocusEvent* event)
{
    cancelTracking();
    ZVPlatformControl::focusOutEvent(event);
}

bool ZVPlatformStepper::event(QEvent* event)
{
    // The stepper never has the focus itself: its window losing it counts.
    if (event->type() == QEvent::WindowDeactivate)
        cancelTracking();
    return ZVPlatformControl::event(event);
}
