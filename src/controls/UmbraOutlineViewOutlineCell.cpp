/*
 * Replaces the base cell's drawing without calling it, so no text appears whatever the cell holds.
 */
#include "controls/UmbraOutlineViewOutlineCell.h"

#include <QPainter>

void UmbraOutlineViewOutlineCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    painter.fillRect(frame, QColor(255, 0, 0));
}
