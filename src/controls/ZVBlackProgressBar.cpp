/*
 * Fills the whole widget with opaque red whatever the value and range, as the base painting is not
 * called.
 */
#include "controls/ZVBlackProgressBar.h"

#include <QPainter>

ZVBlackProgressBar::ZVBlackProgressBar(QWidget* parent) : QProgressBar(parent) {}

void ZVBlackProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 0, 0));
}
