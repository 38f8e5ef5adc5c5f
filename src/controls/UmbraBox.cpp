/*
 * Paints two one-pixel lines in the panel's major grid colour, leaving what lies between them
 * unpainted.
 */
#include "controls/UmbraBox.h"

#include "controls/UmbraPanel.h"

#include <QPainter>

UmbraBox::UmbraBox(QWidget* parent) : QWidget(parent) {}

void UmbraBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = UmbraPanel::majorGridColor();
    painter.fillRect(QRect(0, 0, width(), 1), color);
    painter.fillRect(QRect(0, height() - 1, width(), 1), color);
}
