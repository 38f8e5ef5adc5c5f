#include "adjustments/ZVSmartFooWindow.h"

#include "app/ZVApplication.h"

#include <QMouseEvent>
#include <QTabletEvent>

ZVSmartFooWindow::ZVSmartFooWindow(QWidget* parentWindow, const QRect& frame) : QWidget(parentWindow)
{
    setObjectName(QStringLiteral("ZVSmartFooWindow"));
    // Nothing of its own is drawn: the canvas shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The moves reach the application's listeners without a button down.
    setMouseTracking(true);
    ZVApplication::setWorksWhenModal(this, true);
    setGeometry(frame);
    raise();
}

void ZVSmartFooWindow::mousePressEvent(QMouseEvent* event)
{
    ++m_pressesTaken;
    event->accept();
}

void ZVSmartFooWindow::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void ZVSmartFooWindow::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ZVSmartFooWindow::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void ZVSmartFooWindow::tabletEvent(QTabletEvent* event) { event->accept(); }
