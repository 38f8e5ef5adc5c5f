/*
 * Places a frameless, see-through top-level window at the given rectangle, rounded to whole
 * pixels; the style mask is ignored.
 */
#include "controls/ZVProgressWindow.h"

ZVProgressWindow::ZVProgressWindow(const platform::Rect& contentRect, unsigned, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.7);
    setGeometry(contentRect.toQRectF().toRect());
}
