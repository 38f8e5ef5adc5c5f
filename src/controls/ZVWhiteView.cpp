/*
 * Fills each exposed area with white, so Qt need not clear the background first.
 */
#include "controls/ZVWhiteView.h"

#include <QPaintEvent>
#include <QPainter>

ZVWhiteView::ZVWhiteView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZVWhiteView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}
