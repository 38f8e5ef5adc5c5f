/*
 * Turns each paint event into one draw request to the controller, with the painter and the dirty
 * rectangle both converted from Qt's y-down widget space.
 */
#include "window/ZVViewInterfaceOverlayContentView.h"

#include "window/ZVViewInterfaceController.h"

#include <QPaintEvent>
#include <QPainter>

ZVViewInterfaceOverlayContentView::ZVViewInterfaceOverlayContentView(QWidget* parent,
                                                                     ZVViewInterfaceController* controller)
    : QWidget(parent), m_controller(controller)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void ZVViewInterfaceOverlayContentView::paintEvent(QPaintEvent* event)
{
    // Also null once the controller is destroyed, since the link is a QPointer.
    if (!m_controller)
        return;
    QPainter painter(this);
    // Overlay coordinates are y up from the view's lower-left corner.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height()));
    const QRect dirty = event->rect();
    // The rectangle's bottom edge becomes its origin: with height 100, y 10 and height 20 give 100
    // - 10 - 20 = 70.
    const platform::Rect dirtyUp{double(dirty.x()), double(height() - dirty.y() - dirty.height()),
                                 double(dirty.width()), double(dirty.height())};
    m_controller->interfaceOverlayViewWantsToDrawInRect(painter, dirtyUp);
}
