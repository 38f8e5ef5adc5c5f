/*
 * Draws a title-bar button from one of four images and keeps the hover look of all such buttons in
 * a window in step. A pointer event only posts a notification for the window; the observers set up
 * in viewDidMoveToWindow change the hover flag and ask for a repaint. paintEvent then draws what
 * imageToDraw picks.
 */
#include "controls/ZVWindowButton.h"

#include "controls/UmbraImages.h"

#include <QEnterEvent>
#include <QPainter>

ZVWindowButton::ZVWindowButton(QWidget* parent) : ZVPlatformButton(parent)
{
    setBordered(false);
    setFocusPolicy(Qt::NoFocus);
    setInactiveImage(UmbraImages::imageNamed(QStringLiteral("Window_Inactive")));
    viewDidMoveToWindow();
}

ZVWindowButton::~ZVWindowButton()
{
    stopObserving();
}

void ZVWindowButton::setNormalImage(const QImage& image)
{
    m_normalImage = image;
    update();
}

void ZVWindowButton::setOverImage(const QImage& image)
{
    m_overImage = image;
    update();
}

void ZVWindowButton::setPressedImage(const QImage& image)
{
    m_pressedImage = image;
    update();
}

void ZVWindowButton::setInactiveImage(const QImage& image)
{
    m_inactiveImage = image;
    update();
}

bool ZVWindowButton::isWindowMain() const
{
    // A button without a parent is its own window and never counts as main.
    return window() != this && window()->isActiveWindow();
}

QImage ZVWindowButton::imageToDraw() const
{
    // The order decides: pressed beats hover, and hover beats the window's state, so hovering
    // lights the button in an inactive window too.
    if (isHighlighted())
        return m_pressedImage;
    if (m_mouseInside)
        return m_overImage;
    if (isWindowMain())
        return m_normalImage;
    return m_inactiveImage;
}

void ZVWindowButton::stopObserving()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(m_enteredToken);
    center.removeObserver(m_exitedToken);
    m_enteredToken = m_exitedToken = 0;
    m_observedWindow = nullptr;
}

// Observes the hover notifications of the window the button now lives in.
void ZVWindowButton::viewDidMoveToWindow()
{
    QWidget* newWindow = window() == this ? nullptr : window();
    // Nothing to do if this window is already observed, or if there was none and still is none.
    if (newWindow == m_observedWindow && (m_enteredToken || !newWindow))
        return;
    // Dropping the old tokens first keeps the button from answering to two windows.
    stopObserving();
    if (!newWindow)
        return;
    m_observedWindow = newWindow;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers hold a guarded pointer, which turns null once the button is destroyed.
    QPointer<ZVWindowButton> self(this);
    m_enteredToken = center.addObserver(MouseEnteredNotification, newWindow, [self](const platform::Notification&) {
        if (self) {
            self->m_mouseInside = true;
            self->update();
        }
    });
    m_exitedToken = center.addObserver(MouseExitedNotification, newWindow, [self](const platform::Notification&) {
        if (self) {
            self->m_mouseInside = false;
            self->update();
        }
    });
}

bool ZVWindowButton::event(QEvent* event)
{
    // Qt sends ParentChange once the new parent is set, so window() already gives the new window.
    if (event->type() == QEvent::ParentChange)
        viewDidMoveToWindow();
    return ZVPlatformButton::event(event);
}

void ZVWindowButton::enterEvent(QEnterEvent* event)
{
    // This button gets its own hover flag through the notification as well.
    platform::NotificationCenter::defaultCenter().postNotification(MouseEnteredNotification, window());
    ZVPlatformButton::enterEvent(event);
}

void ZVWindowButton::leaveEvent(QEvent* event)
{
    platform::NotificationCenter::defaultCenter().postNotification(MouseExitedNotification, window());
    ZVPlatformButton::leaveEvent(event);
}

void ZVWindowButton::paintEvent(QPaintEvent*)
{
    const QImage image = imageToDraw();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(0, 0), image);
}

void ZVWindowButton::changeEvent(QEvent* event)
{
    // Becoming or ceasing to be the main window only changes the look.
    if (event->type() == QEvent::ActivationChange)
        update();
    ZVPlatformButton::changeEvent(event);
}
