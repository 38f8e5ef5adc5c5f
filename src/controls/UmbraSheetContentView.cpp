/*
 * Fills the sheet's background with one translucent dark colour, repainting just the exposed
 * rectangle.
 */
#include "controls/UmbraSheetContentView.h"

#include "controls/UmbraStyle.h"

#include <QPaintEvent>
#include <QPainter>

UmbraSheetContentView::UmbraSheetContentView(QWidget* parent) : QWidget(parent)
{
    // Opaque in the sense that it paints every pixel it redraws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor UmbraSheetContentView::fillColor()
{
    return UmbraStyle::calibratedWhite(15 / 255.0, 0.9);
}

void UmbraSheetContentView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source mode replaces the old pixels; blending instead would make repeated repaints build up
    // towards opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), fillColor());
}
